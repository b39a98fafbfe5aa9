/*
 * Turns key presses into edits of the mark-up text and keeps caret and selection in step with it.
 * onKeyDown first pulls both back inside the text, then hands the key to an edit, a caret move,
 * the clipboard, a script command or the parent. Edits remove the selected characters first and
 * then go through insertChars or deleteChars, which shift the caret and set mDirty. Moves by line
 * lay the text out before reading its lines, which can end in the control's deletion. The
 * selection's end is its last character, while deleteChars takes an end one past it.
 */
#include "gui/controls/guiMLTextEditCtrl.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiHost.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
bool isSurrogateUnit(UTF16 unit)
{
   return unit >= 0xD800 && unit <= 0xDFFF;
}
} // namespace

IMPLEMENT_CONOBJECT(GuiMLTextEditCtrl);

GuiMLTextEditCtrl::GuiMLTextEditCtrl()
{
   // With this set, onMouseDown records no pressed link, so a press on a link places the caret or
   // starts a selection like a press anywhere else.
   mIsEditCtrl = true;
   mActive = true;
   mVertMoveAnchorValid = false;
   mEscapeCommand = StringTable->insert("");
}

void GuiMLTextEditCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("escapeCommand", TypeString, Offset(mEscapeCommand, GuiMLTextEditCtrl));
}

void GuiMLTextEditCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Point2I extent = newExtent;
   if (GuiControl* parent = getParent())
      extent.y = std::max(extent.y, parent->getExtent().y);
   Parent::resize(newPosition, extent);
}

void GuiMLTextEditCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   if (!mProfile || !isFirstResponder())
      return;
   Point2I top, bottom;
   getCaretRect(top, bottom);
   dglDrawLine(top + offset, bottom + offset, mProfile->mCursorColor);
}

void GuiMLTextEditCtrl::clampToText()
{
   const S32 length = S32(mTextBuffer.length());
   mCursorPosition = std::clamp(mCursorPosition, 0, length);
   if (mSelectionActive)
   {
      // The end may fall to one before the start, which stands for an empty selection. If a text
      // shrinks to 5 characters under a selection of 7 to 9, the start becomes 5 and the end 4,
      // and the selection is dropped.
      mSelectionStart = std::clamp(mSelectionStart, 0, length);
      mSelectionEnd = std::clamp(mSelectionEnd, mSelectionStart - 1, length - 1);
      if (mSelectionEnd < mSelectionStart)
         mSelectionActive = false;
   }
}

bool GuiMLTextEditCtrl::onKeyDown(const GuiEvent& event)
{
   setDirty();
   // Must come before any branch: the code below uses the caret and selection as indexes into the
   // text.
   clampToText();
   if (event.modifier & SI_CTRL)
   {
      switch (event.keyCode)
      {
      case KeyCode::KeyC:
         if (mSelectionActive)
         {
            copyToClipboard(mSelectionStart, mSelectionEnd);
            mCursorPosition = mSelectionEnd + 1;
         }
         return true;
      case KeyCode::KeyX:
         if (mSelectionActive)
         {
            // Copied before it is removed, since replaceSelection takes the characters out of the
            // text.
            copyToClipboard(mSelectionStart, mSelectionEnd);
            replaceSelection();
         }
         return true;
      case KeyCode::KeyV:
      {
         // The clipboard's text is the host's until its next call: the copy is ours.
         const char* clipboard = GuiHost::get().getClipboard();
         const std::string text = clipboard ? clipboard : "";
         // An empty clipboard leaves the selection standing instead of deleting it.
         if (!text.empty())
         {
            replaceSelection();
            insertChars(text.c_str(), U32(text.size()), mCursorPosition);
         }
         return true;
      }
      default:
         return typeCharacter(event);
      }
   }
   // Shifted arrows, Home and End do not reach handleMoveKeys: they go on as typed characters, or
   // to the parent when they carry none.
   if (event.modifier & SI_SHIFT)
      return event.keyCode == KeyCode::KeyTab ? Parent::onKeyDown(event) : typeCharacter(event);
   if (event.modifier)
      return typeCharacter(event);

   switch (event.keyCode)
   {
   case KeyCode::KeyBackspace:
   case KeyCode::KeyDelete:
      return handleDeleteKeys(event);
   case KeyCode::KeyTab:
      replaceSelection();
      insertChars("\t", 1, mCursorPosition);
      return true;
   case KeyCode::KeyReturn:
      replaceSelection();
      insertChars("\n", 1, mCursorPosition);
      return true;
   case KeyCode::KeyEscape:
      if (mEscapeCommand && mEscapeCommand[0])
      {
         // Nothing of the control is touched once the script has run, so the script is free to
         // close the dialog the control sits in.
         Con::evaluate(mEscapeCommand, false, nullptr);
         return true;
      }
      return Parent::onKeyDown(event);
   case KeyCode::KeyEnd:
   case KeyCode::KeyHome:
   case KeyCode::KeyLeft:
   case KeyCode::KeyUp:
   case KeyCode::KeyRight:
   case KeyCode::KeyDown:
      return handleMoveKeys(event);
   default:
      return typeCharacter(event);
   }
}

bool GuiMLTextEditCtrl::typeCharacter(const GuiEvent& event)
{
   // Keys that produce no character, such as function keys, are left to the parent.
   if (event.ascii == 0)
      return Parent::onKeyDown(event);
   // One unit at a time: a lone surrogate, from whatever source, would be half a character in
   // the text, so it is dropped (characters beyond the Basic Multilingual Plane reach the
   // control as one U+FFFD).
   if (isSurrogateUnit(event.ascii))
      return true;
   replaceSelection();
   // One UTF-16 unit takes at most three bytes in UTF-8, which leaves the fourth for the
   // terminating zero.
   UTF8 bytes[4];
   const U32 count = oneUTF32toUTF8(UTF32(event.ascii), bytes);
   bytes[count] = 0;
   insertChars(reinterpret_cast<const char*>(bytes), count, mCursorPosition);
   mVertMoveAnchorValid = false;
   return true;
}

void GuiMLTextEditCtrl::replaceSelection()
{
   if (!mSelectionActive)
      return;
   mSelectionActive = false;
   // The + 1 turns the inclusive end into the exclusive one deleteChars expects: a selection of 3
   // to 5 removes three characters and leaves the caret at 3.
   deleteChars(mSelectionStart, mSelectionEnd + 1);
   mCursorPosition = mSelectionStart;
}

void GuiMLTextEditCtrl::insertChars(const char* text, U32 length, S32 index)
{
   if (!text || !length)
      return;
   // The copy supplies a terminating zero, so the caller's bytes need not have one after length.
   const WideStringBuffer units(reinterpret_cast<const UTF8*>(std::string(text, length).c_str()));
   const S32 current = S32(mTextBuffer.length());
   S64 count = S64(units.length());
   // The limit keeps one place free, and zero or less means no limit. With mMaxChars at 10 and 7
   // characters present, a paste of 5 is cut to 2, which makes 9 in all.
   if (mMaxChars > 0 && S64(current) + 1 + count > mMaxChars)
      count = S64(mMaxChars) - (S64(current) + 1);
   if (count <= 0)
   {
      playDeniedSound();
      return;
   }
   index = std::clamp(index, 0, current);
   mTextBuffer.insert(U32(index), units.slice(0, U32(count)));
   mOnlyAppended = false;
   // A caret at the insertion point moves as well, so typed text ends up before it: at 4,
   // inserting 2 characters at 4 leaves it at 6.
   if (mCursorPosition >= index)
      mCursorPosition += S32(count);
   mDirty = true;
}

void GuiMLTextEditCtrl::deleteChars(S32 start, S32 end)
{
   const S32 length = S32(mTextBuffer.length());
   start = std::clamp(start, 0, length);
   end = std::clamp(end, start, length);
   if (end == start)
      return;
   mTextBuffer.erase(U32(start), U32(end - start));
   mOnlyAppended = false;
   // A caret behind the removed part moves back by its length, and one inside it falls to its
   // start. Removing 2 up to 5 takes a caret at 8 to 5 and one at 4 to 2.
   if (mCursorPosition > end)
      mCursorPosition -= end - start;
   else if (mCursorPosition > start)
      mCursorPosition = start;
   mDirty = true;
}

void GuiMLTextEditCtrl::playDeniedSound()
{
   if (!mDeniedSound)
      return;
   if (U32 handle = alxCreateSourceFromProfile(mDeniedSound))
      alxPlayHandle(handle);
}

bool GuiMLTextEditCtrl::handleDeleteKeys(const GuiEvent& event)
{
   // With a selection both keys do the same: they remove it and no further character.
   if (mSelectionActive)
      replaceSelection();
   else if (event.keyCode == KeyCode::KeyBackspace)
   {
      if (mCursorPosition > 0)
         deleteChars(mCursorPosition - 1, mCursorPosition);
   }
   else if (mCursorPosition < S32(mTextBuffer.length()))
      deleteChars(mCursorPosition, mCursorPosition + 1);
   setDirty();
   return true;
}

const LayoutLine* GuiMLTextEditCtrl::findCursorLine()
{
   // The lines must describe the text as it is now, not as it was before the last key.
   if (!layOutIfStale())
      return nullptr;
   const LayoutLine* line = mLayout.getLines();
   if (!line)
      return nullptr;
   // A caret on the border of two lines belongs to the upper one: if the first line covers 0 to 4,
   // position 5 still counts as its end. The loop stops at the last line without testing it, so a
   // caret beyond every line gets that one.
   for (; line->next; line = line->next)
      if (line->textStart + line->length >= mCursorPosition)
         break;
   return line;
}

bool GuiMLTextEditCtrl::handleMoveKeys(const GuiEvent& event)
{
   mSelectionActive = false;
   // Finding the caret's line lays a stale text out first, and "onResize" may delete the control.
   const CheckedObjectPtr self(this);
   switch (event.keyCode)
   {
   case KeyCode::KeyHome:
   case KeyCode::KeyEnd:
   {
      const LayoutLine* line = findCursorLine();
      if (!self)
         return true;
      if (line)
      {
         // Home goes to the first atom, which may start later in the text than the line itself; a
         // line without atoms offers only its own start.
         if (event.keyCode == KeyCode::KeyHome)
            mCursorPosition = line->atoms ? line->atoms->textStart : line->textStart;
         else
            mCursorPosition = line->textStart + line->length;
         clampToText();
      }
      mVertMoveAnchorValid = false;
      setDirty();
      break;
   }
   case KeyCode::KeyLeft:
   case KeyCode::KeyRight:
   {
      const S32 before = mCursorPosition;
      if (event.keyCode == KeyCode::KeyLeft && mCursorPosition > 0)
         --mCursorPosition;
      else if (event.keyCode == KeyCode::KeyRight && mCursorPosition < S32(mTextBuffer.length()))
         ++mCursorPosition;
      mVertMoveAnchorValid = false;
      if (mCursorPosition != before)
         setDirty();
      break;
   }
   case KeyCode::KeyUp:
   case KeyCode::KeyDown:
   {
      const LayoutLine* line = findCursorLine();
      if (!self)
         return true;
      // At the first or last line the key is still consumed, but the caret stays where it is.
      if (!line || (event.keyCode == KeyCode::KeyUp && line == mLayout.getLines()) || (event.keyCode == KeyCode::KeyDown && !line->next))
         return true;
      // The column is taken from the caret on the first vertical move and kept for the next ones,
      // so passing through a short line does not pull the caret left for good.
      if (!mVertMoveAnchorValid)
      {
         Point2I top, bottom;
         getCaretRect(top, bottom);
         mVertMoveAnchor = top.x;
         mVertMoveAnchorValid = true;
      }
      // A point just outside the current line, at the kept column, is turned into a text position
      // the same way a mouse click is. The line pointer is not used after that call, which may lay
      // the text out again.
      const Point2I target(mVertMoveAnchor, event.keyCode == KeyCode::KeyUp ? line->y - 1 : line->y + line->height + 1);
      const S32 position = getTextPosition(target);
      if (!self)
         return true;
      if (setCursorPosition(position))
         mVertMoveAnchorValid = false;
      setDirty();
      break;
   }
   default:
      return false;
   }
   scrollToCursor();
   return true;
}
