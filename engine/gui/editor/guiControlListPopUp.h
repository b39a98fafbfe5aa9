#pragma once
// GuiControlListPopUp: a pop-up menu of the class names of every control a user can add to a
// screen in the GUI editor. The canvas and the input control are roots of their own, never
// children of a screen, so they and their subclasses are left out.

#include "gui/controls/guiPopUpMenuCtrl.h"

class GuiControlListPopUp : public GuiPopUpMenuCtrl
{
   typedef GuiPopUpMenuCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiControlListPopUp);

   /// Fills the list from the class registry, sorted by name.
   bool onAdd() override;
};
