#pragma once
// Mark-up text the user types into: a caret while the control has the keyboard focus, typed
// characters, tabs and line breaks, Backspace and Delete, the arrow, Home and End keys, cut, copy
// and paste through the clipboard, and a script command on Escape. Typed tags take effect at the
// next reflow. It usually sits in a scroll control, which it keeps filled vertically.

#include "gui/controls/guiMLTextCtrl.h"

class GuiMLTextEditCtrl : public GuiMLTextCtrl
{
   typedef GuiMLTextCtrl Parent;

public:
   GuiMLTextEditCtrl();
   DECLARE_CONOBJECT(GuiMLTextEditCtrl);
   static void registerPersistentFields();

   /// Never shorter than the parent: a click anywhere in the scroll control lands in the text.
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onKeyDown(const GuiEvent& event) override;

   /// Inserts UTF-8 text at a text index, at most up to maxChars - 1 characters in all; plays the
   /// denied sound when nothing of a non-empty text fits.
   void insertChars(const char* text, U32 length, S32 index);
   /// Removes the characters start ... end - 1.
   void deleteChars(S32 start, S32 end);

private:
   bool handleDeleteKeys(const GuiEvent& event);
   bool handleMoveKeys(const GuiEvent& event);
   bool typeCharacter(const GuiEvent& event);
   /// Removes the selected characters, when there are any, and puts the cursor where they began.
   void replaceSelection();
   void playDeniedSound();
   /// The line the cursor stands on: the first that reaches it, else the last; null with none.
   const LayoutLine* findCursorLine();
   /// Keeps the cursor and the selection inside the text a script may have changed.
   void clampToText();

   const char* mEscapeCommand = nullptr;
};
