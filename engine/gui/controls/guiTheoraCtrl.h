#pragma once
// Plays an Ogg Theora video (with its Vorbis sound track) stretched over the control. The player
// decodes on its own thread; the control starts and stops it, uploads the newest frame while
// drawing, and sets `done` once playback has ended or was stopped.

#include "core/color.h"
#include "video/theoraPlayer.h"
#include "gui/core/guiControl.h"

class GuiTheoraCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiTheoraCtrl();
   DECLARE_CONOBJECT(GuiTheoraCtrl);
   static void registerPersistentFields();

   void onRemove() override;
   bool onWake() override;
   void onSleep() override;
   void inspectPostApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Clears `done`; a non-empty name starts playing that file at once.
   void setFile(const char* fileName);
   /// Stops the decoding thread (the file stays loaded); `done` becomes true.
   void stop();
   F32 getCurrentTime() { return mTheoraTexture.getPlaybackTime(); }
   bool isDone() const { return mDone; }
   TheoraTexture& getPlayer() { return mTheoraTexture; }

protected:
   const char* mTheoraFile = nullptr;
   TheoraTexture mTheoraTexture;
   bool mStopOnSleep = false;
   bool mDone = false;
   ColorI mBackgroundColor{0, 0, 0, 255};
};
