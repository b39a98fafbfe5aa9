/*
 * Holds the text, decides when it is laid out again and links the layout to scrolling, the
 * clipboard and script. Text enters through setText or addText into a UTF-16 buffer and marks the
 * layout dirty, and onPreRender then has reflow rebuild it before drawing. Caret, tag and link
 * lookups read the records of the last layout, so their positions are right only while that layout
 * matches the buffer. reflow raises "onResize", where a script may change the text or delete the
 * control, so code that goes on after it must check for both. The tag stripper at the end works on
 * plain strings and needs no control.
 */
#include "gui/controls/guiMLTextCtrl.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiHost.h"
#include "console/consoleTypes.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

IMPLEMENT_CONOBJECT(GuiMLTextCtrl);

GuiMLTextCtrl::GuiMLTextCtrl()
{
   mActive = true;
   // The lookup fills a plain pointer that starts as null, and the weak DatablockPtr member then
   // takes it over.
   AudioProfile* deniedSound = nullptr;
   Sim::findObject("InputDeniedSound", deniedSound);
   mDeniedSound = deniedSound;
}

GuiMLTextCtrl::~GuiMLTextCtrl()
{
   mLayout.freeResources();
}

void GuiMLTextCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("lineSpacing", TypeS32, Offset(mLineSpacing, GuiMLTextCtrl));
   addField("allowColorChars", TypeBool, Offset(mAllowColorChars, GuiMLTextCtrl));
   addField("maxChars", TypeS32, Offset(mMaxChars, GuiMLTextCtrl));
   addField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSound, GuiMLTextCtrl));
   // This field holds the starting text, not the current one: onAdd and inspectPostApply are where
   // it is copied into the buffer.
   addProtectedField("text", TypeCaseString, Offset(mInitialText, GuiMLTextCtrl),
                     &setOwnedTextField<GuiMLTextCtrl, &GuiMLTextCtrl::mInitialText>);
}

bool GuiMLTextCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Text set before the control was registered wins over the field.
   if (!mTextBuffer.length() && !mInitialText.isEmpty())
      setText(mInitialText, U32(std::strlen(mInitialText)));
   return true;
}

// Unlike onAdd, this replaces text already in the buffer, which also puts the cursor back to 0. An
// empty field leaves the current text standing.
void GuiMLTextCtrl::inspectPostApply()
{
   // The editor's "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   if (!mInitialText.isEmpty())
      setText(mInitialText, U32(std::strlen(mInitialText)));
}

void GuiMLTextCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   // Marks and does not lay out, so several resizes before the next frame cost one reflow.
   mDirty = true;
}

bool GuiMLTextCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   mDirty = true;
   return true;
}

void GuiMLTextCtrl::onSleep()
{
   // The pressed link is a record inside the layout, so the pointer goes before the layout's
   // resources do. The dirty mark then brings a new layout before the next drawing.
   mHitURL = nullptr;
   mLayout.freeResources();
   mDirty = true;
   Parent::onSleep();
}

void GuiMLTextCtrl::onPreRender()
{
   // Nothing may follow the reflow here, as "onResize" can delete the control.
   if (mDirty)
      reflow();
}

const char* GuiMLTextCtrl::getValueText()
{
   return getText();
}

void GuiMLTextCtrl::setValueText(const char* text)
{
   setText(text, text ? U32(std::strlen(text)) : 0);
}

// length is in bytes, and that many must be readable at text. With maxChars 5, a text of "abcd"
// and a two-byte character is cut to the 4 bytes before that character.
void GuiMLTextCtrl::setText(const char* text, U32 length)
{
   if (!text)
      text = "", length = 0;
   // The comparison is unsigned, so -1 never limits; a cut never splits a character. The copy
   // is the heap's: a text of any size (a file read by script, say) fits.
   std::string kept(text, length);
   if (length >= U32(mMaxChars))
      kept.resize(utf8PrefixLength(kept.c_str(), U32(mMaxChars)));
   mTextBuffer.set(reinterpret_cast<const UTF8*>(kept.c_str()));
   // The next layout must start from the beginning, since the old line breaks belong to the
   // replaced text.
   mOnlyAppended = false;
   forgetPressedLink();
   mCursorPosition = 0;
   mSelectionActive = false;
   mDirty = true;
   scrollToTop();
}

void GuiMLTextCtrl::addText(const char* text, U32 length, bool reformat)
{
   // The limit applies to the added piece, not to the total, and a piece that reaches it is
   // refused whole and not cut.
   if (!text || length >= U32(mMaxChars))
      return;
   mTextBuffer.append(reinterpret_cast<const UTF8*>(std::string(text, length).c_str()));
   // Without reformat the layout is not marked dirty, so the added text appears at the next
   // reflow, whatever causes it. mOnlyAppended stays as it is, which lets that reflow go on from
   // the old layout.
   if (!reformat)
      return;
   mCursorPosition = 0;
   mSelectionActive = false;
   mDirty = true;
   scrollToTop();
}

const char* GuiMLTextCtrl::getText()
{
   if (!mTextBuffer.length())
      return "";
   const char* text = reinterpret_cast<const char*>(mTextBuffer.utf8());
   // Counted in UTF-8 bytes, because the buffer's own length counts UTF-16 units: an accented
   // letter can be one unit but two bytes.
   const size_t size = std::strlen(text) + 1;
   char* out = Con::allocReturnBuffer(U32(size));
   std::memcpy(out, text, size);
   return out;
}

// With a text of length 5, -3 becomes 0 and 9 becomes 5, both answering true, while 2 is kept and
// answers false. The end position 5 also answers true.
bool GuiMLTextCtrl::setCursorPosition(S32 position)
{
   const S32 length = S32(mTextBuffer.length());
   if (position < 0)
   {
      mCursorPosition = 0;
      return true;
   }
   if (position < length)
   {
      mCursorPosition = position;
      return false;
   }
   mCursorPosition = length;
   return true;
}

// Writes to the link's record, so it has to run while the layout that owns the record still
// exists.
void GuiMLTextCtrl::forgetPressedLink()
{
   if (mHitURL)
      mHitURL->pressed = false;
   mHitURL = nullptr;
}

void GuiMLTextCtrl::reflow()
{
   // Cleared first, so that a change made by the script in "onResize" sets it again and is not
   // lost when this method ends.
   mDirty = false;
   // The pressed link lives in the layout about to be dropped: it is found again by its place in
   // the text, so a reflow in the middle of a click (a script adding a line, the parent resized)
   // neither loses the click nor leaves it pointing into freed records.
   const S32 pressedStart = mHitURL ? mHitURL->textStart : -1;
   // Kept apart from the position, because a link can still be held without being lit.
   const bool pressedLit = mHitURL && mHitURL->pressed;
   mHitURL = nullptr;
   MLTextStart start;
   start.width = mExtent.x;
   if (mProfile)
   {
      start.fontFace = mProfile->mFontType;
      start.fontSize = mProfile->mFontSize;
      start.fontColor = mProfile->mFontColors[GuiControlProfile::FontColor];
      start.linkColor = mProfile->mFontColors[GuiControlProfile::FontColorLink];
      start.linkColorHL = mProfile->mFontColors[GuiControlProfile::FontColorLinkHL];
   }
   start.fontCacheDirectory = GuiControlProfile::getFontCacheDirectory();
   // Going on from the old layout needs two things: nothing but appends since the last success,
   // and a text no shorter than the one laid out then.
   const bool appended = mOnlyAppended && mTextBuffer.length() >= mLaidOutLength;
   // Stays false if the layout fails or there is no profile, so the next attempt is a full one.
   mOnlyAppended = false;
   if (!mProfile)
      return;
   if (appended ? !mLayout.reflowAppended(mTextBuffer.utf16(), start) : !mLayout.reflow(mTextBuffer.utf16(), start))
      return;
   // Set before "onResize" runs, because a setText in that callback has to be able to clear it
   // again.
   mOnlyAppended = true;
   mLaidOutLength = mTextBuffer.length();
   // The first atom whose link starts at the same text index gives the new record. If no link
   // starts there any more, mHitURL stays null and the press is dropped.
   if (pressedStart >= 0)
      for (const LayoutLine* line = mLayout.getLines(); line && !mHitURL; line = line->next)
         for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
            if (atom->link && atom->link->textStart == pressedStart)
            {
               mHitURL = atom->link;
               mHitURL->pressed = pressedLit;
               break;
            }

   const S32 height = mLayout.getLargestY();
   // The width is the one the layout was given, so only the height follows the text.
   resize(mPosition, Point2I(start.width, height));
   char width[32], heightText[32];
   std::snprintf(width, sizeof(width), "%d", start.width);
   std::snprintf(heightText, sizeof(heightText), "%d", height);
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 3, "onResize", width, heightText);
   if (self)
      scrollToCursor();
}

bool GuiMLTextCtrl::layOutIfStale()
{
   if (!mDirty)
      return true;
   const CheckedObjectPtr self(this);
   reflow();
   // The pointer is tested first, as mDirty cannot be read once the control is gone.
   return self && !mDirty;
}

// Measures with the layout's text indexes into the current buffer, so the two must match.
void GuiMLTextCtrl::getCaretRect(Point2I& top, Point2I& bottom)
{
   const LayoutLine* line = mLayout.getLines();
   if (!line)
   {
      const S32 height = (mProfile && mProfile->mFont) ? S32(mProfile->mFont->getHeight()) : 0;
      top.set(0, 0);
      bottom.set(0, height);
      return;
   }
   // Takes the first line whose end reaches the cursor, or the last line if none does. A cursor at
   // 10 stays on a line covering 0 to 10 and does not move to the next.
   for (; line->next; line = line->next)
      if (line->textStart + line->length >= mCursorPosition)
         break;
   S32 x = 0;
   for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
   {
      // The cursor lies in text that has no atom, between the previous atom and this one, so the
      // caret goes to this atom's left edge.
      if (mCursorPosition < atom->textStart)
      {
         x = atom->x;
         break;
      }
      if (mCursorPosition <= atom->textStart + atom->length)
      {
         GFont* font = atom->style->font->font.operator->();
         // Measures the characters between the atom's start and the cursor: for an atom starting
         // at 4 and a cursor at 6, the two from index 4.
         x = atom->x + S32(font->getStrNWidthPrecise(mTextBuffer.utf16() + atom->textStart, U32(mCursorPosition - atom->textStart)));
         break;
      }
      // The cursor is past this atom. If no later one claims it, the caret stays at this right
      // edge.
      x = atom->x + atom->width;
   }
   top.set(x, line->y);
   bottom.set(x, line->y + line->height);
}

void GuiMLTextCtrl::scrollToCursor()
{
   // Searches for an enclosing scroll control, whereas the other scroll methods here accept the
   // direct parent only.
   GuiScrollCtrl* scroll = findEnclosingScrollCtrl(this);
   if (!scroll)
      return;
   Point2I top, bottom;
   getCaretRect(top, bottom);
   scroll->scrollRectVisible(top.x, top.y, 1, bottom.y - top.y);
}

void GuiMLTextCtrl::scrollToTop()
{
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
      scroll->scrollRectVisible(0, 0, 0, 0);
}

void GuiMLTextCtrl::scrollToBottom()
{
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
      scroll->scrollRectVisible(0, mPosition.y + mExtent.y, 1, 1);
}

// Searches the marks of the last layout, so a tag added since then is not found until the next
// reflow. Without a scroll control as parent it answers false and gives no warning.
bool GuiMLTextCtrl::scrollToTag(S32 id)
{
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   if (!scroll)
      return false;
   for (const LineTagMark* mark = mLayout.getLineTags(); mark; mark = mark->next)
      if (mark->id == id)
      {
         scroll->scrollRectVisible(0, mark->y, 1, 1);
         return true;
      }
   Con::warn("GuiMLTextCtrl::scrollToTag - tag id %d not found!", id);
   return false;
}

void GuiMLTextCtrl::copyToClipboard(S32 start, S32 end)
{
   const S32 length = S32(mTextBuffer.length());
   start = std::clamp(start, 0, length);
   // start is at most length, so start - 1 does not exceed length - 1 and the clamp has a valid
   // range. With length 10, 3 to 50 becomes 3 to 9, which is 7 characters; an empty text gives end
   // -1 and leaves below.
   end = std::clamp(end, start - 1, length - 1);
   if (end < start)
      return;
   // The substring is a new array that belongs to this method, hence the delete[] once the
   // clipboard call is done.
   UTF8* text = mTextBuffer.newUTF8Substring(U32(start), U32(end - start + 1));
   GuiHost::get().setClipboard(reinterpret_cast<const char*>(text));
   delete[] text;
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(GuiMLTextCtrl, setText, void, 3, 3, "(string text) Replaces the text.")
{
   object->setText(argv[2], U32(std::strlen(argv[2])));
}

CONSOLE_METHOD(GuiMLTextCtrl, getText, const char*, 2, 2, "() The text with all its tags.")
{
   return object->getText();
}

CONSOLE_METHOD(GuiMLTextCtrl, addText, void, 4, 4, "(string text, bool reformat) Appends the text.")
{
   object->addText(argv[2], U32(std::strlen(argv[2])), Str::toBool(argv[3]));
}

CONSOLE_METHOD(GuiMLTextCtrl, setCursorPosition, bool, 3, 3,
               "(int newPos) Moves the cursor; true when the position had to be kept within the text.")
{
   return object->setCursorPosition(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiMLTextCtrl, scrollToTag, void, 3, 3, "(int tagID) Scrolls the enclosing scroll control to the tag's line.")
{
   object->scrollToTag(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiMLTextCtrl, scrollToTop, void, 2, 2, "() Scrolls the enclosing scroll control to the top.")
{
   object->scrollToTop();
}

CONSOLE_METHOD(GuiMLTextCtrl, scrollToBottom, void, 2, 2, "() Scrolls the enclosing scroll control to the bottom.")
{
   object->scrollToBottom();
}

// Runs even when nothing is marked dirty, so it also shows text added with reformat false. The
// object is not touched after reflow, which may have deleted it.
CONSOLE_METHOD(GuiMLTextCtrl, forceReflow, void, 2, 2, "() Lays the text out now.")
{
   if (!object->isAwake())
   {
      Con::error("GuiMLTextCtrl::forceReflow can only be called on visible controls.");
      return;
   }
   object->reflow();
}

CONSOLE_METHOD(GuiMLTextCtrl, setAlpha, void, 3, 3, "(float alpha) Scales the alpha of the text and its shadows.")
{
   object->setAlpha(Str::toFloat(argv[2]));
}

// ---- StripMLControlChars ------------------------------------------------------------------------

const char* stripMLControlChars(const char* text)
{
   if (!text)
      return nullptr;
   constexpr U32 MaxBytes = 63;
   char* out = Con::allocReturnBuffer(MaxBytes + 1);
   U32 used = 0;
   const char* read = text;
   while (used < MaxBytes && *read)
   {
      // Unsigned, because the bytes of multi-byte characters are 128 and up and would be negative
      // as signed chars, and so be dropped as control bytes.
      const U8 c = U8(*read);
      if (c < 32)
      {
         ++read;
         continue;
      }
      if (c == '<')
      {
         const MLTag tag = recognizeMLTag(read, MLTagRules::Strip);
         if (tag.kind != MLTagKind::None)
         {
            read += tag.length;
            continue;
         }
         // A '<' that starts no known tag is ordinary text. The loop condition leaves room for at
         // least this one byte.
         out[used++] = '<';
         ++read;
      }
      // Takes everything up to the next '<' or control byte in one piece. The run can be empty
      // right after a copied '<'.
      U32 run = 0;
      while (read[run] && read[run] != '<' && U8(read[run]) >= 32)
         ++run;
      U32 take = run;
      if (take > MaxBytes - used)
      {
         // Only whole characters: back up over the continuation bytes of the one that would be
         // cut, and stop there.
         take = MaxBytes - used;
         // With 60 bytes used and a run of "ab" plus a two-byte character, take starts at 3.
         // read[3] is a continuation byte, so take drops to 2 and the result ends at 62 bytes.
         while (take > 0 && (U8(read[take]) & 0xC0) == 0x80)
            --take;
         std::memcpy(out + used, read, take);
         used += take;
         break;
      }
      std::memcpy(out + used, read, take);
      used += take;
      read += take;
   }
   out[used] = 0;
   return out;
}

// A function has no object argument, so its first script argument is argv[1], where the methods
// above use argv[2].
CONSOLE_FUNCTION(StripMLControlChars, const char*, 2, 2, "(string sourceString) The string without its mark-up tags.")
{
   return stripMLControlChars(argv[1]);
}
