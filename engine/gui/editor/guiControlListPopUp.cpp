/*
 * Fills a pop-up list on registration by walking the class registry and keeping the names of
 * control classes that can be placed on a screen.
 */
#include "gui/editor/guiControlListPopUp.h"

#include "console/consoleObject.h"
#include "gui/controls/guiInputCtrl.h"
#include "gui/core/guiCanvas.h"

IMPLEMENT_CONOBJECT(GuiControlListPopUp);

bool GuiControlListPopUp::onAdd()
{
   if (!Parent::onAdd())
      return false;
   clear();
   AbstractClassRep* guiControl = GuiControl::getTypeClassRep();
   AbstractClassRep* canvas = GuiCanvas::getTypeClassRep();
   AbstractClassRep* input = GuiInputCtrl::getTypeClassRep();
   // clear() above drops old entries first; isSubclassOf also decides about the three base
   // classes.
   for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
   {
      if (!AbstractClassRep::isSubclassOf(rep, guiControl) || AbstractClassRep::isSubclassOf(rep, canvas) ||
          AbstractClassRep::isSubclassOf(rep, input))
         continue;
      addEntry(rep->getClassName(), 0, 0);
   }
   sort();
   return true;
}
