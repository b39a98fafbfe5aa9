/*
 * Turns marked-up UTF-16 text into lines of positioned atoms, flowing them around placed bitmaps.
 * layOutRest scans the text once: text runs queue up as pending atoms, while tags change the
 * style, the margins or the pen. placePendingAtoms fits the queue into the free gaps between
 * blockers through fitAtoms, and emitNewLine closes a line and moves the pen down. Layout records
 * live in one store that is released as a whole, and fonts and bitmaps in a second one that
 * outlasts it, so reflows can reuse them. A resume point saved after each newline character lets
 * reflowAppended lay out only the tail of a grown text.
 */
#include "gui/controls/mlTextLayout.h"

#include "console/console.h"
#include "core/unicode.h"
#include "dgl/gFont.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace
{
// Positions are summed in 64 bits and brought back here, so a huge number in a tag stops at the
// end of the S32 range and does not wrap.
S32 clampToS32(S64 value)
{
   return S32(std::clamp<S64>(value, INT_MIN, INT_MAX));
}

// Ignores ASCII case, so "GameLink 5" matches. A text shorter than the eight letters fails before
// any unit is read.
bool startsWithGameLink(const UTF16* text, S32 length)
{
   static const char name[] = "gamelink";
   if (length < S32(sizeof(name) - 1))
      return false;
   for (U32 i = 0; name[i]; ++i)
   {
      UTF16 c = text[i];
      if (c >= 'A' && c <= 'Z')
         c = UTF16(c + ('a' - 'A'));
      if (c != UTF16(name[i]))
         return false;
   }
   return true;
}
} // namespace

MLTextLayout::MLTextLayout() = default;

MLTextLayout::~MLTextLayout()
{
   freeResources();
}

void MLTextLayout::freeLineBuffers()
{
   // This frees the records in one go, so the pointers into the store have to be cleared with it,
   // the list of saved blockers included.
   mLayoutStore.releaseAll();
   mLines = mLastLine = nullptr;
   mBitmaps = nullptr;
   mTagList = nullptr;
   mCurStyle = nullptr;
   mCurLink = nullptr;
   mTabStops = nullptr;
   mTabStopCount = mNextTabStop = 0;
   mPending = mPendingTail = nullptr;
   mLineAtoms = mLineAtomsTail = nullptr;
   mBlockers = mSentinel = nullptr;
   mMaxY = 0;
   // Nothing of the layout is left to go on from.
   mResume.valid = false;
   mResume.blockers.clear();
   mTextLength = 0;
}

void MLTextLayout::freeResources()
{
   // The layout's styles point at the fonts and its placed bitmaps at the bitmaps.
   freeLineBuffers();
   releaseFonts();
   for (LayoutBitmap* bitmap = mBitmapList; bitmap;)
   {
      LayoutBitmap* next = bitmap->next;
      // Records are built in the store by placement new, so their destructors must be run by hand;
      // releaseAll below only gives back the memory.
      bitmap->~LayoutBitmap();
      bitmap = next;
   }
   mBitmapList = nullptr;
   mResourceStore.releaseAll();
}

void MLTextLayout::releaseFonts()
{
   // Only with the resource store, which holds the records.
   for (LayoutFont* font = mFontList; font;)
   {
      LayoutFont* next = font->next;
      // The face name is an array of its own on the heap, outside the store, so releasing the
      // store would not free it.
      delete[] font->faceName;
      font->~LayoutFont();
      font = next;
   }
   mFontList = nullptr;
   mFontCount = 0;
}

LayoutFont* MLTextLayout::getFont(const char* faceName, S32 nameLength, S32 size)
{
   if (!faceName || nameLength < 0)
      return nullptr;
   // The cache is searched before the limit is tested, so fonts already made stay usable in a text
   // that has reached MaxFonts. Face bytes, length and size must all agree.
   for (LayoutFont* font = mFontList; font; font = font->next)
      if (font->nameLength == nameLength && font->size == size && !std::memcmp(font->faceName, faceName, size_t(nameLength)))
         return font;
   if (mFontCount >= MaxFonts)
   {
      Con::warn("GuiMLTextCtrl - too many fonts in one text, font \"%.*s\" not used.", int(nameLength), faceName);
      return nullptr;
   }
   char* name = new char[size_t(nameLength) + 1];
   std::memcpy(name, faceName, size_t(nameLength));
   name[nameLength] = 0;
   // The face goes to the font layer and nowhere else: it alone decides whether the name may
   // become part of a cache file's name.
   Resource<GFont> font = GFont::create(name, U32(std::max(size, 0)), mFontCacheDirectory ? mFontCacheDirectory : "", 0);
   if (!font)
   {
      delete[] name;
      return nullptr;
   }
   LayoutFont* record = new (mResourceStore.alloc(S32(sizeof(LayoutFont)))) LayoutFont();
   record->faceName = name;
   record->nameLength = nameLength;
   // The size is kept as requested, not as raised to 0 for the font layer, so a later request with
   // the same number finds this record.
   record->size = size;
   record->font = font;
   record->next = mFontList;
   mFontList = record;
   ++mFontCount;
   return record;
}

LayoutBitmap* MLTextLayout::getBitmap(const char* name, S32 nameLength)
{
   if (!name || nameLength < 0 || nameLength > MaxNameLength)
      return nullptr;
   for (LayoutBitmap* bitmap = mBitmapList; bitmap; bitmap = bitmap->next)
      if (bitmap->nameLength == nameLength && !std::memcmp(bitmap->name, name, size_t(nameLength)))
         return bitmap;
   char buffer[MaxNameLength + 1];
   std::memcpy(buffer, name, size_t(nameLength));
   buffer[nameLength] = 0;
   TextureHandle texture(buffer, PlainTexture, false);
   if (!texture)
      return nullptr;
   LayoutBitmap* record = new (mResourceStore.alloc(S32(sizeof(LayoutBitmap)))) LayoutBitmap();
   // The name is copied because applyTag passes a buffer on its own stack, which is gone once the
   // tag is done.
   record->name = static_cast<char*>(mResourceStore.alloc(nameLength + 1));
   std::memcpy(record->name, buffer, size_t(nameLength) + 1);
   record->nameLength = nameLength;
   record->texture = texture;
   record->next = mBitmapList;
   mBitmapList = record;
   return record;
}

LayoutStyle* MLTextLayout::allocStyle(const LayoutStyle* style)
{
   LayoutStyle* copy = allocLayout<LayoutStyle>();
   if (style)
      *copy = *style;
   // A fresh copy has no atoms yet and may be edited in place. It keeps the source's previous
   // link, so a copy made by writableStyle can still be popped.
   copy->used = false;
   return copy;
}

LayoutStyle* MLTextLayout::writableStyle()
{
   // Atoms point at their style, so one already used by text must not change. A colour tag after
   // "abc" therefore gets a copy, while a font tag directly after that colour tag edits the same
   // copy.
   if (mCurStyle->used)
      mCurStyle = allocStyle(mCurStyle);
   return mCurStyle;
}

S32 MLTextLayout::nameToUTF8(const UTF16* name, U32 length, char* out)
{
   // Tag arguments are ASCII in practice; anything else is carried as UTF-8, and a name that
   // does not fit the limit is no name at all.
   U32 used = 0;
   for (U32 i = 0; i < length;)
   {
      U32 units = 1;
      const UTF32 c = oneUTF16toUTF32(name + i, &units);
      // At least one unit is consumed, so the loop moves on, and a surrogate pair that would reach
      // past the argument's end counts as one unit.
      if (units == 0 || i + units > length)
         units = 1;
      char bytes[4];
      const U32 n = oneUTF32toUTF8(c, reinterpret_cast<UTF8*>(bytes));
      if (used + n > U32(MaxNameLength))
         return -1;
      std::memcpy(out + used, bytes, n);
      used += n;
      i += units;
   }
   out[used] = 0;
   return S32(used);
}

bool MLTextLayout::reflow(const UTF16* text, const MLTextStart& start)
{
   if (!beginLayout(text, start))
      return false;
   layOutRest();
   return true;
}

// The new text must begin with the text laid out before: this is not compared here. The buffer
// itself may have moved, since atoms hold offsets and not pointers.
bool MLTextLayout::reflowAppended(const UTF16* text, const MLTextStart& start)
{
   // A partial layout leaves the replaced records in the store, so the work redone is limited.
   // With 10000 units of text, more than 14096 units laid out again lead to a full reflow, which
   // releases the store and sets the count back to 0.
   if (!text || !mResume.valid || !sameStart(start) || mFontCount >= MaxFonts ||
       mRelaidUnits > U64(mTextLength) + 4096)
      return reflow(text, start);
   mRelaidUnits += mTextLength - mResume.scanPosition;
   mText = text;
   mFontCacheDirectory = start.fontCacheDirectory;
   restoreResumePoint();
   layOutRest();
   return true;
}

bool MLTextLayout::sameStart(const MLTextStart& start) const
{
   // A null face or directory equals an empty one, as rememberStart stores it. Strings are
   // compared by content, so a caller may pass them from other buffers.
   const char* face = start.fontFace ? start.fontFace : "";
   const char* cache = start.fontCacheDirectory ? start.fontCacheDirectory : "";
   return mLastStart.known && mLastStart.width == start.width && mLastStart.fontSize == start.fontSize &&
          mLastStart.fontColor == start.fontColor && mLastStart.linkColor == start.linkColor &&
          mLastStart.linkColorHL == start.linkColorHL && mLastStart.fontFace == face &&
          mLastStart.fontCacheDirectory == cache;
}

void MLTextLayout::rememberStart(const MLTextStart& start)
{
   mLastStart.width = start.width;
   mLastStart.fontFace = start.fontFace ? start.fontFace : "";
   mLastStart.fontSize = start.fontSize;
   mLastStart.fontColor = start.fontColor;
   mLastStart.linkColor = start.linkColor;
   mLastStart.linkColorHL = start.linkColorHL;
   mLastStart.fontCacheDirectory = start.fontCacheDirectory ? start.fontCacheDirectory : "";
   mLastStart.known = true;
}

bool MLTextLayout::beginLayout(const UTF16* text, const MLTextStart& start)
{
   freeLineBuffers();
   mRelaidUnits = 0;
   mText = text;
   mFontCacheDirectory = start.fontCacheDirectory;
   mScanPosition = 0;
   // A text that used up the fonts a layout may make must not keep the next text (or a new
   // profile) from its own: between reflows nothing refers to the caches, so they start again.
   if (mFontCount >= MaxFonts)
      freeResources();

   const char* face = start.fontFace ? start.fontFace : "";
   LayoutFont* font = getFont(face, S32(std::strlen(face)), start.fontSize);
   // The old layout is already released at this point, so a failure leaves no lines and no valid
   // resume point, and a later reflowAppended starts from the beginning.
   if (!font || !text)
      return false;
   rememberStart(start);
   mCurStyle = allocStyle(nullptr);
   mCurStyle->font = font;
   mCurStyle->color = mCurStyle->shadowColor = start.fontColor;
   mCurStyle->linkColor = start.linkColor;
   mCurStyle->linkColorHL = start.linkColorHL;

   mWidth = start.width;
   mSentinel = allocLayout<FlowBlocker>();
   // The sentinel sits at the right edge, so a search for a gap finds an end even when no bitmap
   // is placed. It has to stay last in the list.
   mSentinel->x = mWidth;
   mSentinel->height = SentinelHeight;
   mBlockers = mSentinel;
   mLeftMargin = 0;
   mRightMargin = mWidth;
   mJustification = 0;
   mDivStyle = 0;
   mCurX = mCurY = 0;
   mClipEnd = 0;
   mLineStart = 0;
   mMaxY = 0;
   // The start of the text is a place to go on from like any line break.
   saveResumePoint();
   return true;
}

void MLTextLayout::layOutRest()
{
   const UTF16* text = mText;
   while (text[mScanPosition])
   {
      const UTF16 c = text[mScanPosition];
      if (c == '\n')
      {
         // The position moves past the newline before placing, but the line is closed at the
         // newline itself, hence the - 1.
         ++mScanPosition;
         placePendingAtoms();
         emitNewLine(mScanPosition - 1);
         mDivStyle = 0;
         saveResumePoint();
         continue;
      }
      if (c == '\t')
      {
         ++mScanPosition;
         // The pending text has to be placed first, because only then does mCurX tell where the
         // tab begins.
         placePendingAtoms();
         if (mTabStopCount)
         {
            // Each tab uses up one stop, even one the pen has already passed. With stops 50 and
            // 100 and the pen at 60, the first tab leaves it at 60 and the second moves it to 100.
            if (mNextTabStop < mTabStopCount && mTabStops[mNextTabStop] > mCurX)
               mCurX = mTabStops[mNextTabStop];
            if (mNextTabStop < INT_MAX)
               ++mNextTabStop;
         }
         continue;
      }
      if (c == '<')
      {
         const MLTag tag = recognizeMLTag(text + mScanPosition, MLTagRules::Layout);
         if (tag.kind != MLTagKind::None)
         {
            const U32 tagStart = mScanPosition;
            mScanPosition += tag.length;
            applyTag(tag, tagStart);
            continue;
         }
      }
      // The first unit is taken without a test, so a '<' that opens no known tag becomes text and
      // the scan still advances: "a<b" gives the runs "a" and "<b".
      const U32 runStart = mScanPosition++;
      while (text[mScanPosition] && text[mScanPosition] != '\t' && text[mScanPosition] != '<' && text[mScanPosition] != '\n')
         ++mScanPosition;
      emitTextRun(runStart, mScanPosition - runStart);
   }
   mTextLength = mScanPosition;
   placePendingAtoms();
   // The last line is closed even when it holds nothing, so an empty text has one line and "abc\n"
   // has two.
   emitNewLine(mScanPosition);
}

// Called when no atoms are pending and no line is open, which is why neither is saved. The
// pointers lead into the layout store and end with it.
void MLTextLayout::saveResumePoint()
{
   ResumePoint& point = mResume;
   point.valid = true;
   point.scanPosition = mScanPosition;
   point.curX = mCurX;
   point.curY = mCurY;
   point.leftMargin = mLeftMargin;
   point.rightMargin = mRightMargin;
   point.justification = mJustification;
   point.tabStopCount = mTabStopCount;
   point.nextTabStop = mNextTabStop;
   point.maxY = mMaxY;
   point.lineStart = mLineStart;
   point.curStyle = mCurStyle;
   point.curLink = mCurLink;
   point.tabStops = mTabStops;
   point.lastLine = mLastLine;
   point.bitmaps = mBitmaps;
   point.tagList = mTagList;
   // Later lines unlink expired blockers and link new bitmaps in, rewriting these links.
   point.blockers.clear();
   for (FlowBlocker* blocker = mBlockers; blocker; blocker = blocker->next)
      point.blockers.push_back(blocker);
}

void MLTextLayout::restoreResumePoint()
{
   const ResumePoint& point = mResume;
   mScanPosition = point.scanPosition;
   mCurX = point.curX;
   mCurY = point.curY;
   mLeftMargin = point.leftMargin;
   mRightMargin = point.rightMargin;
   mJustification = point.justification;
   mDivStyle = 0;
   mClipEnd = 0;
   mTabStopCount = point.tabStopCount;
   mNextTabStop = point.nextTabStop;
   mMaxY = point.maxY;
   mLineStart = point.lineStart;
   mCurStyle = point.curStyle;
   mCurLink = point.curLink;
   mTabStops = point.tabStops;
   mLastLine = point.lastLine;
   // Cutting the list here drops the lines laid out after the saved place. With no saved last
   // line, the whole list is dropped.
   if (mLastLine)
      mLastLine->next = nullptr;
   else
      mLines = nullptr;
   mBitmaps = point.bitmaps;
   mTagList = point.tagList;
   mPending = mPendingTail = nullptr;
   mLineAtoms = mLineAtomsTail = nullptr;
   const size_t count = point.blockers.size();
   // The links are rebuilt from the saved order, which also takes out bitmaps linked in since and
   // brings back blockers that have expired since.
   for (size_t i = 0; i < count; ++i)
      point.blockers[i]->next = i + 1 < count ? point.blockers[i + 1] : nullptr;
   mBlockers = count ? point.blockers[0] : nullptr;
}

void MLTextLayout::applyTag(const MLTag& tag, U32 tagStart)
{
   // Called with mScanPosition already past the tag. Tags that move the pen or change the room for
   // text place the pending atoms first, so text before the tag keeps the old geometry; colour and
   // font tags need not, as an atom carries its style.
   const UTF16* arg = mText + tagStart + tag.argStart;
   switch (tag.kind)
   {
   case MLTagKind::None:
      break;
   case MLTagKind::LineBreak:
      placePendingAtoms();
      emitNewLine(tagStart);
      mDivStyle = 0;
      break;
   case MLTagKind::Font:
   {
      char name[MaxNameLength + 1];
      const S32 length = nameToUTF8(arg, tag.argLength, name);
      if (length < 0)
         break;
      // A font that cannot be had leaves the current one in force.
      if (LayoutFont* font = getFont(name, length, tag.number))
         writableStyle()->font = font;
      break;
   }
   case MLTagKind::LineTag:
      addLineTag(tag.number);
      break;
   case MLTagKind::Color:
      writableStyle()->color = tag.color;
      break;
   case MLTagKind::ShadowColor:
      writableStyle()->shadowColor = tag.color;
      break;
   case MLTagKind::LinkColor:
      writableStyle()->linkColor = tag.color;
      break;
   case MLTagKind::LinkColorHL:
      writableStyle()->linkColorHL = tag.color;
      break;
   case MLTagKind::Shadow:
      writableStyle()->shadowOffset.set(tag.number, tag.number2);
      break;
   case MLTagKind::Bitmap:
   case MLTagKind::BitmapBreak:
   {
      char name[MaxNameLength + 1];
      const S32 length = nameToUTF8(arg, tag.argLength, name);
      LayoutBitmap* bitmap = length < 0 ? nullptr : getBitmap(name, length);
      if (!bitmap)
         break;
      placePendingAtoms();
      const bool breakFirst = tag.kind == MLTagKind::BitmapBreak;
      emitBitmap(bitmap, tagStart + (breakFirst ? 9 : 8), breakFirst);
      break;
   }
   case MLTagKind::StylePush:
   {
      LayoutStyle* pushed = allocStyle(mCurStyle);
      pushed->previous = mCurStyle;
      mCurStyle = pushed;
      break;
   }
   case MLTagKind::StylePop:
      // The first style has no previous one, so a surplus pop changes nothing and mCurStyle is
      // never null during layout.
      if (mCurStyle->previous)
         mCurStyle = mCurStyle->previous;
      break;
   case MLTagKind::StyleBreak:
      placePendingAtoms();
      // Lines are added until the text is below the placed bitmaps. The loop ends because
      // emitNewLine moves down by at least one each time.
      while (mBlockers != mSentinel)
         emitNewLine(mScanPosition);
      break;
   case MLTagKind::JustifyLeft:
   case MLTagKind::JustifyRight:
   case MLTagKind::JustifyCenter:
      placePendingAtoms();
      mJustification = tag.kind == MLTagKind::JustifyLeft ? 0 : tag.kind == MLTagKind::JustifyRight ? 1 : 2;
      break;
   case MLTagKind::LinkOpen:
      // One record serves all atoms up to the closing tag. It stores the target as a range of the
      // text, not as a copy.
      mCurLink = allocLayout<LinkTarget>();
      mCurLink->textStart = S32(tagStart + tag.argStart);
      mCurLink->length = S32(tag.argLength);
      mCurLink->noUnderline = startsWithGameLink(arg, S32(tag.argLength));
      break;
   case MLTagKind::LinkClose:
      mCurLink = nullptr;
      break;
   case MLTagKind::LeftMarginPercent:
      // The product is formed in 64 bits so that it cannot overflow: 25 percent of a width of 300
      // gives 75.
      setLeftMargin(S64(tag.number) * mWidth / 100);
      break;
   case MLTagKind::LeftMargin:
      setLeftMargin(tag.number);
      break;
   case MLTagKind::RightMarginPercent:
      setRightMargin(S64(tag.number) * mWidth / 100);
      break;
   case MLTagKind::RightMargin:
      setRightMargin(tag.number);
      break;
   case MLTagKind::Clip:
      placePendingAtoms();
      // 0 stands for no clipping. With the pen at 40, a clip of 100 and a right margin of 120, the
      // end becomes 120 and not 140.
      mClipEnd = tag.number > 0 ? clampToS32(S64(mCurX) + tag.number) : 0;
      mClipEnd = std::min(mClipEnd, mRightMargin);
      break;
   case MLTagKind::ClipClose:
      placePendingAtoms();
      mClipEnd = 0;
      break;
   case MLTagKind::Div:
      mDivStyle = tag.number;
      break;
   case MLTagKind::TabStops:
      readTabStops(arg, tag.argLength);
      break;
   }
}

void MLTextLayout::setLeftMargin(S64 margin)
{
   placePendingAtoms();
   // A margin left of the control's edge would put text outside it.
   S32 value = S32(std::clamp<S64>(margin, 0, std::max(mWidth - 1, 0)));
   // A pen still at the old margin follows the new one in either direction: from 20 to 5 it goes
   // back to 5. A pen further along, say at 60, is only ever pushed to the right.
   if (mCurX == mLeftMargin)
      mCurX = value;
   mCurX = std::max(mCurX, value);
   mLeftMargin = value;
}

void MLTextLayout::setRightMargin(S64 margin)
{
   placePendingAtoms();
   // The margin may lie beyond the control's width, as the sentinel still ends the gaps there. One
   // at or left of the left margin makes emitTextRun drop its text.
   mRightMargin = clampToS32(margin);
   if (mClipEnd && mClipEnd > mRightMargin)
      mClipEnd = mRightMargin;
}

void MLTextLayout::readTabStops(const UTF16* list, U32 length)
{
   // One more than the commas: "100,200" gives two stops. The loop below runs to i == length so
   // that the last number, which no comma follows, is stored as well.
   U32 count = 1;
   for (U32 i = 0; i < length; ++i)
      if (list[i] == ',')
         ++count;
   // The whole list is kept, however many stops it has: a list larger than a block gets a
   // block of its own from the store.
   if (size_t(count) * sizeof(S32) > size_t(INT_MAX))
      return;
   S32* stops = static_cast<S32*>(mLayoutStore.alloc(S32(count * sizeof(S32))));
   U32 index = 0;
   U32 from = 0;
   for (U32 i = 0; i <= length; ++i)
      if (i == length || list[i] == ',')
      {
         stops[index++] = readMLNumber(list, from, i);
         from = i + 1;
      }
   mTabStops = stops;
   mTabStopCount = S32(count);
}

void MLTextLayout::addLineTag(S32 id)
{
   for (LineTagMark* mark = mTagList; mark; mark = mark->next)
      if (mark->id == id)
      {
         Con::warn("GuiMLTextCtrl - can't add duplicate line tags!");
         return;
      }
   LineTagMark* mark = allocLayout<LineTagMark>();
   mark->id = id;
   mark->y = mCurY;
   mark->next = mTagList;
   mTagList = mark;
}

void MLTextLayout::emitTextRun(U32 start, U32 length)
{
   if (mLeftMargin >= mRightMargin)
      return;
   LayoutAtom* atom = allocLayout<LayoutAtom>();
   atom->textStart = S32(start);
   atom->length = S32(length);
   atom->link = mCurLink;
   atom->style = mCurStyle;
   // From here on a style tag has to work on a copy. The atom's width stays unset until fitAtoms
   // knows how much of the run fits.
   mCurStyle->used = true;
   atom->baseline = S32(mCurStyle->font->font->getBaseline());
   atom->descent = S32(mCurStyle->font->font->getDescent());
   if (mPendingTail)
      mPendingTail->next = atom;
   else
      mPending = atom;
   mPendingTail = atom;
}

void MLTextLayout::placePendingAtoms()
{
   LayoutAtom* atoms = mPending;
   mPending = mPendingTail = nullptr;
   bool triedNewLine = false;
   while (atoms)
   {
      bool placedAny = false;
      // Blockers are kept in order from left to right, so the walk visits the gaps between them.
      // In a 300 wide control, a bitmap at 100 that is 50 wide leaves the gaps 0 to 100 and 150 to
      // 300.
      for (FlowBlocker* blocker = mBlockers; blocker && atoms; blocker = blocker->next)
      {
         const S32 right = clampToS32(S64(blocker->x) + blocker->width);
         if (mCurX >= right)
            continue;
         if (mCurX < blocker->x)
         {
            S32 end = std::min(blocker->x, mRightMargin);
            if (mClipEnd)
               end = std::min(end, mClipEnd);
            if (mCurX >= end)
               break;
            LayoutAtom* rest = fitAtoms(atoms, end - mCurX);
            // fitAtoms returns its own argument only when it placed nothing; a split run comes
            // back as a new atom, so the comparison shows progress.
            placedAny = placedAny || rest != atoms;
            atoms = rest;
            if (atoms)
               mCurX = right;
         }
         else
            mCurX = right;
      }
      if (!atoms)
         break;
      if (mBlockers == mSentinel && !placedAny)
      {
         // Nothing fits even on a line of its own (its first character is wider than the
         // room): one new line is tried, then the atoms are dropped.
         if (triedNewLine)
            break;
         triedNewLine = true;
      }
      // This puts the pen back at the left margin and ends any clip, so what is left over is tried
      // again with the room of a fresh line.
      emitNewLine(mScanPosition);
   }
}

LayoutAtom* MLTextLayout::fitAtoms(LayoutAtom* atoms, S32 width)
{
   LayoutAtom* placed = nullptr;
   LayoutAtom* placedTail = nullptr;
   S32 placedWidth = 0;
   bool overflowed = false;
   bool ended = false; // a clipped atom or an overflow ends what a clipped gap shows
   LayoutAtom* lastWhole = nullptr;
   LayoutAtom* rest = atoms;

   auto place = [&](LayoutAtom* atom) {
      // This overwrites the link to the following atom, so rest must have been advanced before
      // place is called.
      atom->next = nullptr;
      if (placedTail)
         placedTail->next = atom;
      else
         placed = atom;
      placedTail = atom;
      placedWidth += atom->width;
   };

   while (rest)
   {
      LayoutAtom* atom = rest;
      GFont* font = atom->style->font->font.operator->();
      const UTF16* text = mText + atom->textStart;
      const S32 room = width - placedWidth;
      if (!mClipEnd)
      {
         if (room <= 0)
            break;
         const U32 n = font->getBreakPos(text, U32(atom->length), U32(room), true);
         // A run that would break inside a word moves on whole when something already stands in
         // this gap. Only as the first atom of a gap may it be cut in mid-word, since otherwise a
         // very long word could not be placed.
         if (n == 0 || (S32(n) < atom->length && text[n - 1] != ' ' && placed))
            break;
         rest = atom->next;
         atom->width = S32(font->getStrNWidthPrecise(text, n));
         if (S32(n) < atom->length)
         {
            // The rest of the run goes on the next line as an atom of its own.
            LayoutAtom* tail = allocLayout<LayoutAtom>();
            *tail = *atom;
            // An atom at 10 with 12 units, of which 5 fit, becomes 10 with 5 and a tail at 15 with
            // 7. Style, link and font metrics come with the copy.
            tail->textStart = atom->textStart + S32(n);
            tail->length = atom->length - S32(n);
            tail->width = 0;
            tail->next = rest;
            atom->length = S32(n);
            place(atom);
            rest = tail;
            break;
         }
         place(atom);
         continue;
      }

      // A clipped gap takes every atom: what does not fit is hidden up to the clip's end.
      rest = atom->next;
      if (ended || room <= 0)
      {
         // Hidden atoms stay in the line with no length and no width, so they are used up and do
         // not wrap onto the next line.
         atom->length = 0;
         atom->width = 0;
         place(atom);
         continue;
      }
      U32 n = font->getBreakPos(text, U32(atom->length), U32(room), false);
      if (n == 0)
      {
         atom->length = 0;
         atom->width = 0;
         overflowed = ended = true;
      }
      else if (S32(n) == atom->length)
      {
         atom->width = S32(font->getStrNWidthPrecise(text, n));
         lastWhole = atom;
      }
      else
      {
         const S32 ellipsis = S32(font->getStrWidthPrecise(reinterpret_cast<const UTF8*>("...")));
         // Room for the dots is set aside before the text is cut: with a room of 50 and dots 9
         // wide, the text gets 41. The atom's width is still the full 50, which brings the pen to
         // the end of the gap.
         n = room > ellipsis ? font->getBreakPos(text, U32(atom->length), U32(room - ellipsis), false) : 0;
         if (n > 0)
         {
            atom->length = S32(n);
            atom->width = room;
            atom->clipped = true;
            lastWhole = nullptr;
         }
         else
         {
            atom->length = 0;
            atom->width = 0;
            overflowed = true;
         }
         ended = true;
      }
      place(atom);
   }

   // The atom that overflowed had no room for a character plus the dots, so the last whole atom
   // before it is shortened instead. Its width stays as it was, so nothing after it shifts.
   if (overflowed && lastWhole)
   {
      GFont* font = lastWhole->style->font->font.operator->();
      const S32 ellipsis = S32(font->getStrWidthPrecise(reinterpret_cast<const UTF8*>("...")));
      const S32 room = lastWhole->width - ellipsis;
      const U32 n = room > 0 ? font->getBreakPos(mText + lastWhole->textStart, U32(lastWhole->length), U32(room), false) : 0;
      if (n > 0)
      {
         lastWhole->length = S32(n);
         lastWhole->clipped = true;
      }
   }

   // The free rest of the gap goes in front of the text: 120 placed in 200 moves the pen by 80
   // when right-justified and by 40 when centred. This is done for each gap, not for the line as a
   // whole.
   if (placedWidth < width)
   {
      if (mJustification == 1)
         mCurX += width - placedWidth;
      else if (mJustification == 2)
         mCurX += (width - placedWidth) / 2;
   }
   for (LayoutAtom* atom = placed; atom;)
   {
      LayoutAtom* next = atom->next;
      // Only x is final here. y has to wait for emitNewLine, when the tallest baseline of the line
      // is known.
      atom->x = mCurX;
      mCurX = clampToS32(S64(mCurX) + atom->width);
      atom->next = nullptr;
      if (mLineAtomsTail)
         mLineAtomsTail->next = atom;
      else
         mLineAtoms = atom;
      mLineAtomsTail = atom;
      atom = next;
   }
   return rest;
}

void MLTextLayout::emitNewLine(U32 textStart)
{
   mClipEnd = 0;
   LayoutLine* line = allocLayout<LayoutLine>();
   line->y = mCurY;
   line->height = S32(mCurStyle->font->font->getHeight());
   line->divStyle = mDivStyle;
   line->textStart = S32(mLineStart);
   // The argument decides the range only for a line without atoms; otherwise the end of the last
   // atom replaces it below.
   line->length = S32(textStart) - S32(mLineStart);
   mLineStart = textStart;
   line->atoms = mLineAtoms;
   if (mLastLine)
      mLastLine->next = line;
   else
      mLines = line;
   mLastLine = line;

   mCurX = mLeftMargin;
   mNextTabStop = 0;

   if (mLineAtoms)
   {
      S32 baseline = 0;
      S32 descent = 0;
      for (LayoutAtom* atom = mLineAtoms; atom; atom = atom->next)
      {
         // Baseline and descent are maximised separately, so that mixed fonts share one baseline.
         // Baselines 12 and 20 with descents 3 and 5 give a height of 25, and the smaller font
         // starts 8 lower.
         baseline = std::max(baseline, atom->baseline);
         descent = std::max(descent, atom->descent);
      }
      const S32 end = mLineAtomsTail->textStart + mLineAtomsTail->length;
      line->length = end - line->textStart;
      // The next range starts where the last atom ended, so what was skipped belongs to the next
      // line: "ab\ncd" gives 0 to 2 and 2 to 5, the second one including the newline.
      mLineStart = U32(end);
      line->height = baseline + descent;
      for (LayoutAtom* atom = mLineAtoms; atom; atom = atom->next)
         atom->y = mCurY + baseline - atom->baseline;
   }
   // Every new line moves down the page, so blockers always expire and no placing loop can
   // stand still on a font that states no height.
   mCurY = clampToS32(S64(mCurY) + std::max(line->height, 1));
   mLineAtoms = mLineAtomsTail = nullptr;

   // Bitmaps whose bottom the text has passed stop blocking. The sentinel stays whatever the
   // depth: it carries the control's right edge, which never expires.
   for (FlowBlocker** link = &mBlockers; *link;)
   {
      // Walking by the address of the link lets the first blocker be removed like any other. A
      // bitmap at y 10 with height 40 blocks until mCurY reaches 50.
      FlowBlocker* blocker = *link;
      // At the bottom of the coordinate range everything has been passed.
      if (blocker != mSentinel && (S64(blocker->y) + blocker->height <= mCurY || mCurY == INT_MAX))
         *link = blocker->next;
      else
         link = &blocker->next;
   }
   mMaxY = std::max(mMaxY, mCurY);
}

void MLTextLayout::emitBitmap(LayoutBitmap* bitmap, U32 textStart, bool breakFirst)
{
   if (mLeftMargin >= mRightMargin)
      return;
   const S32 width = S32(bitmap->texture.getBitmapWidth());
   const S32 height = S32(bitmap->texture.getBitmapHeight());
   const S32 rightLimit = std::min(mRightMargin, mWidth);
   // This test is what lets the search below end: once the other blockers have expired, a new line
   // is sure to have a gap this wide.
   if (width > rightLimit - mLeftMargin)
      return;
   PlacedBitmap* placed = allocLayout<PlacedBitmap>();
   placed->bitmap = bitmap;
   placed->blocker.width = width;
   placed->blocker.height = height;
   placed->next = mBitmaps;
   mBitmaps = placed;

   if (breakFirst)
      while (mBlockers != mSentinel)
         emitNewLine(textStart);

   for (;;)
   {
      // The search uses its own x and leaves the pen alone. Text after the bitmap goes on from
      // mCurX and flows around it as around any blocker.
      S32 x = mCurX;
      for (FlowBlocker** link = &mBlockers; *link; link = &(*link)->next)
      {
         FlowBlocker* blocker = *link;
         if (blocker->x > x)
         {
            const S32 end = std::min(blocker->x, mRightMargin);
            if (S64(end) - x >= width)
            {
               // In a gap from 0 to 300, a bitmap 100 wide goes to 100 when centred and to 200
               // when right-justified.
               if (mJustification == 2)
                  x += (end - x - width) / 2;
               else if (mJustification == 1)
                  x = end - width;
               placed->blocker.x = x;
               placed->blocker.y = mCurY;
               // Linking it in front of the blocker that ends the gap keeps the list in order from
               // left to right, which placePendingAtoms relies on.
               placed->blocker.next = blocker;
               *link = &placed->blocker;
               mMaxY = std::max(mMaxY, clampToS32(S64(mCurY) + height));
               return;
            }
         }
         x = std::max(x, clampToS32(S64(blocker->x) + blocker->width));
      }
      // No gap on this line is wide enough, so the search starts again further down, where some
      // blockers may have expired.
      emitNewLine(textStart);
   }
}
