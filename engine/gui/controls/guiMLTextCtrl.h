#pragma once
// Multi-line text in the mark-up language: tags in the text change fonts, colours, shadows,
// alignment, margins, clipping and tab stops, place bitmaps the text flows around, mark links
// and lines scripts can scroll to. The control keeps the text as UTF-16, lays it out with an
// MLTextLayout whenever it is marked dirty (text, width or wake state changed), sizes its height
// to the laid-out text and tells the script through "onResize".
//
// StripMLControlChars, at the end of the .cpp, removes the tags the layout knows from a string.

#include "core/unicode.h"
#include "gui/controls/mlTextLayout.h"
#include "gui/core/guiControl.h"

class AudioProfile;

class GuiMLTextCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiMLTextCtrl();
   ~GuiMLTextCtrl() override;
   DECLARE_CONOBJECT(GuiMLTextCtrl);
   static void registerPersistentFields();

   bool onAdd() override;
   void inspectPostApply() override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   const char* getValueText() override;
   void setValueText(const char* text) override;

   /// Lays the text out again from the profile and the width, resizes the control to the text
   /// and raises "onResize" (width, height); then keeps the caret in view.
   virtual void reflow();

   /// Replaces the text (cut to maxChars bytes when that is not negative); cursor to 0, no
   /// selection, dirty, scrolled to the top.
   void setText(const char* text, U32 length);
   /// The UTF-8 form of the whole text, tags included.
   const char* getText();
   const WideStringBuffer& getTextBuffer() const { return mTextBuffer; }

   /// The caret's top and bottom points in control coordinates.
   void getCaretRect(Point2I& top, Point2I& bottom);
   /// Asks the enclosing scroll control, when there is one, to show the caret.
   void scrollToCursor();
   void scrollToTop();
   void setCursorPosition(S32 position) { mCursorPosition = position; }
   S32 getCursorPosition() const { return mCursorPosition; }

   bool isLayoutDirty() const { return mDirty; }
   void markLayoutDirty() { mDirty = true; }
   const MLTextLayout& getLayout() const { return mLayout; }

protected:
   // Fields.
   S32 mLineSpacing = 2; ///< stored and saved; lines follow each other without gaps
   bool mAllowColorChars = false;
   S32 mMaxChars = -1;
   AudioProfile* mDeniedSound = nullptr;
   const char* mInitialText = nullptr;

   WideStringBuffer mTextBuffer;
   MLTextLayout mLayout;
   bool mDirty = true;

   // Caret and selection (the display and editing halves use them).
   S32 mCursorPosition = 0;
   bool mSelectionActive = false;
   S32 mSelectionStart = 0;
   S32 mSelectionEnd = 0;
   S32 mVertMoveAnchor = 0;
   bool mVertMoveAnchorValid = false;
   S32 mSelectionAnchor = 0;
   Point2I mSelectionAnchorDropped;
   LinkTarget* mHitURL = nullptr;
   F32 mAlpha = 1.0f;
   bool mIsEditCtrl = false;
};

/// Removes the tags the layout knows from text: at most 63 bytes of what is left, ending on a
/// whole UTF-8 character; newlines, tabs and other control bytes dropped. Null for null.
const char* stripMLControlChars(const char* text);
