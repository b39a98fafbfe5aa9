#pragma once
// The drop-down list with category rows: entries of id -1 head groups, are drawn on a band in the
// highlight colour, cannot be chosen with a click and indent the other rows; while the list is
// open the row under the mouse is reported to the script ("onHotTrackItem").

#include "gui/controls/guiPopUpMenuBase.h"

class GuiPopUpMenuCtrlEx : public GuiPopUpMenuBase
{
   typedef GuiPopUpMenuBase Parent;

public:
   GuiPopUpMenuCtrlEx() : GuiPopUpMenuBase(true) {}
   DECLARE_CONOBJECT(GuiPopUpMenuCtrlEx);
   static void registerPersistentFields();
};
