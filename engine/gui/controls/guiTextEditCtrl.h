#pragma once
// The editable one-line text field: UTF-16 text edited with the keyboard and the mouse, a blinking
// cursor, a selection, insert and overwrite modes, one-step undo, the clipboard, an input history
// browsed with Up and Down, numbers-only and password modes, and a length limit. Every edit runs
// `Command` and writes the bound variable; Return runs `AltCommand` and "onReturn"; losing the
// focus runs `validate` and "onValidate".

#include "core/unicode.h"
#include "gui/controls/guiTextCtrl.h"
#include "sim/datablockPointerType.h"

#include <vector>

class AudioProfile;

class GuiTextEditCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   GuiTextEditCtrl();
   DECLARE_CONOBJECT(GuiTextEditCtrl);
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;
   bool onWake() override;
   void onSleep() override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   const char* getValueText() override;
   void setValueText(const char* text) override;
   void setText(const char* text) override;
   virtual void setTextUTF16(const UTF16* text);

   bool onKeyDown(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   bool setFirstResponder() override;
   void onLoseFirstResponder() override;

   /// The edited text as UTF-8 (valid until the next change).
   const char* getEditText() { return mTextBuffer.utf8(); }
   U32 getTextLength() const { return mTextBuffer.length(); }
   S32 getCursorPos() const { return mCursorPos; }
   /// Clamped into 0 ... length.
   void setCursorPos(S32 position);
   void selectAllText();
   S32 getSelectionStart() const { return mSelectionStart; }
   S32 getSelectionEnd() const { return mSelectionEnd; }
   bool isInsertMode() const { return mInsertOn; }
   bool isCursorShown() const { return mCursorOn; }
   /// Where the text is drawn (canvas coordinates), scrolled to keep the cursor in view.
   Point2I getTextOrigin() const { return mTextOffset; }
   /// Evaluates `validate` with $ThisControl set, when it is not empty.
   void forceValidateText();
   /// The history entries, oldest first.
   std::vector<std::string> getHistory() const;

   /// Text fields awake in the process (the input method is on while there is one).
   static S32 getAwakeCount() { return smNumAwake; }

protected:
   /// Draws the (possibly masked) text, the selection and the cursor in the rectangle.
   virtual void drawText(const RectI& drawRect, bool isFocused);
   /// Sets $ThisControl, evaluates `Command`, then writes the variable. False when the command
   /// deleted the control (the caller touches nothing of it then).
   bool onTextChanged();
   void playDeniedSound();

   /// The text index under a canvas point; -1 left of the control, -2 at or past its right edge.
   S32 hitTest(const Point2I& canvasPoint);
   /// Whether keys the field does not answer stay with it instead of going to the parent.
   void setSinkAllKeyEvents(bool sink) { mSinkAllKeyEvents = sink; }

   WideStringBuffer mTextBuffer;
   S32 mCursorPos = 0;
   S32 mSelectionStart = 0;
   S32 mSelectionEnd = 0;

private:
   bool handleShiftKey(const GuiEvent& event);
   bool handleControlKey(const GuiEvent& event);
   bool handlePlainKey(const GuiEvent& event);
   bool handleBackspace();
   bool handleDelete();
   bool handleReturn();
   bool typeCharacter(const GuiEvent& event);
   bool tabComplete(bool backwards);
   /// Plays the key again with only the given modifiers ("acts as" keys).
   bool actAs(U8 keyCode, U8 modifier = 0);

   void saveUndoState();
   void undo();
   void removeSelection();
   bool hasSelection() const { return mSelectionStart != mSelectionEnd; }
   void copyToClipboard(bool cut);
   void pasteFromClipboard();

   void storeHistory(const WideStringBuffer& text, bool movePosition);
   void historyUp();
   void historyDown();

   const char* mValidateCommand = nullptr;
   const char* mEscapeCommand = nullptr;
   DatablockPtr<AudioProfile> mDeniedSound; ///< weak: a deleted sound plays nothing

   S32 mNumFramesElapsed = 0;
   U32 mTimeLastCursorFlipped = 0;
   bool mCursorOn = false;
   bool mInsertOn = true;
   S32 mMouseDragStart = 0;
   Point2I mTextOffset{0, 0};
   bool mTextOffsetReset = true;
   bool mMouseDown = false;
   bool mTabComplete = false;
   S32 mDragHit = 0;

   WideStringBuffer mUndoBuffer;
   S32 mUndoSelectionStart = 0;
   S32 mUndoSelectionEnd = 0;
   S32 mUndoCursorPos = 0;

   bool mHistoryDirty = false;
   S32 mHistoryLast = -1;
   S32 mHistoryIndex = 0;
   S32 mHistorySize = 0;
   bool mPasswordText = false;
   const char* mPasswordMask = nullptr;
   bool mCannotPaste = false;
   bool mSinkAllKeyEvents = false;
   /// Fixed when the control is added; entries hold whole texts (up to `maxLength`).
   std::vector<WideStringBuffer> mHistoryBuffers;

   void leaveAwakeCount();
   bool mCountedAwake = false;

   static S32 smNumAwake;
};
