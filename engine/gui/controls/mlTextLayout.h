#pragma once
// The layout of mark-up text: turns a UTF-16 text with tags into lines of positioned atoms (runs
// of characters in one style), placed bitmaps that the text flows around, links and line tags.
//
// Records live in two chunk stores: the layout store, dropped at the start of every reflow, and
// the resource store of fonts and bitmaps, which survive reflows and go only when the owner
// sleeps. The text often comes from outside the game (chat, server messages), so the reflow is a
// parser of hostile input: every record it makes is bounded by the text's length, every loop
// moves down the page, and fonts and bitmaps that cannot be had are simply not used.

#include "core/color.h"
#include "core/dataChunker.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "gui/controls/mlTextMarkup.h"
#include "math/mPoint2.h"

#include <string>
#include <vector>

class GFont;

/// A link's place in the text.
struct LinkTarget
{
   bool pressed = false;     ///< the mouse went down on the link and is still over it
   S32 textStart = 0;        ///< the characters after "a:"
   S32 length = 0;
   bool noUnderline = false; ///< the target begins with "gamelink", in any case
};

/// A font the text used (resource store).
struct LayoutFont
{
   char* faceName = nullptr; ///< heap copy, freed with the record
   S32 nameLength = 0;
   S32 size = 0;
   Resource<GFont> font;
   LayoutFont* next = nullptr;
};

/// A bitmap the text used (resource store).
struct LayoutBitmap
{
   char* name = nullptr; ///< its own copy, in the resource store
   S32 nameLength = 0;
   TextureHandle texture;
   LayoutBitmap* next = nullptr;
};

/// Colours, shadow and font of a stretch of text. Once an atom refers to a style it is never
/// changed again: a tag that changes it changes a copy.
struct LayoutStyle
{
   ColorI color;
   ColorI shadowColor;
   ColorI linkColor;
   ColorI linkColorHL;
   Point2I shadowOffset; ///< (0, 0): no shadow
   LayoutFont* font = nullptr;
   bool used = false;
   LayoutStyle* previous = nullptr; ///< the style "spop>" returns to
};

/// A run of characters in one style on one line.
struct LayoutAtom
{
   S32 textStart = 0;
   S32 length = 0;
   S32 x = 0;
   S32 y = 0; ///< top of the atom
   S32 width = 0;
   S32 baseline = 0;
   S32 descent = 0;
   LayoutStyle* style = nullptr;
   bool clipped = false; ///< cut at a clip end; drawn followed by "..."
   LinkTarget* link = nullptr;
   LayoutAtom* next = nullptr;
};

struct LayoutLine
{
   S32 y = 0;
   S32 height = 0;
   S32 divStyle = 0;
   S32 textStart = 0;
   S32 length = 0;
   LayoutAtom* atoms = nullptr;
   LayoutLine* next = nullptr;
};

/// A rectangle text does not flow into.
struct FlowBlocker
{
   S32 x = 0;
   S32 y = 0;
   S32 width = 0;
   S32 height = 0;
   FlowBlocker* next = nullptr;
};

struct PlacedBitmap
{
   FlowBlocker blocker; ///< the bitmap's place and size
   LayoutBitmap* bitmap = nullptr;
   PlacedBitmap* next = nullptr;
};

struct LineTagMark
{
   S32 id = 0;
   S32 y = 0;
   LineTagMark* next = nullptr;
};

/// What a reflow starts from: the owner's width and its profile's font and colours.
struct MLTextStart
{
   S32 width = 0;
   const char* fontFace = nullptr;
   S32 fontSize = 0;
   ColorI fontColor;
   ColorI linkColor;
   ColorI linkColorHL;
   const char* fontCacheDirectory = nullptr;
};

class MLTextLayout
{
public:
   enum : S32
   {
      BlockSize = DataChunker::ChunkSize,
      /// Bitmap and face names are at most this long; longer ones are consumed with no effect.
      MaxNameLength = 255,
      /// Distinct fonts one text may make. Each is a rasteriser with glyph sheets and a 64K
      /// remap table, and mark-up from outside could otherwise name thousands of faces.
      MaxFonts = 64,
      /// The sentinel blocker's height: only its x matters, it never expires.
      SentinelHeight = 0x7FFFFF,
   };

   MLTextLayout();
   ~MLTextLayout();
   MLTextLayout(const MLTextLayout&) = delete;
   MLTextLayout& operator=(const MLTextLayout&) = delete;

   /// Lays the text out; false, with no lines, when the starting font cannot be had. The text
   /// must stay unchanged while the layout is used.
   bool reflow(const UTF16* text, const MLTextStart& start);
   /// Lays out a text that is the last one laid out with more after it, from the same start:
   /// the lines up to the last line break ("\n") of the old text stay as they are and only what
   /// follows is laid out again, so a log that grows a line at a time costs per line, not per
   /// log. The caller vouches that the old text is a prefix of this one; any other change of the
   /// start, or a layout with nothing to keep, makes it a whole reflow, with the same answers.
   bool reflowAppended(const UTF16* text, const MLTextStart& start);
   /// Drops the layout (lines, atoms, styles, blockers, tags, tab stops).
   void freeLineBuffers();
   /// Drops the layout and releases every cached font and bitmap.
   void freeResources();

   LayoutFont* getFont(const char* faceName, S32 nameLength, S32 size);
   LayoutBitmap* getBitmap(const char* name, S32 nameLength);
   /// A copy of the style (stack link included) with the used flag clear; from null an empty
   /// style with no font.
   LayoutStyle* allocStyle(const LayoutStyle* style);

   // ---- the result ----------------------------------------------------------------------------
   const LayoutLine* getLines() const { return mLines; }
   const PlacedBitmap* getBitmaps() const { return mBitmaps; }
   const LineTagMark* getLineTags() const { return mTagList; }
   const FlowBlocker* getBlockers() const { return mBlockers; }
   S32 getLargestY() const { return mMaxY; }
   S32 getTabStopCount() const { return mTabStopCount; }
   const S32* getTabStops() const { return mTabStops; }
   const LayoutFont* getFonts() const { return mFontList; }
   const LayoutBitmap* getBitmapCache() const { return mBitmapList; }
   /// Finds the link records of pressed links (the display half lights them up).
   LinkTarget* findLink(const LayoutAtom* atom) const { return atom ? atom->link : nullptr; }

private:
   /// Everything the scan needs to go on from a line break as if it had never stopped. At a
   /// line break no atoms are pending and none wait on the line, so these and the blockers'
   /// links are the whole state; records made after it are abandoned when the scan goes back.
   struct ResumePoint
   {
      bool valid = false;
      U32 scanPosition = 0;
      S32 curX = 0, curY = 0, leftMargin = 0, rightMargin = 0, justification = 0;
      S32 tabStopCount = 0, nextTabStop = 0, maxY = 0;
      U32 lineStart = 0;
      LayoutStyle* curStyle = nullptr;
      LinkTarget* curLink = nullptr;
      S32* tabStops = nullptr;
      LayoutLine* lastLine = nullptr;
      PlacedBitmap* bitmaps = nullptr;
      LineTagMark* tagList = nullptr;
      std::vector<FlowBlocker*> blockers; ///< the blocker list in order (links are restored)
   };

   /// Starts a whole layout; false when the starting font cannot be had.
   bool beginLayout(const UTF16* text, const MLTextStart& start);
   /// Scans from mScanPosition to the end of the text and closes the last line.
   void layOutRest();
   void saveResumePoint();
   void restoreResumePoint();
   bool sameStart(const MLTextStart& start) const;
   void rememberStart(const MLTextStart& start);

   void releaseFonts();
   void applyTag(const MLTag& tag, U32 tagStart);
   void addLineTag(S32 id);
   void emitTextRun(U32 start, U32 length);
   void emitBitmap(LayoutBitmap* bitmap, U32 textStart, bool breakFirst);
   void placePendingAtoms();
   LayoutAtom* fitAtoms(LayoutAtom* atoms, S32 width);
   void emitNewLine(U32 textStart);
   /// The current style, copied first when an atom already uses it.
   LayoutStyle* writableStyle();
   void setLeftMargin(S64 margin);
   void setRightMargin(S64 margin);
   void readTabStops(const UTF16* list, U32 length);
   /// The name's UTF-8 form into out (MaxNameLength bytes and a terminator); -1 when too long.
   static S32 nameToUTF8(const UTF16* name, U32 length, char* out);

   template <typename T>
   T* allocLayout()
   {
      return new (mLayoutStore.alloc(S32(sizeof(T)))) T();
   }

   DataChunker mLayoutStore{BlockSize};
   DataChunker mResourceStore{BlockSize};

   // Results.
   LayoutLine* mLines = nullptr;
   LayoutLine* mLastLine = nullptr;
   PlacedBitmap* mBitmaps = nullptr;
   LineTagMark* mTagList = nullptr;
   LayoutFont* mFontList = nullptr;
   S32 mFontCount = 0;
   LayoutBitmap* mBitmapList = nullptr;

   // Reflow state.
   const UTF16* mText = nullptr;
   const char* mFontCacheDirectory = nullptr;
   U32 mScanPosition = 0;
   S32 mWidth = 0;
   S32 mCurX = 0;
   S32 mCurY = 0;
   S32 mLeftMargin = 0;
   S32 mRightMargin = 0;
   S32 mClipEnd = 0;
   S32 mJustification = 0; ///< 0 left, 1 right, 2 center
   S32 mDivStyle = 0;
   LayoutStyle* mCurStyle = nullptr;
   LinkTarget* mCurLink = nullptr;
   S32* mTabStops = nullptr;
   S32 mTabStopCount = 0;
   S32 mNextTabStop = 0;
   LayoutAtom* mPending = nullptr;
   LayoutAtom* mPendingTail = nullptr;
   LayoutAtom* mLineAtoms = nullptr;
   LayoutAtom* mLineAtomsTail = nullptr;
   U32 mLineStart = 0;
   FlowBlocker* mBlockers = nullptr;
   FlowBlocker* mSentinel = nullptr;
   S32 mMaxY = 0;

   // Appending.
   ResumePoint mResume;
   U32 mTextLength = 0; ///< units the last layout scanned
   /// Units laid out a second time since the last whole reflow: their abandoned records stay
   /// in the layout store, so once they outgrow the text a whole reflow clears them.
   U64 mRelaidUnits = 0;
   struct
   {
      S32 width = 0;
      std::string fontFace;
      S32 fontSize = 0;
      ColorI fontColor, linkColor, linkColorHL;
      std::string fontCacheDirectory;
      bool known = false;
   } mLastStart;
};
