#pragma once
// The in-game console's command line: a text field that keeps every key it gets, completes the
// name at the cursor with Tab (Shift+Tab cycles back) and sends Page Up and Page Down to the log's
// scroll control beside it.

#include "gui/controls/guiTextEditCtrl.h"

class GuiScrollCtrl;

class GuiConsoleEditCtrl : public GuiTextEditCtrl
{
   typedef GuiTextEditCtrl Parent;

public:
   GuiConsoleEditCtrl();
   DECLARE_CONOBJECT(GuiConsoleEditCtrl);
   static void registerPersistentFields();

   bool onKeyDown(const GuiEvent& event) override;

   bool usesSiblingScroller() const { return mUseSiblingScroller; }

protected:
   /// Completes the word before the cursor; a line too long for the completion buffer is left
   /// as it is rather than cut.
   void completeName(bool forward);
   /// The sibling scroll control the page keys go to: the remembered one, else the last among
   /// the parent's children. None turns the search off for good.
   GuiScrollCtrl* siblingScroller();

   bool mUseSiblingScroller = true;
   WatchedObjectPtr<GuiScrollCtrl> mSiblingScroller;
};
