#pragma once
// The drop-down list: entries with ids, colour schemes and colour boxes, chosen from a list that
// opens below or above the control.

#include "gui/controls/guiPopUpMenuBase.h"

class GuiPopUpMenuCtrl : public GuiPopUpMenuBase
{
   typedef GuiPopUpMenuBase Parent;

public:
   GuiPopUpMenuCtrl() : GuiPopUpMenuBase(false) {}
   DECLARE_CONOBJECT(GuiPopUpMenuCtrl);
   static void registerPersistentFields() { Parent::registerPersistentFields(); }
};
