/*
 * Edits one line of text held in mTextBuffer as UTF-16 units; the cursor, selection, undo slot and
 * history all work in those units. A key enters through onKeyDown, which brings positions back
 * inside the text and picks a handler; a handler that edits saves the undo state, changes the
 * buffer and ends with onTextChanged, which runs the command and writes the variable. drawText
 * keeps the scroll position in mTextOffset, and hitTest reads it to turn a mouse point into a
 * position. Scripts run at many points and may delete the field, so code that goes on afterwards
 * watches itself.
 */
#include "gui/controls/guiTextEditCtrl.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiHost.h"
#include "gui/core/guiPainters.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiTextEditCtrl);

// Counts awake fields across the program: the input method goes on as the count leaves 0 and off
// as it returns to 0. Focus changes switch it directly as well.
S32 GuiTextEditCtrl::smNumAwake = 0;

namespace
{
// The cursor blinks at most this often (virtual milliseconds) and no faster than every few frames.
constexpr U32 BlinkMs = 500;
constexpr S32 BlinkMinFrames = 3;

// Covers both halves of a pair, high and low.
bool isSurrogate(UTF16 unit)
{
   return unit >= 0xD800 && unit <= 0xDFFF;
}
} // namespace

GuiTextEditCtrl::GuiTextEditCtrl()
{
   // A field is for typing into: it takes keys until a script makes it inactive.
   mActive = true;
   mValidateCommand = StringTable->insert("");
   mEscapeCommand = StringTable->insert("");
   mPasswordMask = StringTable->insert("*");
   // Stays null unless the lookup finds the object; playDeniedSound is then silent.
   AudioProfile* deniedSound = nullptr;
   Sim::findObject("InputDeniedSound", deniedSound);
   mDeniedSound = deniedSound;
}

void GuiTextEditCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("validate", TypeString, Offset(mValidateCommand, GuiTextEditCtrl));
   addField("escapeCommand", TypeString, Offset(mEscapeCommand, GuiTextEditCtrl));
   addField("historySize", TypeS32, Offset(mHistorySize, GuiTextEditCtrl));
   addField("password", TypeBool, Offset(mPasswordText, GuiTextEditCtrl));
   addField("tabComplete", TypeBool, Offset(mTabComplete, GuiTextEditCtrl));
   addField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSound, GuiTextEditCtrl));
   addField("sinkAllKeyEvents", TypeBool, Offset(mSinkAllKeyEvents, GuiTextEditCtrl));
   addField("passwordMask", TypeString, Offset(mPasswordMask, GuiTextEditCtrl));
   addField("cannotPaste", TypeBool, Offset(mCannotPaste, GuiTextEditCtrl));
}

// ---- life cycle ---------------------------------------------------------------------------------

bool GuiTextEditCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The history's capacity is fixed here; its entries are made as texts are stored, so a large
   // historySize costs nothing until the user has typed that many lines.
   mHistoryBuffers.clear();
   // The history runs from oldest to newest. mHistoryLast is the newest entry's index, -1 when
   // there is none; mHistoryIndex is the entry shown, or one past the newest while the user is on
   // a line of their own.
   mHistoryLast = -1;
   mHistoryIndex = 0;
   // The parent has just copied the initial text into mText. Passing it through setText loads the
   // edit buffer as well and puts the cursor at the end.
   if (mText[0])
      setText(mText);
   return true;
}

bool GuiTextEditCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // The flag records that this field is in the count, so a second waking without a sleep between
   // does not count it twice.
   if (!mCountedAwake)
   {
      mCountedAwake = true;
      if (smNumAwake++ == 0)
         GuiHost::get().enableIme();
   }
   return true;
}

void GuiTextEditCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   leaveAwakeCount();
}

void GuiTextEditCtrl::onRemove()
{
   // A tree deleted from under an awake canvas never sleeps its controls: the field still gives
   // its place in the count back, or the input method would stay on for good.
   leaveAwakeCount();
   Parent::onRemove();
}

void GuiTextEditCtrl::leaveAwakeCount()
{
   // Both onSleep and onRemove come here, so a field that slept before its removal must not be
   // subtracted again.
   if (!mCountedAwake)
      return;
   mCountedAwake = false;
   if (--smNumAwake == 0)
      GuiHost::get().disableIme();
}

void GuiTextEditCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   GuiControl::parentResized(oldParentExtent, newParentExtent);
   // The scroll position belonged to the old size: the next drawText starts again from the
   // profile's alignment.
   mTextOffsetReset = true;
}

// ---- the text -----------------------------------------------------------------------------------

const char* GuiTextEditCtrl::getValueText()
{
   // Answers from the edit buffer, not from the parent's mText: typing changes the buffer and
   // leaves mText as it was.
   return mTextBuffer.utf8();
}

void GuiTextEditCtrl::setValueText(const char* text)
{
   // Fills just the edit buffer and leaves mText and the bound variable alone. The parent's onWake
   // arrives here with the variable's value, since the call is virtual.
   mTextBuffer.set(reinterpret_cast<const UTF8*>(text ? text : ""));
   mCursorPos = S32(mTextBuffer.length());
}

void GuiTextEditCtrl::setText(const char* text)
{
   // The parent copies the text to mText and the variable, and does nothing without a profile; the
   // buffer is filled either way. Empty or null text skips the parent, so mText and the variable
   // keep what they had.
   if (text && text[0])
      Parent::setText(text);
   mTextBuffer.set(reinterpret_cast<const UTF8*>(text ? text : ""));
   mCursorPos = S32(mTextBuffer.length());
}

void GuiTextEditCtrl::setTextUTF16(const UTF16* text)
{
   if (text && text[0])
   {
      // The buffer is filled first because the parent's UTF-8 text is made from it.
      mTextBuffer.set(text);
      Parent::setText(reinterpret_cast<const char*>(mTextBuffer.utf8()));
   }
   else
   {
      Parent::setText("");
      mTextBuffer.set(reinterpret_cast<const UTF8*>(""));
   }
   mCursorPos = S32(mTextBuffer.length());
}

void GuiTextEditCtrl::setCursorPos(S32 position)
{
   // The cursor stands between units, so the length itself is valid: in a text of 5, position 9
   // becomes 5 and -1 becomes 0.
   const S32 clamped = std::clamp(position, 0, S32(mTextBuffer.length()));
   if (clamped != mCursorPos)
   {
      mCursorPos = clamped;
      setDirty();
   }
}

void GuiTextEditCtrl::selectAllText()
{
   // A selection runs from its start up to but not including its end. The cursor stays where it
   // was, and on an empty text this selects nothing.
   mSelectionStart = 0;
   mSelectionEnd = S32(mTextBuffer.length());
   setDirty();
}

void GuiTextEditCtrl::forceValidateText()
{
   if (mValidateCommand && mValidateCommand[0])
   {
      // Tells the script which field is asking. The script may delete this field, so a caller that
      // goes on must watch for it.
      Con::setVariable("$ThisControl", getIdString());
      Con::evaluate(mValidateCommand, false);
   }
}

// Runs the command first and writes the variable second, so the variable receives the text as the
// command left it, while the command still sees the variable's former value. Answers false when
// the field is gone. The key handlers here call it as their last step and touch no member
// afterwards; keep it so.
bool GuiTextEditCtrl::onTextChanged()
{
   // The command may delete the field (a dialog closing on its first keystroke).
   WatchedObjectPtr<GuiTextEditCtrl> self(this);
   if (mConsoleCommand && mConsoleCommand[0])
   {
      Con::setVariable("$ThisControl", getIdString());
      Con::evaluate(mConsoleCommand, false);
   }
   if (!self)
      return false;
   if (mConsoleVariable && mConsoleVariable[0])
      setVariable(reinterpret_cast<const char*>(mTextBuffer.utf8()));
   return true;
}

void GuiTextEditCtrl::playDeniedSound()
{
   if (!mDeniedSound)
      return;
   if (U32 handle = alxCreateSourceFromProfile(mDeniedSound))
      alxPlayHandle(handle);
}

// ---- editing ------------------------------------------------------------------------------------

void GuiTextEditCtrl::saveUndoState()
{
   // There is a single undo slot, and each save replaces the one before.
   mUndoBuffer = mTextBuffer;
   mUndoSelectionStart = mSelectionStart;
   mUndoSelectionEnd = mSelectionEnd;
   mUndoCursorPos = mCursorPos;
}

void GuiTextEditCtrl::undo()
{
   // Swapping instead of copying makes a second undo a redo: after typing c onto \"ab\", the first
   // gives \"ab\" and the next \"abc\" again.
   std::swap(mUndoBuffer, mTextBuffer);
   std::swap(mUndoSelectionStart, mSelectionStart);
   std::swap(mUndoSelectionEnd, mSelectionEnd);
   std::swap(mUndoCursorPos, mCursorPos);
}

void GuiTextEditCtrl::removeSelection()
{
   // Needs a selection; callers test for one first. In \"hello\" with 1 to 3 selected, two units
   // go from position 1, leaving \"hlo\" and the cursor at 1.
   mTextBuffer.erase(U32(mSelectionStart), U32(mSelectionEnd - mSelectionStart));
   mCursorPos = mSelectionStart;
   mSelectionStart = mSelectionEnd = 0;
}

void GuiTextEditCtrl::copyToClipboard(bool cut)
{
   // A password never leaves the field.
   if (mPasswordText || !hasSelection())
      return;
   // Even a plain copy fills the undo slot: the selection is cleared below, and undo brings it
   // back.
   saveUndoState();
   const U32 count = U32(mSelectionEnd - mSelectionStart);
   WideStringBuffer selected = mTextBuffer.slice(U32(mSelectionStart), count);
   GuiHost::get().setClipboard(reinterpret_cast<const char*>(selected.utf8()));
   if (cut)
   {
      mTextBuffer.erase(U32(mSelectionStart), count);
      mCursorPos = mSelectionStart;
   }
   mSelectionStart = mSelectionEnd = 0;
}

void GuiTextEditCtrl::pasteFromClipboard()
{
   if (mCannotPaste)
      return;
   const char* clipboard = GuiHost::get().getClipboard();
   if (!clipboard || !clipboard[0])
      return;
   // Saved before the selection goes, so one undo takes back the paste and restores what it
   // replaced.
   saveUndoState();
   if (hasSelection())
      removeSelection();
   // Characters beyond the Basic Multilingual Plane arrive as one U+FFFD each, so the buffer never
   // holds half a surrogate pair.
   const WideStringBuffer pasted(reinterpret_cast<const UTF8*>(clipboard));
   // Measured after the selection is removed, so its room can be used again. With a maximum of 10,
   // a text of 8 and 3 selected, 5 remain and 5 units fit; a clipboard of 7 loses its last 2. The
   // maximum counts UTF-16 units here, whereas the parent's onWake cuts the variable by bytes.
   const S32 room = mMaxStrLen - S32(mTextBuffer.length());
   if (room <= 0)
      return;
   const U32 count = std::min(pasted.length(), U32(room));
   mTextBuffer.insert(U32(mCursorPos), pasted.slice(0, count));
   mCursorPos += S32(count);
}

// ---- the history --------------------------------------------------------------------------------

void GuiTextEditCtrl::storeHistory(const WideStringBuffer& text, bool movePosition)
{
   // A password field keeps nothing: Up would hand the last user's password to the next.
   if (mHistorySize <= 0 || mPasswordText)
      return;
   // A repeat of the newest entry is not stored. This returns before movePosition is looked at, so
   // the history position stays as well.
   if (mHistoryLast >= 0)
   {
      const WideStringBuffer& newest = mHistoryBuffers[size_t(mHistoryLast)];
      if (newest.length() == text.length() &&
          std::equal(newest.utf16(), newest.utf16() + newest.length(), text.utf16()))
         return;
   }
   if (mHistoryLast == mHistorySize - 1)
   {
      // At capacity the oldest entry makes way. The others move down by one, so the position moves
      // too and still names the same entry: with three entries and position 2, that entry is now
      // at 1. A position of 0 stays and names the next oldest.
      mHistoryBuffers.erase(mHistoryBuffers.begin());
      mHistoryBuffers.push_back(text);
      if (mHistoryIndex > 0)
         --mHistoryIndex;
   }
   else
   {
      ++mHistoryLast;
      mHistoryBuffers.push_back(text);
   }
   // One past the newest, so the next Up shows the entry just stored.
   if (movePosition)
      mHistoryIndex = mHistoryLast + 1;
}

void GuiTextEditCtrl::historyUp()
{
   // Keeps an unsaved line before leaving it, without moving the position. With \"a\", \"b\"
   // stored, position 2 and \"c\" typed, \"c\" becomes entry 2; Up goes to 1 and shows \"b\", and
   // Down then returns to \"c\".
   if (mHistoryDirty)
   {
      storeHistory(mTextBuffer, false);
      mHistoryDirty = false;
   }
   // In password mode the history counts as empty, even if lines were stored before the flag was
   // set.
   const S32 newest = mPasswordText ? -1 : mHistoryLast;
   --mHistoryIndex;
   if (mHistoryIndex < 0)
   {
      // At the oldest entry Up leaves both position and text alone.
      mHistoryIndex = 0;
      return;
   }
   if (mHistoryIndex <= newest)
      setTextUTF16(mHistoryBuffers[size_t(mHistoryIndex)].utf16());
}

void GuiTextEditCtrl::historyDown()
{
   if (mHistoryDirty)
   {
      storeHistory(mTextBuffer, false);
      mHistoryDirty = false;
   }
   const S32 newest = mPasswordText ? -1 : mHistoryLast;
   ++mHistoryIndex;
   if (mHistoryIndex > newest)
   {
      // Going down past the newest entry empties the field and holds the position there, so
      // further presses do not drift away from the history.
      mHistoryIndex = newest + 1;
      setText("");
   }
   else
      setTextUTF16(mHistoryBuffers[size_t(mHistoryIndex)].utf16());
}

std::vector<std::string> GuiTextEditCtrl::getHistory() const
{
   std::vector<std::string> entries;
   for (const WideStringBuffer& entry : mHistoryBuffers)
   {
      // The UTF-8 form is asked of a copy, as the entries are const in this method.
      WideStringBuffer copy(entry);
      entries.emplace_back(reinterpret_cast<const char*>(copy.utf8()));
   }
   return entries;
}

// ---- keys ---------------------------------------------------------------------------------------

bool GuiTextEditCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mActive)
      return false;
   setDirty();

   // Scripts may have shortened the text under a selection or the cursor (setText, setValue):
   // every edit below works on positions inside the text.
   const S32 length = S32(mTextBuffer.length());
   // The selection's start is clamped before its end, which uses it as the lower limit; start can
   // then not exceed end.
   mCursorPos = std::clamp(mCursorPos, 0, length);
   mSelectionStart = std::clamp(mSelectionStart, 0, length);
   mSelectionEnd = std::clamp(mSelectionEnd, mSelectionStart, length);

   // Backspace is tested before the modifiers, so it deletes with Shift or Ctrl held too. Shift is
   // tested before Ctrl, so a key with both goes to the Shift handler.
   if (event.keyCode == KeyCode::KeyBackspace)
      return handleBackspace();
   if (event.modifier & SI_SHIFT)
      return handleShiftKey(event);
   if (event.modifier & SI_CTRL)
      return handleControlKey(event);
   return handlePlainKey(event);
}

bool GuiTextEditCtrl::actAs(U8 keyCode, U8 modifier)
{
   // Sends a made-up key back through onKeyDown, so a shortcut behaves just like the key it stands
   // for, clamping included.
   GuiEvent event;
   event.keyCode = keyCode;
   event.modifier = modifier;
   return onKeyDown(event);
}

bool GuiTextEditCtrl::tabComplete(bool backwards)
{
   // The script callback does the completing; its argument is 1 for backwards. The key counts as
   // handled whatever the script does.
   Con::executeArgs(this, 2, "onTabComplete", backwards ? "1" : "0");
   return true;
}

bool GuiTextEditCtrl::handleShiftKey(const GuiEvent& event)
{
   const S32 length = S32(mTextBuffer.length());
   switch (event.keyCode)
   {
   case KeyCode::KeyTab:
      return mTabComplete ? tabComplete(true) : GuiControl::onKeyDown(event);
   case KeyCode::KeyEnd:
      // Selects from the cursor to the end and replaces any earlier selection instead of extending
      // it; Shift+Home does the same towards the start.
      mSelectionStart = mCursorPos;
      mSelectionEnd = length;
      mCursorPos = length;
      return true;
   case KeyCode::KeyHome:
      mSelectionStart = 0;
      mSelectionEnd = mCursorPos;
      mCursorPos = 0;
      return true;
   case KeyCode::KeyLeft:
      if (mCursorPos > 0 && length > 0)
      {
         // With the cursor at the selection's end, moving left shrinks it; otherwise the selection
         // grows to the left.
         if (mCursorPos == mSelectionEnd)
         {
            --mCursorPos;
            --mSelectionEnd;
            // An emptied selection goes back to 0, 0. Left at 3, 3 with the cursor at 3, the next
            // Shift+Left would take the cursor for a selection's end and pull that end below the
            // start.
            if (mSelectionStart == mSelectionEnd)
               mSelectionStart = mSelectionEnd = 0;
         }
         else
         {
            // In \"hello\" with the cursor at 3 and no selection, the first press selects 2 to 3
            // and the second 1 to 3, the cursor moving with the start.
            const bool hadSelection = hasSelection();
            const S32 oldCursor = mCursorPos--;
            mSelectionStart = mCursorPos;
            if (!hadSelection)
               mSelectionEnd = oldCursor;
         }
      }
      return true;
   case KeyCode::KeyRight:
      if (mCursorPos < length)
      {
         // The mirror of Shift+Left: at the selection's start, moving right shrinks it, so 1 to 3
         // becomes 2 to 3. Elsewhere the end grows, opening a selection at the cursor if there is
         // none.
         if (mCursorPos == mSelectionStart && hasSelection())
         {
            ++mCursorPos;
            ++mSelectionStart;
            if (mSelectionStart == mSelectionEnd)
               mSelectionStart = mSelectionEnd = 0;
         }
         else
         {
            if (!hasSelection())
               mSelectionStart = mSelectionEnd = mCursorPos;
            ++mSelectionEnd;
            ++mCursorPos;
         }
      }
      return true;
   default:
      return typeCharacter(event);
   }
}

bool GuiTextEditCtrl::handleControlKey(const GuiEvent& event)
{
   switch (event.keyCode)
   {
   case KeyCode::KeyA:
      return actAs(KeyCode::KeyHome);
   case KeyCode::KeyB:
      return actAs(KeyCode::KeyLeft);
   case KeyCode::KeyC:
      copyToClipboard(false);
      return true;
   case KeyCode::KeyD:
      return actAs(KeyCode::KeyDelete);
   case KeyCode::KeyE:
      return actAs(KeyCode::KeyEnd);
   case KeyCode::KeyF:
      return actAs(KeyCode::KeyRight);
   case KeyCode::KeyN:
      return actAs(KeyCode::KeyDown);
   case KeyCode::KeyP:
      return actAs(KeyCode::KeyUp);
   case KeyCode::KeyU:
      // Comes back to this switch as Ctrl+Delete, which clears the whole text.
      return actAs(KeyCode::KeyDelete, SI_LCTRL);
   case KeyCode::KeyV:
      // The command runs after a paste even if nothing could be inserted.
      pasteFromClipboard();
      onTextChanged();
      return true;
   case KeyCode::KeyX:
      copyToClipboard(true);
      return true;
   case KeyCode::KeyZ:
      // While a press in the field is held the selection belongs to the mouse: no undo then.
      if (!mMouseDown)
         undo();
      return true;
   case KeyCode::KeyDelete:
      saveUndoState();
      mTextBuffer.set(reinterpret_cast<const UTF8*>(""));
      mCursorPos = mSelectionStart = mSelectionEnd = 0;
      onTextChanged();
      return true;
   default:
      // Other Ctrl keys are reported as not handled and are not typed as text.
      return false;
   }
}

bool GuiTextEditCtrl::handlePlainKey(const GuiEvent& event)
{
   const S32 length = S32(mTextBuffer.length());
   switch (event.keyCode)
   {
   case KeyCode::KeyReturn:
   case KeyCode::KeyNumpadEnter:
      return handleReturn();
   case KeyCode::KeyEscape:
      if (mEscapeCommand && mEscapeCommand[0])
      {
         // The field's own command takes the place of the base handling of Escape. It may delete
         // the field, so nothing follows it.
         Con::evaluate(mEscapeCommand, false);
         return true;
      }
      return GuiControl::onKeyDown(event);
   case KeyCode::KeyEnd:
      mSelectionStart = mSelectionEnd = 0;
      mCursorPos = length;
      return true;
   case KeyCode::KeyHome:
      mSelectionStart = mSelectionEnd = 0;
      mCursorPos = 0;
      return true;
   case KeyCode::KeyLeft:
      mSelectionStart = mSelectionEnd = 0;
      if (mCursorPos > 0)
         --mCursorPos;
      return true;
   case KeyCode::KeyRight:
      mSelectionStart = mSelectionEnd = 0;
      if (mCursorPos < length)
         ++mCursorPos;
      return true;
   case KeyCode::KeyUp:
      historyUp();
      return true;
   case KeyCode::KeyDown:
      historyDown();
      return true;
   case KeyCode::KeyInsert:
      // Switches between inserting at the cursor and overwriting the unit there; typeCharacter
      // reads the flag.
      mInsertOn = !mInsertOn;
      return true;
   case KeyCode::KeyDelete:
      return handleDelete();
   case KeyCode::KeyTab:
      return mTabComplete ? tabComplete(false) : GuiControl::onKeyDown(event);
   default:
      return typeCharacter(event);
   }
}

bool GuiTextEditCtrl::handleBackspace()
{
   // With no selection and the cursor at 0 there is nothing to delete: the key still counts as
   // handled, but no command runs.
   saveUndoState();
   if (hasSelection())
      removeSelection();
   else if (mCursorPos > 0)
   {
      mTextBuffer.erase(U32(mCursorPos - 1), 1);
      --mCursorPos;
   }
   else
      return true;
   // Marks the line as changed, so the next Up or Down stores it before moving away.
   mHistoryDirty = true;
   onTextChanged();
   return true;
}

bool GuiTextEditCtrl::handleDelete()
{
   // Deletes the selection or else the unit after the cursor, which therefore does not move. At
   // the end of the text nothing changes and no command runs.
   saveUndoState();
   if (hasSelection())
      removeSelection();
   else if (mCursorPos < S32(mTextBuffer.length()))
      mTextBuffer.erase(U32(mCursorPos), 1);
   else
      return true;
   mHistoryDirty = true;
   onTextChanged();
   return true;
}

// Order of events: leaving focus (if the profile tabs on Return), history, `AltCommand`, the
// onReturn callback, then the move to the next control. Each script step can delete the field,
// hence the check after each one.
bool GuiTextEditCtrl::handleReturn()
{
   WatchedObjectPtr<GuiTextEditCtrl> self(this);
   // Read once, so both halves of the tabbing agree even if a script changes the profile in
   // between.
   const bool returnTab = mProfile && mProfile->mReturnTab;
   if (returnTab)
   {
      onLoseFirstResponder();
      if (!self)
         return true;
   }
   // If onLoseFirstResponder has already stored this text, the repeat is dropped by storeHistory.
   storeHistory(mTextBuffer, true);
   mHistoryDirty = false;
   evalAltCommand();
   if (!self)
      return true;
   callbackIfDefined("onReturn");
   if (!self)
      return true;
   if (returnTab)
      if (GuiCanvas* canvas = getRootCanvas())
         canvas->focusNextTab();
   return true;
}

bool GuiTextEditCtrl::typeCharacter(const GuiEvent& event)
{
   switch (event.keyCode)
   {
   case KeyCode::KeyTab:
      return mTabComplete ? tabComplete((event.modifier & SI_SHIFT) != 0) : GuiControl::onKeyDown(event);
   case KeyCode::KeyEscape:
   case KeyCode::KeyUp:
   case KeyCode::KeyDown:
      return GuiControl::onKeyDown(event);
   default:
      break;
   }

   // A lone surrogate cannot be drawn or kept: the engine's text is the Basic Multilingual Plane.
   const UTF16 character = isSurrogate(event.ascii) ? UTF16(kReplacementChar) : event.ascii;
   GFont* font = mFont;
   // Reached by keys without a character, by characters the font lacks, and when there is no font,
   // as while asleep. sinkAllKeyEvents decides whether such a key is swallowed or passed on.
   if (character == 0 || !font || !font->isValidChar(character))
      return mSinkAllKeyEvents ? true : GuiControl::onKeyDown(event);

   if (mProfile && mProfile->mNumbersOnly)
   {
      bool refused;
      // A minus sign is taken at the start alone, and in insert mode not before another one: with
      // \"-5\" and the cursor at 0 it is refused, while overwrite mode simply replaces the old
      // sign. Everything else must be a digit, so a decimal point is refused.
      if (character == '-')
         refused = mCursorPos != 0 || (mInsertOn && mTextBuffer.length() > 0 && mTextBuffer.at(0) == '-');
      else
         refused = character < '0' || character > '9';
      if (refused)
      {
         playDeniedSound();
         return true;
      }
   }

   // Taken before the selection is removed, so one undo brings back the replaced text as well.
   saveUndoState();
   if (hasSelection())
      removeSelection();

   const S32 length = S32(mTextBuffer.length());
   // Overwriting does not lengthen the text, so there the cursor is what must stay below the
   // maximum. With a maximum of 5 and \"hello\", typing X at 2 is refused in insert mode but gives
   // \"heXlo\" in overwrite mode.
   const bool accepted = mInsertOn ? length < mMaxStrLen : mCursorPos < mMaxStrLen;
   if (accepted)
   {
      // The second unit is the terminator that append and insert need to find the end.
      const UTF16 units[2] = {character, 0};
      if (mCursorPos >= length)
         mTextBuffer.append(units);
      else if (mInsertOn)
         mTextBuffer.insert(U32(mCursorPos), units);
      else
      {
         mTextBuffer.erase(U32(mCursorPos), 1);
         mTextBuffer.insert(U32(mCursorPos), units);
      }
      ++mCursorPos;
   }
   else
      playDeniedSound();

   mHistoryDirty = true;
   onTextChanged();
   return true;
}

// ---- focus --------------------------------------------------------------------------------------

bool GuiTextEditCtrl::setFirstResponder()
{
   // The input method is switched on only if the field really got the focus.
   if (!Parent::setFirstResponder())
      return false;
   GuiHost::get().enableIme();
   return true;
}

void GuiTextEditCtrl::onLoseFirstResponder()
{
   GuiHost::get().disableIme();
   // The line goes into the history before any script runs, since validation may change the text
   // or delete the field. The validate command runs first, the onValidate callback second.
   storeHistory(mTextBuffer, true);
   WatchedObjectPtr<GuiTextEditCtrl> self(this);
   forceValidateText();
   if (!self)
      return;
   callbackIfDefined("onValidate");
   if (!self)
      return;
   setDirty();
}

// ---- the mouse ----------------------------------------------------------------------------------

S32 GuiTextEditCtrl::hitTest(const Point2I& canvasPoint)
{
   // Answers -1 left of the control and -2 right of it, otherwise a position from 0 to the text's
   // length. The callers treat the two edges differently from a position.
   const Point2I controlOrigin = localToGlobalCoord(Point2I(0, 0));
   const S32 x = canvasPoint.x - controlOrigin.x;
   if (x < 0)
      return -1;
   if (x >= mExtent.x)
      return -2;
   const U32 length = mTextBuffer.length();
   GFont* font = mFont;
   if (length == 0 || !font)
      return 0;

   // Measured from where drawText last put the text, in canvas coordinates, so scrolling is
   // already accounted for.
   const S32 distance = canvasPoint.x - mTextOffset.x;
   UTF16 maskUnit = 0;
   if (mPasswordText)
   {
      const WideStringBuffer mask(reinterpret_cast<const UTF8*>(mPasswordMask ? mPasswordMask : ""));
      maskUnit = mask.length() ? mask.at(0) : 0;
   }
   S32 sum = 0;
   for (U32 i = 0; i < length; ++i)
   {
      const UTF16 unit = mPasswordText ? maskUnit : mTextBuffer.at(i);
      // A unit the font cannot draw adds no width and cannot be hit.
      if (!font->isValidChar(unit))
         continue;
      sum += font->getCharInfo(unit).xIncrement;
      // The first unit whose right side lies beyond the point is the hit. With units 8 wide and a
      // distance of 20, the sums 8, 16, 24 give position 2; a point past the last unit gives the
      // length.
      if (sum > distance)
         return S32(i);
   }
   return S32(length);
}

void GuiTextEditCtrl::onMouseDown(const GuiEvent& event)
{
   // Stays false until the mouse is locked, so a failed lock leaves no edge scrolling or undo
   // block behind.
   mMouseDown = false;
   const S32 length = S32(mTextBuffer.length());
   // A single press drops the selection; a double click or more selects the whole text.
   if (event.mouseClickCount < 2)
      mSelectionStart = mSelectionEnd = 0;
   else
   {
      mSelectionStart = 0;
      mSelectionEnd = length;
   }
   const S32 hit = hitTest(event.mousePoint);
   mCursorPos = hit == -1 ? 0 : hit == -2 ? length : hit;
   // The fixed end for a drag; onMouseDragged selects between it and the cursor.
   mMouseDragStart = mCursorPos;
   // Locking raises the hovered control's "onMouseLeave", which may delete this edit.
   if (!mouseLock())
      return;
   mMouseDown = true;
   setFirstResponder();
}

void GuiTextEditCtrl::onMouseDragged(const GuiEvent& event)
{
   const S32 hit = hitTest(event.mousePoint);
   // Past an edge the cursor is not moved here: mDragHit notes the side, and onPreRender moves the
   // cursor frame by frame while the button is held.
   if (hit == -1)
      mDragHit = -1;
   else if (hit == -2)
      mDragHit = 1;
   else
   {
      mDragHit = 0;
      mCursorPos = hit;
   }
   // Works in either direction: a drag from 4 back to 1 selects 1 to 4.
   mSelectionStart = std::max(0, std::min(mMouseDragStart, mCursorPos));
   mSelectionEnd = std::max(mMouseDragStart, mCursorPos);
   if (mSelectionStart >= mSelectionEnd)
      mSelectionStart = mSelectionEnd = 0;
   setDirty();
}

void GuiTextEditCtrl::onMouseUp(const GuiEvent& event)
{
   mDragHit = 0;
   mMouseDown = false;
   mouseUnlock();
}

// ---- every frame --------------------------------------------------------------------------------

void GuiTextEditCtrl::onPreRender()
{
   // Replaces GuiTextCtrl's: the field does not follow its variable from frame to frame.
   if (!isFirstResponder())
      return;
   // Both limits must be passed, and the frame count must exceed 3. At 200 ms a frame the time is
   // up on the third frame, yet the cursor flips on the fourth. The unsigned subtraction stays
   // right when the clock wraps.
   const U32 now = GuiHost::get().getVirtualMilliseconds();
   ++mNumFramesElapsed;
   if (now - mTimeLastCursorFlipped > BlinkMs && mNumFramesElapsed > BlinkMinFrames)
   {
      mCursorOn = !mCursorOn;
      mTimeLastCursorFlipped = now;
      mNumFramesElapsed = 0;
      setDirty();
   }
   // Holding the button past an edge scrolls the text one unit per frame.
   if (mMouseDown)
   {
      if (mDragHit == -1 && mCursorPos > 0)
         --mCursorPos;
      else if (mDragHit == 1 && mCursorPos < S32(mTextBuffer.length()))
         ++mCursorPos;
   }
}

void GuiTextEditCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile)
      return;
   const RectI bounds(offset, mExtent);
   const bool focused = isFirstResponder();
   if (mProfile->mOpaque)
      dglFillRect(bounds, focused ? mProfile->mFillColorHL : mProfile->mFillColor);
   if (mProfile->mBorder != 0)
      renderBorder(bounds, mProfile);
   // Runs after the fill and the border, which would otherwise cover the text.
   drawText(bounds, focused);
}

void GuiTextEditCtrl::drawText(const RectI& drawRect, bool isFocused)
{
   GFont* font = mFont;
   if (!mProfile || !font)
      return;

   const S32 length = S32(mTextBuffer.length());
   if (mCursorPos > length)
      mCursorPos = length;

   // In password mode each unit shows as the whole mask; positions in the buffer map onto the
   // display text by the mask's length.
   WideStringBuffer display;
   U32 unitsPerCharacter = 1;
   if (mPasswordText)
   {
      const WideStringBuffer mask(reinterpret_cast<const UTF8*>(mPasswordMask ? mPasswordMask : ""));
      // With a mask of one unit, positions are the same in both texts; with two, cursor 3 is
      // display unit 6. An empty mask gives 0: nothing is shown and each position maps to the
      // start.
      unitsPerCharacter = mask.length();
      for (S32 i = 0; i < length; ++i)
         display.append(mask);
   }
   else
      display = mTextBuffer;
   const UTF16* units = display.utf16();
   auto displayIndex = [&](S32 index) { return U32(index) * unitsPerCharacter; };
   auto widthOf = [&](U32 first, U32 count) { return count ? S32(font->getStrNWidth(units + first, count)) : 0; };

   const Point2I& textOffset = mProfile->mTextOffset;
   const S32 margin = textOffset.x != 0 ? textOffset.x : 3;
   const S32 fontHeight = S32(font->getHeight());
   // Centres the line in the height left inside the profile's offset: a control 24 high with a 14
   // high font and no offset puts the text 5 down.
   const S32 textY = drawRect.point.y + textOffset.y + (drawRect.extent.y - 2 * textOffset.y - fontHeight) / 2;
   const S32 textWidth = widthOf(0, display.length());
   const S32 right = drawRect.point.x + drawRect.extent.x;
   const bool fits = drawRect.extent.x - margin > textWidth;

   S32 startX = drawRect.point.x + margin;
   // Alignment matters here only for text that fits; a longer one begins at the left margin and
   // scrolls.
   if (fits)
   {
      if (mProfile->mAlignment == GuiControlProfile::RightJustify)
         startX = right - margin - textWidth;
      else if (mProfile->mAlignment == GuiControlProfile::CenterJustify)
         startX = drawRect.point.x + (drawRect.extent.x - textWidth) / 2;
   }

   // The height is set afresh at each draw, but x is kept between draws, because it is the scroll
   // position.
   mTextOffset.y = textY;
   if (mTextOffsetReset)
   {
      mTextOffset.x = startX;
      mTextOffsetReset = false;
   }
   // Text that fits is put back to its aligned place. For longer text that is not left-justified,
   // a gap opened at the right, as after deleting, is closed by pulling the text's end back to the
   // margin.
   if (fits)
      mTextOffset.x = startX;
   else if (mProfile->mAlignment != GuiControlProfile::LeftJustify && mTextOffset.x + textWidth < right - margin)
      mTextOffset.x = right - margin - textWidth;

   S32 cursorX = 0;
   // Scrolls to keep the cursor visible, one step per draw, so a distant cursor may take several
   // frames to reach. Without focus nothing scrolls, and the selection is dropped.
   if (isFocused)
   {
      const U32 cursorUnit = displayIndex(mCursorPos);
      const S32 cursorOffset = mCursorPos ? widthOf(0, cursorUnit) : 0;
      const S32 characterWidth =
         cursorUnit < display.length() ? font->getCharInfo(display.at(cursorUnit)).xIncrement : margin;
      const S32 quarter = drawRect.extent.x / 4;
      // With a control 200 wide at 0, margin 3, text 400 wide at 3 and the cursor 190 into it, 3 +
      // 190 + 8 passes 197: the text moves left by a quarter, 50, and the cursor lands at 143.
      // Near the end of the text, its end is set against the right margin instead.
      if (mTextOffset.x + cursorOffset + characterWidth >= right - margin)
      {
         if (cursorOffset + quarter > textWidth)
            mTextOffset.x = right - margin - textWidth;
         else
            mTextOffset.x -= quarter;
      }
      else if (mTextOffset.x + cursorOffset < drawRect.point.x + margin)
      {
         // The same towards the left; within a quarter of the beginning, the text returns to its
         // start.
         if (cursorOffset - quarter >= 0)
            mTextOffset.x += quarter;
         else
            mTextOffset.x = drawRect.point.x + margin;
      }
      cursorX = mTextOffset.x + cursorOffset;
   }
   else
      mSelectionStart = mSelectionEnd = 0;

   // A script may have shortened the text since the selection was made. Stale positions would
   // index past the display text below.
   if (mSelectionStart > length || mSelectionEnd > length || mSelectionStart > mSelectionEnd)
      mSelectionStart = mSelectionEnd = 0;

   const ColorI* colorTable = mProfile->mFontColors;
   const ColorI& textColor =
      mProfile->mFontColors[mActive ? GuiControlProfile::FontColor : GuiControlProfile::FontColorNA];
   // Draws up to three runs, the pen moving on by each one's width: \"hello\" with 1 to 3 selected
   // gives \"h\", \"el\", \"lo\". With the selection at 0, 0 the last run draws everything. The
   // pen is a copy, so the scroll position survives.
   Point2I pen = mTextOffset;
   const U32 selectionStart = displayIndex(mSelectionStart);
   const U32 selectionEnd = displayIndex(mSelectionEnd);
   if (mSelectionStart > 0)
   {
      dglSetBitmapTint(textColor.toColorF());
      dglDrawTextCount(font, pen, units, selectionStart, colorTable, 9);
      pen.x += widthOf(0, selectionStart);
   }
   if (mSelectionEnd > 0)
   {
      const U32 count = selectionEnd - selectionStart;
      const S32 width = widthOf(selectionStart, count);
      dglFillRect(Point2I(pen.x, drawRect.point.y), Point2I(pen.x + width, drawRect.point.y + drawRect.extent.y - 1),
                  mProfile->mFontColors[GuiControlProfile::FontColorSEL]);
      dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColorHL].toColorF());
      dglDrawTextCount(font, pen, units + selectionStart, count, colorTable, 9);
      pen.x += width;
   }
   if (selectionEnd < display.length())
   {
      dglSetBitmapTint(textColor.toColorF());
      dglDrawTextCount(font, pen, units + selectionEnd, display.length() - selectionEnd, colorTable, 9);
   }

   if (isFocused && mCursorOn)
   {
      // The cursor is as tall as the font, or as the control when the font does not fit in it.
      const bool shorter = fontHeight < drawRect.extent.y;
      const S32 top = shorter ? textY : drawRect.point.y;
      const S32 bottom = shorter ? textY + fontHeight : drawRect.point.y + drawRect.extent.y;
      dglDrawLine(cursorX, top, cursorX, bottom, mProfile->mCursorColor);
   }
}

// ---- script -------------------------------------------------------------------------------------

CONSOLE_METHOD(GuiTextEditCtrl, getText, const char*, 2, 2, "() The edited text.")
{
   const char* text = object->getEditText();
   const U32 size = U32(std::strlen(text)) + 1;
   // The script gets its own copy, with room for the terminator, so later edits cannot change a
   // result already returned.
   char* out = Con::allocReturnBuffer(size);
   std::memcpy(out, text, size);
   return out;
}

CONSOLE_METHOD(GuiTextEditCtrl, getCursorPos, S32, 2, 2, "() The cursor's position in UTF-16 units.")
{
   return object->getCursorPos();
}

CONSOLE_METHOD(GuiTextEditCtrl, setCursorPos, void, 3, 3, "(int position) Moves the cursor, kept inside the text.")
{
   object->setCursorPos(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTextEditCtrl, selectAllText, void, 2, 2, "() Selects the whole text.")
{
   object->selectAllText();
}

CONSOLE_METHOD(GuiTextEditCtrl, forceValidateText, void, 2, 2, "() Runs the validate script.")
{
   object->forceValidateText();
}
