#include "gui/controls/guiTheoraCtrl.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "sim/checkedObjectPtr.h"

IMPLEMENT_CONOBJECT(GuiTheoraCtrl);

GuiTheoraCtrl::GuiTheoraCtrl()
{
   mTheoraFile = StringTable->insert("");
}

void GuiTheoraCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("Playback");
   addField("theoraFile", TypeFilename, Offset(mTheoraFile, GuiTheoraCtrl));
   addField("done", TypeBool, Offset(mDone, GuiTheoraCtrl));
   addField("stopOnSleep", TypeBool, Offset(mStopOnSleep, GuiTheoraCtrl));
   addField("backgroundColor", TypeColorI, Offset(mBackgroundColor, GuiTheoraCtrl));
   endFieldGroup("Playback");
}

void GuiTheoraCtrl::onRemove()
{
   Parent::onRemove();
   // The decode thread, the sound source and the texture go with the control's removal, not with
   // its memory later: a script that deletes a playing video and plays it again in the same pass
   // gets the sound source back, and nothing plays on unseen.
   mTheoraTexture.close();
}

bool GuiTheoraCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // A stopped video stays loaded, so waking again does not restart it.
   if (!mTheoraTexture.isLoaded())
      setFile(mTheoraFile);
   return true;
}

void GuiTheoraCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   if (mStopOnSleep)
      stop();
}

void GuiTheoraCtrl::inspectPostApply()
{
   // The plain control's re-wake keeps the wake and sleep pairing (the editor's pre-apply put the
   // control to sleep); then an edited file name starts playing at once. The editor's
   // "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   stop();
   setFile(mTheoraFile);
}

void GuiTheoraCtrl::setFile(const char* fileName)
{
   mDone = false;
   if (fileName && fileName[0])
      mTheoraTexture.setFile(fileName, true, false, nullptr);
}

void GuiTheoraCtrl::stop()
{
   mTheoraTexture.stopDecodeThread();
   mDone = true;
}

void GuiTheoraCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI rect(offset, mExtent);
   TextureHandle* texture = mTheoraTexture.getTexture();
   if (mTheoraTexture.isLoaded() && mTheoraTexture.isPlaying() && texture)
   {
      mTheoraTexture.refreshTexture();
      dglClearBitmapTint();
      dglDrawBitmapStretched(*texture, rect);
   }
   else
   {
      // A loaded video that no longer plays has ended (or was stopped).
      if (mTheoraTexture.isLoaded())
         mDone = true;
      dglFillRect(rect, mBackgroundColor);
   }
   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiTheoraCtrl, setFile, void, 3, 3, "(string filename) Plays a video file.")
{
   object->setFile(argv[2]);
}

CONSOLE_METHOD(GuiTheoraCtrl, stop, void, 2, 2, "() Stops playback.")
{
   object->stop();
}

CONSOLE_METHOD(GuiTheoraCtrl, getCurrentTime, F32, 2, 2, "() The playback time in seconds.")
{
   return object->getCurrentTime();
}
