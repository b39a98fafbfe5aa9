#pragma once
// Multi-line text in the mark-up language: tags in the text change fonts, colours, shadows,
// alignment, margins, clipping and tab stops, place bitmaps the text flows around, mark links
// and lines scripts can scroll to. The control keeps the text as UTF-16, lays it out with an
// MLTextLayout whenever it is marked dirty (text, width or wake state changed), sizes its height
// to the laid-out text and tells the script through "onResize".
//
// The plain control is read-only: it draws the laid-out lines (guiMLTextCtrlRender.cpp), selects
// with the mouse, copies with Ctrl+C and raises "onURL" for a clicked link
// (guiMLTextCtrlMouse.cpp). GuiMLTextEditCtrl adds typing on top of the same state.
//
// StripMLControlChars, at the end of the .cpp, removes the tags the layout knows from a string.

#include "core/ownedText.h"
#include "core/unicode.h"
#include "gui/controls/mlTextLayout.h"
#include "gui/core/guiControl.h"
#include "sim/datablockPointerType.h"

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
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   /// Lays the text out again from the profile and the width, resizes the control to the text
   /// and raises "onResize" (width, height); then keeps the caret in view unless the script
   /// deleted the control there.
   virtual void reflow();
   /// Reflows when the text changed since the last layout. False when "onResize" deleted the
   /// control (callers check their own checked pointer and stop) or changed the text again, so the
   /// layout does not describe the text and nothing may be read from it until the next reflow.
   bool layOutIfStale();

   /// Replaces the text (cut to maxChars bytes when that is not negative); cursor to 0, no
   /// selection, dirty, scrolled to the top.
   void setText(const char* text, U32 length);
   /// Appends the text when it is shorter than maxChars bytes (unsigned, so -1 takes anything);
   /// with reformat the cursor goes to 0, the selection off and the view to the top.
   void addText(const char* text, U32 length, bool reformat);
   /// The UTF-8 form of the whole text, tags included, in a console return buffer.
   const char* getText();
   const WideStringBuffer& getTextBuffer() const { return mTextBuffer; }

   /// The caret's top and bottom points in control coordinates.
   void getCaretRect(Point2I& top, Point2I& bottom);
   /// Asks the enclosing scroll control, when there is one, to show the caret.
   void scrollToCursor();
   void scrollToTop();
   /// Shows the end of the text in the enclosing scroll control.
   void scrollToBottom();
   /// Shows the line of the tag with that id; false (with a warning) when no tag has it.
   bool scrollToTag(S32 id);
   /// Moves the cursor, kept to 0 ... length; true when the position had to be kept so.
   bool setCursorPosition(S32 position);
   S32 getCursorPosition() const { return mCursorPosition; }

   /// The atom under a point in control coordinates, or null.
   const LayoutAtom* findHitAtom(const Point2I& localPoint);
   /// The text index under a point in control coordinates (length - 1 below every line).
   S32 getTextPosition(const Point2I& localPoint);
   /// Puts the characters start ... end (both included) on the clipboard.
   void copyToClipboard(S32 start, S32 end);

   bool isSelectionActive() const { return mSelectionActive; }
   S32 getSelectionStart() const { return mSelectionStart; }
   S32 getSelectionEnd() const { return mSelectionEnd; }
   /// The link the mouse went down on and still holds, or null.
   const LinkTarget* getPressedLink() const { return mHitURL; }
   void setAlpha(F32 alpha) { mAlpha = alpha; }
   F32 getAlpha() const { return mAlpha; }

   bool isLayoutDirty() const { return mDirty; }
   void markLayoutDirty() { mDirty = true; }
   const MLTextLayout& getLayout() const { return mLayout; }

protected:
   /// Draws characters start ... end - 1 of an atom, highlighted or in the atom's own style.
   void drawAtomPiece(const LayoutAtom* atom, const LayoutLine* line, Point2I offset, S32 start, S32 end,
                      bool highlighted);
   /// The text index under a canvas point, kept to 0 ... length.
   S32 clampedTextPositionAt(const Point2I& canvasPoint);
   /// Lets go of the pressed link, unlit.
   void forgetPressedLink();
   /// Whether the canvas point is over an atom of the pressed link.
   bool isOverPressedLink(const Point2I& canvasPoint);

   // Fields.
   S32 mLineSpacing = 2; ///< stored and saved; lines follow each other without gaps
   bool mAllowColorChars = false;
   S32 mMaxChars = -1;
   DatablockPtr<AudioProfile> mDeniedSound; ///< weak: a deleted sound plays nothing
   /// The `text` field: the control's own copy, as scripts may give it a new text again and again.
   OwnedText mInitialText;

   WideStringBuffer mTextBuffer;
   MLTextLayout mLayout;
   bool mDirty = true;
   /// Since the last layout the text has only grown at its end (addText), so the next layout
   /// goes on from the old one's last line break. Any other change of the text clears it.
   bool mOnlyAppended = false;
   U32 mLaidOutLength = 0;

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
