/*
 * Draws a closed drop-down control and, when it is activated, builds a list inside a scroll
 * control inside a canvas-sized background, which it pushes onto the canvas as a dialog. The
 * menu's entries are copied into the list; the list and the background hold a pointer back to the
 * menu and end in closePopUp. That method reads the chosen row from the list, detaches and
 * discards the companions, and only then raises the script callbacks. mInAction tells whether the
 * list is open and guards both opening and closing. Callbacks may delete the menu or change its
 * entries, hence the watched pointers and copied entries around them.
 */
#include "gui/controls/guiPopUpMenuBase.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiPainters.h"
#include "math/mathTypes.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simDeleteEvent.h"
#include "platform/keyCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
/// The first tab-separated column and the second; false when the text has fewer than two.
bool splitColumns(const char* text, std::string& first, std::string& second)
{
   // Only the first two columns come out: "a\tb\tc" gives "a" and "b". Without a tab both outputs
   // keep their old content, so the caller has to draw the whole text instead.
   const char* tab = std::strchr(text, '\t');
   if (!tab)
      return false;
   first.assign(text, size_t(tab - text));
   const char* rest = tab + 1;
   const char* next = std::strchr(rest, '\t');
   second.assign(rest, next ? size_t(next - rest) : std::strlen(rest));
   return true;
}

S32 textWidth(GFont* font, const char* text)
{
   // A missing font measures 0, so the layout arithmetic can run without one.
   return font ? S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text))) : 0;
}

/// A colour box: 15 x 10 filled, framed in opaque black.
void drawColorBox(const Point2I& at, const ColorI& color)
{
   const RectI box(at, Point2I(15, 10));
   dglFillRect(box, color);
   dglDrawRect(box, ColorI(0, 0, 0, 255));
}

/// Up to three blank-separated integers (missing parts 0, alpha 255), at most 63 characters read.
ColorI parseSchemeColor(const char* text)
{
   char buffer[64];
   copyTextCut(buffer, text, 63);
   S32 parts[3] = {0, 0, 0};
   // The scan stops at the first part that is not a number and leaves the rest at 0; the clamp
   // then bounds each part, so "300 -5" becomes (255, 0, 0).
   std::sscanf(buffer, "%d %d %d", &parts[0], &parts[1], &parts[2]);
   return ColorI(U8(std::clamp(parts[0], 0, 255)), U8(std::clamp(parts[1], 0, 255)),
                 U8(std::clamp(parts[2], 0, 255)), 255);
}
} // namespace

// ---- the background -----------------------------------------------------------------------------

void GuiPopUpBackgroundCtrl::onMouseDown(const GuiEvent& event)
{
   // The cancel flag goes first, so that onCellSelected stays silent from here on. closePopUp
   // still reads the list's selected row: a row that is selected at this moment is reported
   // through onSelect, and onCancel comes only when there is none.
   if (!mPopUp)
      return;
   mPopUp->setBackgroundCancel(true);
   mPopUp->closePopUp();
}

// ---- the open list ------------------------------------------------------------------------------

void GuiPopupTextListCtrl::onMouseDown(const GuiEvent& event)
{
   // Plain menus choose on the release; the category variant selects on the press as any grid.
   if (mPopUp && mPopUp->hasCategories())
      Parent::onMouseDown(event);
}

void GuiPopupTextListCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mPopUp)
      return;
   const Point2I cell = cellAt(event.mousePoint);
   if (mPopUp->hasCategories() && isRowInList(cell.y) && mList[size_t(cell.y)].id == -1)
      return; // a category heads a group and is not chosen by a click
   // The grid's own press handling does the selecting, run here on the release. It can reach
   // script through onCellSelected, which may close the menu and detach this list, so mPopUp is
   // tested again.
   Parent::onMouseDown(event);
   if (mPopUp)
      mPopUp->closePopUp();
}

void GuiPopupTextListCtrl::onMouseMove(const GuiEvent& event)
{
   if (mPopUp && mPopUp->hasCategories() && mPopUp->isMethod("onHotTrackItem"))
   {
      const Point2I cell = cellAt(event.mousePoint);
      // The id is -1 when the cursor is outside the grid or past the last row, which is also what
      // a category row reports.
      const S32 id = isInsideGrid(cell) && isRowInList(cell.y) ? mList[size_t(cell.y)].id : -1;
      char text[16];
      std::snprintf(text, sizeof(text), "%d", id);
      WatchedObjectPtr<GuiPopupTextListCtrl> watched(this);
      Con::executeArgs(mPopUp, 2, "onHotTrackItem", text);
      if (!watched)
         return;
   }
   Parent::onMouseMove(event);
}

bool GuiPopupTextListCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return false;
   if (event.modifier == 0 && mPopUp)
   {
      if (event.keyCode == KeyCode::KeyReturn)
      {
         // The selection stays as it is; closePopUp takes the selected row as the choice.
         mPopUp->closePopUp();
         return true;
      }
      if (event.keyCode == KeyCode::KeyEscape)
      {
         // closePopUp reads the choice from the selected cell and treats row -1 as a cancel, so
         // the selection is cleared before closing.
         selectCell(Point2I(-1, -1));
         mPopUp->closePopUp();
         return true;
      }
   }
   return Parent::onKeyDown(event);
}

void GuiPopupTextListCtrl::onCellSelected(Point2I cell)
{
   // Raises the list's own onSelect, with column and row, and the list's own command. The menu's
   // onSelect, with id and text, comes from closePopUp instead.
   if (!mPopUp || mPopUp->getBackgroundCancel())
      return;
   if (isMethod("onSelect"))
   {
      char column[16], row[16];
      std::snprintf(column, sizeof(column), "%d", cell.x);
      std::snprintf(row, sizeof(row), "%d", cell.y);
      WatchedObjectPtr<GuiPopupTextListCtrl> watched(this);
      Con::executeArgs(this, 3, "onSelect", column, row);
      if (!watched)
         return;
   }
   if (mConsoleCommand && mConsoleCommand[0])
      Con::evaluate(mConsoleCommand, false);
}

void GuiPopupTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   if (!isRowInList(cell.y) || !mProfile || !mPopUp)
      return;
   const Entry& row = mList[size_t(cell.y)];
   const bool category = mPopUp->hasCategories() && row.id == -1;
   const RectI cellRect(offset, mCellSize);
   if (mouseOver && !category)
      dglFillRect(cellRect, ColorI(0, 0, 0, 255));
   else if (selected)
      dglFillRect(cellRect, ColorI(128, 128, 128, 255));

   S32 x = offset.x + mProfile->mTextOffset.x;
   ColorI box;
   if (mPopUp->colorBoxOf(row.id, box))
   {
      // The text moves right by the box's 15 pixels and one more text offset: with an offset of 4
      // the box starts at 4 and the text at 23.
      drawColorBox(Point2I(x, offset.y + 2), box);
      x += mProfile->mTextOffset.x + 15;
   }
   // Painted after the hover fill, the selection fill and the colour box, so it covers them, but
   // before the text, which has to stay on top.
   if (category)
      dglFillRect(cellRect, mProfile->mFillColorHL);
   if (!mFont)
      return;
   dglSetBitmapTint(mPopUp->rowColor(row.id, selected, mouseOver).toColorF());
   std::string first, second;
   if (!splitColumns(row.text.c_str(), first, second))
   {
      // Entries are set in by 8 pixels under their headings, but only if the list has a heading at
      // all; rows with two columns are not set in.
      if (mPopUp->hasCategories() && !category && mPopUp->listHasCategoryRow())
         x += 8;
      dglDrawText(mFont, Point2I(x, offset.y), reinterpret_cast<const UTF8*>(row.text.c_str()));
      return;
   }
   dglDrawText(mFont, Point2I(x, offset.y), reinterpret_cast<const UTF8*>(first.c_str()));
   // The second column ends one text offset before the cell's right edge: in a cell 200 wide at x
   // 0, with an offset of 4 and a text 30 wide, it starts at 166.
   const S32 right = offset.x + mCellSize.x - mProfile->mTextOffset.x - textWidth(mFont, second.c_str());
   dglDrawText(mFont, Point2I(right, offset.y), reinterpret_cast<const UTF8*>(second.c_str()));
}

// ---- the drop-down ------------------------------------------------------------------------------

GuiPopUpMenuBase::GuiPopUpMenuBase(bool categories) : mCategories(categories)
{
   mActive = true;
}

GuiPopUpMenuBase::~GuiPopUpMenuBase() = default;

void GuiPopUpMenuBase::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("maxPopupHeight", TypeS32, Offset(mMaxPopupHeight, GuiPopUpMenuBase));
   addField("sbUsesNAColor", TypeBool, Offset(mScrollBarUsesNAColor, GuiPopUpMenuBase));
   addField("reverseTextList", TypeBool, Offset(mReverseTextList, GuiPopUpMenuBase));
   addField("bitmap", TypeFilename, Offset(mBitmapName, GuiPopUpMenuBase));
   addField("bitmapBounds", TypePoint2I, Offset(mBitmapBounds, GuiPopUpMenuBase));
}

bool GuiPopUpMenuBase::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Registration starts without a selection, whatever was set on the object before.
   mSelIndex = -1;
   mReplaceText = true;
   return true;
}

void GuiPopUpMenuBase::onRemove()
{
   // A menu deleted while asleep with its list open (the list lives on the canvas) still takes it
   // down, so no companion keeps a pointer to a deleted menu.
   closePopUp();
   Parent::onRemove();
}

bool GuiPopUpMenuBase::onWake()
{
   if (!Parent::onWake())
      return false;
   // setBitmap only stores the name while the control is asleep, so the textures are loaded by
   // calling it again here.
   setBitmap(mBitmapName);
   if (mProfile)
   {
      mProfile->createBitmapArray();
      // The list and its scroll control use the child profile, so its bitmap array is needed too;
      // the test avoids building the same one twice.
      if (GuiControlProfile* children = childProfile(); children && children != mProfile)
         children->createBitmapArray();
   }
   return true;
}

void GuiPopUpMenuBase::onSleep()
{
   mTextureNormal = TextureHandle();
   mTextureDepressed = TextureHandle();
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   closePopUp();
}

void GuiPopUpMenuBase::setBitmap(const char* name)
{
   mBitmapName = StringTable->insert(name ? name : "");
   if (!mAwake)
      return;
   // The name is a stem: "_n" gives the normal picture and "_d" the pressed one, which falls back
   // to the normal one if it did not load. A path that would not fit the buffer is not loaded,
   // rather than loaded cut short.
   if (mBitmapName[0])
   {
      char path[1024];
      if (std::snprintf(path, sizeof(path), "%s_n", mBitmapName) < S32(sizeof(path)))
         mTextureNormal = TextureHandle(path, PlainTexture, true);
      if (std::snprintf(path, sizeof(path), "%s_d", mBitmapName) < S32(sizeof(path)))
         mTextureDepressed = TextureHandle(path, PlainTexture, true);
      if (!mTextureDepressed)
         mTextureDepressed = mTextureNormal;
   }
   else
   {
      mTextureNormal = TextureHandle();
      mTextureDepressed = TextureHandle();
   }
   setDirty();
}

GuiControlProfile* GuiPopUpMenuBase::childProfile() const
{
   return mProfile ? dynamic_cast<GuiControlProfile*>(mProfile->mProfileForChildren.get()) : nullptr;
}

bool GuiPopUpMenuBase::hasBitmapBorder() const
{
   // The child profile is required as well because onRender hands it to renderBitmapArrayBar.
   // Without this border the control draws plain fills, lines and its own arrow.
   return mProfile && childProfile() && !mProfile->getBitmapArrayRects().empty();
}

// ---- entries ------------------------------------------------------------------------------------

void GuiPopUpMenuBase::addEntry(const char* text, S32 id, U32 scheme)
{
   if (!text)
      return;
   Entry entry;
   copyTextCut(entry.text, text, MaxEntryBytes);
   entry.id = id;
   entry.scheme = U16(scheme);
   // The character after the first '~' is the hot key. The '~' itself stays in the text, and one
   // at the very end sets nothing.
   if (const char* tilde = std::strchr(entry.text, '~'); tilde && tilde[1])
      entry.hotKey = U16(U8(tilde[1]));
   if (char* bar = std::strchr(entry.text, '|'))
   {
      // name|red|green|blue; missing parts are 0.
      *bar = 0;
      // "Red|255|0|0" is stored as the text "Red" with a box of (255, 0, 0), and "Sky|80" gives
      // (80, 0, 0). Each part is clamped to 0..255 before it is narrowed to a byte.
      S32 parts[3] = {0, 0, 0};
      const char* piece = bar + 1;
      for (S32 i = 0; i < 3 && piece; ++i)
      {
         parts[i] = Str::toInt(piece);
         piece = std::strchr(piece, '|');
         if (piece)
            ++piece;
      }
      entry.usesColorBox = true;
      entry.colorBox = ColorI(U8(std::clamp(parts[0], 0, 255)), U8(std::clamp(parts[1], 0, 255)),
                              U8(std::clamp(parts[2], 0, 255)), 255);
   }
   mEntries.push_back(entry);
   // The open list holds its own copy of the entries, so an entry added meanwhile has to be passed
   // on to it.
   if (mInAction && mTl)
   {
      mTl->addEntry(entry.id, entry.text);
      repositionPopup();
   }
}

void GuiPopUpMenuBase::addScheme(U32 id, const ColorI& fontColor, const ColorI& fontColorHL, const ColorI& fontColorSEL)
{
   // Scheme 0 on an entry means "no scheme" in rowColor, so no scheme may be registered under it.
   if (id == 0)
      return;
   Scheme scheme;
   scheme.id = id;
   scheme.fontColor = fontColor;
   scheme.fontColorHL = fontColorHL;
   scheme.fontColorSEL = fontColorSEL;
   mSchemes.push_back(scheme);
}

void GuiPopUpMenuBase::clear()
{
   mEntries.clear();
   setText("");
   mSelIndex = -1;
   mRevNum = 0;
}

void GuiPopUpMenuBase::sort()
{
   // Case is ignored, and the stable sort leaves entries with equal names in the order they had.
   std::stable_sort(mEntries.begin(), mEntries.end(),
                    [](const Entry& a, const Entry& b) { return Str::compareNoCase(a.text, b.text) < 0; });
}

void GuiPopUpMenuBase::sortID()
{
   std::stable_sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

bool GuiPopUpMenuBase::listHasCategoryRow() const
{
   for (const Entry& entry : mEntries)
      if (entry.id == -1)
         return true;
   return false;
}

// ---- selection ----------------------------------------------------------------------------------

void GuiPopUpMenuBase::setSelected(S32 id, bool notify)
{
   // The first entry with the id wins when ids repeat. A match raises onSelect only and leaves the
   // console command alone.
   for (S32 i = 0; i < size(); ++i)
   {
      if (mEntries[i].id != id)
         continue;
      mSelIndex = i;
      if (mReplaceText)
         setText(mEntries[i].text);
      if (notify && isMethod("onSelect"))
      {
         char idText[16];
         std::snprintf(idText, sizeof(idText), "%d", id);
         const std::string text = mEntries[i].text; // the callback may change the entries
         Con::executeArgs(this, 3, "onSelect", idText, text.c_str());
      }
      return;
   }
   // No entry has this id, so the selection is cleared. With notify set, onCancel is raised and
   // then the console command runs, except for id -1, which clears without running the command.
   if (mReplaceText)
      setText("");
   mSelIndex = -1;
   WatchedObjectPtr<GuiPopUpMenuBase> watched(this);
   if (notify && (mCategories || isMethod("onCancel")))
      Con::executeArgs(this, 1, "onCancel");
   if (watched && id != -1 && notify && mConsoleCommand && mConsoleCommand[0])
      Con::evaluate(mConsoleCommand, false);
}

void GuiPopUpMenuBase::setFirstSelected()
{
   // An empty menu is treated as a cancel: text cleared, onCancel raised, console command run.
   // With entries, only onSelect is raised.
   if (mEntries.empty())
   {
      if (mReplaceText)
         setText("");
      mSelIndex = -1;
      WatchedObjectPtr<GuiPopUpMenuBase> watched(this);
      if (isMethod("onCancel"))
         Con::executeArgs(this, 1, "onCancel");
      if (watched && mConsoleCommand && mConsoleCommand[0])
         Con::evaluate(mConsoleCommand, false);
      return;
   }
   mSelIndex = 0;
   if (mReplaceText)
      setText(mEntries[0].text);
   if (isMethod("onSelect"))
   {
      char idText[16];
      std::snprintf(idText, sizeof(idText), "%d", mEntries[0].id);
      const std::string text = mEntries[0].text;
      Con::executeArgs(this, 3, "onSelect", idText, text.c_str());
   }
}

void GuiPopUpMenuBase::setNoneSelected()
{
   if (mReplaceText)
      setText("");
   mSelIndex = -1;
}

S32 GuiPopUpMenuBase::getSelected() const
{
   // Without a valid selection the result is 0, the same as for a selected entry whose id is 0.
   return mSelIndex >= 0 && mSelIndex < size() ? mEntries[mSelIndex].id : 0;
}

const char* GuiPopUpMenuBase::getTextById(S32 id) const
{
   // The pointer leads into the entry itself, so it holds only until the entries change. An
   // unknown id gives an empty text, not null.
   for (const Entry& entry : mEntries)
      if (entry.id == id)
         return entry.text;
   return "";
}

S32 GuiPopUpMenuBase::findText(const char* text) const
{
   // The match is exact, case included, against the stored text, which has lost any colour part
   // from '|' on. A result of -1 means not found, but is also the id of category rows.
   if (!text)
      return -1;
   for (const Entry& entry : mEntries)
      if (std::strcmp(entry.text, text) == 0)
         return entry.id;
   return -1;
}

void GuiPopUpMenuBase::setEnumContent(const char* className, const char* fieldName)
{
   AbstractClassRep* rep = nullptr;
   // Class and field names are compared without regard to case. Each failed lookup warns and
   // leaves the entries as they were.
   for (AbstractClassRep* r = AbstractClassRep::getClassList(); r; r = r->getNextClass())
      if (Str::compareNoCase(r->getClassName(), className) == 0)
      {
         rep = r;
         break;
      }
   if (!rep)
   {
      Con::warn("failed to locate class rep for '%s'", className);
      return;
   }
   const AbstractClassRep::Field* field = nullptr;
   for (const AbstractClassRep::Field& f : rep->getFieldList())
      if (f.fieldName && Str::compareNoCase(f.fieldName, fieldName) == 0)
      {
         field = &f;
         break;
      }
   if (!field)
   {
      Con::warn("failed to locate field '%s' for class '%s'", fieldName, className);
      return;
   }
   if (field->type != TypeEnum || !field->enumTable)
   {
      Con::warn("field '%s' is not an enumeration for class '%s'", fieldName, className);
      return;
   }
   // The values are appended to the existing entries, with the enumeration's label as text and its
   // value as id.
   for (S32 i = 0; i < field->enumTable->count; ++i)
      addEntry(field->enumTable->entries[i].label, field->enumTable->entries[i].value, 0);
}

ColorI GuiPopUpMenuBase::rowColor(S32 id, bool selected, bool mouseOver) const
{
   for (const Entry& entry : mEntries)
   {
      if (entry.id != id)
         continue;
      if (entry.scheme != 0)
         for (const Scheme& scheme : mSchemes)
            if (scheme.id == entry.scheme)
               return selected ? scheme.fontColorSEL : mouseOver ? scheme.fontColorHL : scheme.fontColor;
      // Only the first entry with the id counts. If it has no scheme, or one that was not
      // registered, the profile's colours below decide.
      break;
   }
   if (!mProfile)
      return ColorI(0, 0, 0, 255);
   if (mCategories && id == -1)
      return mProfile->mFontColors[GuiControlProfile::FontColorHL];
   // Selection is tested before hover, as in the scheme colours above, so a row that is both gets
   // the selected colour.
   if (selected)
      return mProfile->mFontColors[GuiControlProfile::FontColorSEL];
   if (mouseOver)
      return mProfile->mFontColors[GuiControlProfile::FontColorHL];
   return mProfile->mFontColors[GuiControlProfile::FontColorNA];
}

bool GuiPopUpMenuBase::colorBoxOf(S32 id, ColorI& box) const
{
   for (const Entry& entry : mEntries)
      if (entry.id == id)
      {
         if (!entry.usesColorBox)
            return false;
         box = entry.colorBox;
         return true;
      }
   return false;
}

// ---- opening and closing ------------------------------------------------------------------------

bool GuiPopUpMenuBase::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return false;
   if (event.keyCode == KeyCode::KeyReturn && event.modifier == 0)
   {
      onAction();
      return true;
   }
   return Parent::onKeyDown(event);
}

void GuiPopUpMenuBase::onAction()
{
   // A second opening would leave the first list on the canvas with nobody to close it.
   if (mInAction || !mAwake || !mProfile || !getRootCanvas())
      return;
   createPopUp();
}

void GuiPopUpMenuBase::createPopUp()
{
   GuiCanvas* canvas = getRootCanvas();
   // Without a child profile the companions share the menu's own.
   GuiControlProfile* listProfile = childProfile() ? childProfile() : mProfile;

   mTl = new GuiPopupTextListCtrl(this);
   mSc = new GuiScrollCtrl;
   mSc->setFieldValue(StringTable->insert("hScrollBar"), "alwaysOff");
   mSc->setFieldValue(StringTable->insert("vScrollBar"), "dynamic");
   mBackground = new GuiPopUpBackgroundCtrl(this);
   mTl->changeProfile(listProfile);
   mSc->changeProfile(listProfile);
   mBackground->changeProfile(mProfile);
   mBackground->resize(Point2I(0, 0), canvas->getExtent());

   // Width: the widest entry, when it does not fit the control.
   GFont* font = mFont;
   S32 textWidthMax = 0;
   for (const Entry& entry : mEntries)
      textWidthMax = std::max(textWidthMax, textWidth(font, entry.text));
   // If the widest entry does not fit beside the scroll bar, borders and margins, the list grows
   // beyond the control. With a control 100 wide, text offset 4, margin 0, bar 16 and border 1, 78
   // pixels are available; an entry 120 wide makes the list 4 + 18 + 120 + 2 = 144 wide.
   const S32 scrollBorder = listProfile ? listProfile->mBorderThickness : 1;
   const Point2I margin = mSc->getChildMargin();
   const S32 barAndBorder = mSc->getBarThickness() + 2 * scrollBorder;
   const S32 available = mExtent.x - mProfile->mTextOffset.x - 2 * margin.x - barAndBorder;
   S32 width = mExtent.x;
   if (textWidthMax > available)
   {
      width = mProfile->mTextOffset.x + 2 * margin.x + barAndBorder + textWidthMax;
      if (margin.x == 0)
         width += 2;
   }

   const S32 rowHeight = (font ? S32(font->getHeight()) : 0) + 2;
   mTl->setCellSize(Point2I(width, rowHeight));
   for (const Entry& entry : mEntries)
      mTl->addEntry(entry.id, entry.text);
   const S32 listHeight = size() * rowHeight;

   // Placement: below when it fits, below to the canvas edge when there is more room there than
   // above, else above.
   const Point2I at = localToGlobalCoord(Point2I(0, 0));
   const S32 borders = 2 * (scrollBorder + margin.y);
   // Example: canvas 480 high, control 20 high, borders 4, list of 10 rows at 16. With the control
   // at y 100 there are 356 pixels below and the 164 needed fit. At y 400 only 56 remain, less
   // than the 400 above, so the list opens upwards from y 236.
   const S32 roomBelow = canvas->getExtent().y - mExtent.y - borders - at.y;
   // Only reverseTextList sets this. A value left from an earlier opening would make closePopUp
   // count the rows backwards.
   mRevNum = 0;
   Point2I position(at.x, at.y + mExtent.y);
   S32 height;
   bool scrollAfterPush = false;
   if (roomBelow >= borders + listHeight)
   {
      height = borders + listHeight;
      if (mSelIndex >= 0)
         mTl->setSelectedCell(Point2I(0, mSelIndex));
   }
   else if (roomBelow >= at.y)
   {
      height = roomBelow;
      if (mSelIndex >= 0)
         mTl->setSelectedCell(Point2I(0, mSelIndex));
      scrollAfterPush = true;
   }
   else
   {
      if (mReverseTextList)
         reverseTextList();
      height = borders + listHeight;
      if (height > at.y)
      {
         height = at.y;
         scrollAfterPush = true;
      }
      position.y = at.y - height;
   }

   Point2I local = mBackground->globalToLocalCoord(position);
   // A widened list that would cross the right edge is shifted so that its right edge meets the
   // control's: a control 100 wide at x 530 on a 640 canvas moves a 144 wide list to 486, ending
   // at 630 like the control.
   if (local.x + width > mBackground->getExtent().x && width > mExtent.x)
      local.x -= width - mExtent.x;
   mSc->resize(local, Point2I(width, height));

   // The companions' "onAdd" callbacks may delete any of them or this menu; the menu holds them
   // only once all three stand.
   GuiPopupTextListCtrl* list = mTl;
   GuiScrollCtrl* scroll = mSc;
   GuiPopUpBackgroundCtrl* background = mBackground;
   mTl = nullptr;
   mSc = nullptr;
   mBackground = nullptr;
   // On failure the function returns without touching a member, since this menu may be gone as
   // well. The pointers were already set to null and mInAction is still false, so no half-built
   // list is left behind.
   if (!registerControlsOrDelete(this, {list, scroll, background}))
      return;
   mTl = list;
   mSc = scroll;
   mBackground = background;
   mSc->addObject(mTl);
   mBackground->addObject(mSc);
   // The whole open state is set before the push, because closePopUp does nothing while mInAction
   // is false and a script reached by the push may call for it.
   mBackgroundCancel = false;
   mInAction = true;
   canvas->pushDialog(mBackground, PopUpLayer);
   if (!mTl)
      return; // a script reached while pushing closed the list again
   if (scrollAfterPush)
      mTl->scrollCellVisible(mTl->getSelectedCell());
   // The keyboard goes to the list, so that its onKeyDown gets Return and Escape.
   mTl->setFirstResponder();
}

void GuiPopUpMenuBase::reverseTextList()
{
   // Refills the list from last to first, which puts the first entry at the bottom, next to the
   // control. With 5 entries, entry 1 moves to row 3; mRevNum = 4 lets closePopUp turn row 3 back
   // into 4 - 3 = 1.
   mTl->clear();
   for (S32 i = size(); i-- > 0;)
      mTl->addEntry(mEntries[i].id, mEntries[i].text);
   if (mSelIndex >= 0)
      mTl->setSelectedCell(Point2I(0, size() - mSelIndex - 1));
   mRevNum = size() - 1;
}

void GuiPopUpMenuBase::closePopUp()
{
   // Closing twice, or closing a menu that is not open, does nothing, so removal, sleep and the
   // companions can all call this without asking first.
   if (!mInAction)
      return;
   // The companions are taken over first: whatever the callbacks below do, they are taken down
   // exactly once and nobody reaches this menu through them any more.
   GuiPopupTextListCtrl* list = mTl;
   GuiScrollCtrl* scroll = mSc;
   GuiPopUpBackgroundCtrl* background = mBackground;
   mTl = nullptr;
   mSc = nullptr;
   mBackground = nullptr;
   mInAction = false;

   // The row has to be read while the list is still at hand. Row -1 stays -1 as the cancel case,
   // and a row past the end, possible when entries went away while the list was open, becomes -1
   // too.
   const S32 row = list ? list->getSelectedCell().y : -1;
   mSelIndex = (mRevNum > 0 && row != -1 && row <= mRevNum) ? mRevNum - row : row;
   if (mSelIndex >= size())
      mSelIndex = -1;
   if (list)
   {
      // The list forgets the menu before it gives up the mouse, so events raised by the unlocking
      // cannot reach the menu through it.
      list->forgetPopUp();
      list->mouseUnlock();
   }
   if (background)
      background->forgetPopUp();

   // Off the canvas now; deleted once the current dispatch or sleep pass has returned.
   if (background)
   {
      if (GuiCanvas* canvas = dynamic_cast<GuiCanvas*>(background->getGroup()))
         canvas->popDialog(background);
      else if (SimGroup* group = background->getGroup())
         group->removeObject(background);
      // The companions of a closed list go after the handler that closed it has returned.
      Sim::deleteObjectLater(background);
   }
   (void)scroll; // the background's child: deleted with it

   WatchedObjectPtr<GuiPopUpMenuBase> watched(this);
   if (mSelIndex >= 0)
   {
      // A copy, because setText and the callbacks below may lead to script that changes mEntries.
      const Entry entry = mEntries[mSelIndex];
      if (mReplaceText)
         setText(entry.text);
      setIntVariable(entry.id);
      if (isMethod("onSelect"))
      {
         char idText[16];
         std::snprintf(idText, sizeof(idText), "%d", entry.id);
         Con::executeArgs(this, 3, "onSelect", idText, entry.text);
      }
   }
   else if (isMethod("onCancel"))
      Con::executeArgs(this, 1, "onCancel");
   if (!watched)
      return;
   // The console command runs after a choice and after a cancel alike.
   if (mConsoleCommand && mConsoleCommand[0])
      Con::evaluate(mConsoleCommand, false);
   // The keyboard returns from the list to the menu, but not if the menu is asleep by now.
   if (watched && mAwake)
      setFirstResponder();
}

// ---- drawing the closed control -----------------------------------------------------------------

void GuiPopUpMenuBase::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile)
      return;
   const RectI r(offset, mExtent);
   const bool border = hasBitmapBorder();
   GuiControlProfile* bars = childProfile();
   const S32 left = offset.x, top = offset.y;
   const S32 right = left + mExtent.x - 1, bottom = top + mExtent.y - 1;
   auto bevel = [&]() {
      if (border)
         return;
      const ColorI white(255, 255, 255, 255);
      dglDrawLine(left, bottom, left, top, white);
      dglDrawLine(left, top, right, top, white);
      dglDrawLine(left + 1, bottom, right, bottom, mProfile->mBorderColor);
      dglDrawLine(right, top + 1, right, bottom - 1, mProfile->mBorderColor);
   };
   const RectI bitmapRect(offset, mBitmapBounds);
   // The three states differ in the bar of the border bitmaps (3 open, 2 hovered, 1 idle) or,
   // without a border, in the fill colour. Being open takes precedence over hovering.
   if (mInAction)
   {
      if (border)
         renderBitmapArrayBar(r, 3, bars);
      else
         dglFillRect(r, mProfile->mFillColor);
      if (const TextureHandle& t = mTextureDepressed ? mTextureDepressed : mTextureNormal)
      {
         dglClearBitmapTint();
         dglDrawBitmapStretched(t, bitmapRect);
      }
      bevel();
   }
   else if (mMouseOver)
   {
      if (border)
         renderBitmapArrayBar(r, 2, bars);
      else
         dglFillRect(r, mProfile->mFillColorHL);
      if (mTextureNormal)
      {
         dglClearBitmapTint();
         dglDrawBitmapStretched(mTextureNormal, bitmapRect);
      }
      bevel();
   }
   else
   {
      if (border)
         renderBitmapArrayBar(r, 1, bars);
      else
         dglFillRect(r, mProfile->mFillColorNA);
      if (mTextureNormal)
      {
         dglClearBitmapTint();
         dglDrawBitmapStretched(mTextureNormal, bitmapRect);
      }
      if (!border)
         dglDrawRect(r, mProfile->mBorderColorNA);
   }

   GFont* font = mFont;
   // The width of the third bitmap rectangle is kept free at the right end; without a border, 12
   // pixels are kept for the arrow drawn below.
   const S32 rect2 = border && mProfile->getBitmapArrayRects().size() > 2 ? mProfile->getBitmapArrayRects()[2].extent.x : 0;
   const S32 width = textWidth(font, mText);
   Point2I textAt(0, font ? (mExtent.y - S32(font->getHeight())) / 2 : 0);
   switch (mProfile->mAlignment)
   {
   case GuiControlProfile::RightJustify:
      textAt.x = mExtent.x - rect2 - width;
      break;
   case GuiControlProfile::CenterJustify:
      textAt.x = (mExtent.x - rect2 - width) / 2;
      break;
   default:
      // A text wider than the control is pushed left so that its end shows: 130 pixels in a
      // control 100 wide start at -42 and end at 88, where the arrow begins.
      textAt.x = width > mExtent.x ? mExtent.x - width - (border ? rect2 : 12) : mProfile->mTextOffset.x;
      break;
   }

   if (mSelIndex >= 0 && mSelIndex < size() && mEntries[mSelIndex].usesColorBox)
   {
      // The selected entry's box is centred in height, and the text moves right by its 15 pixels
      // plus a text offset, as in the list rows.
      drawColorBox(Point2I(offset.x + mProfile->mTextOffset.x, offset.y + (mExtent.y - 10) / 2),
                   mEntries[mSelIndex].colorBox);
      textAt.x += mProfile->mTextOffset.x + 15;
   }

   const ColorI color = mActive && mInAction ? mProfile->mFontColors[GuiControlProfile::FontColor]
                                             : mProfile->mFontColors[GuiControlProfile::FontColorNA];
   dglSetBitmapTint(color.toColorF());
   if (font)
   {
      std::string first, second;
      if (splitColumns(mText, first, second))
      {
         dglDrawText(font, offset + textAt, reinterpret_cast<const UTF8*>(first.c_str()), mProfile->mFontColors, 9);
         // The second column is aligned to the right, before the space kept for the arrow,
         // whatever the profile's alignment is.
         const S32 secondX = mExtent.x - textWidth(font, second.c_str()) - (border ? rect2 : 12);
         dglDrawText(font, Point2I(offset.x + secondX, offset.y + textAt.y),
                     reinterpret_cast<const UTF8*>(second.c_str()), mProfile->mFontColors, 9);
      }
      else
         dglDrawText(font, offset + textAt, reinterpret_cast<const UTF8*>(mText), mProfile->mFontColors, 9);
   }

   if (!border)
   {
      const S32 x = offset.x + mExtent.x - 12;
      const S32 y = offset.y + mExtent.y / 2 - 4;
      // The filled triangle (x, y), (x + 8, y), (x + 4, y + 8), one row of pixels at a time.
      const ColorI& arrow = mProfile->mFontColors[GuiControlProfile::FontColor];
      // The halves are whole numbers, so rows go in pairs: rows 0 and 1 run from x to x + 8, rows
      // 2 and 3 from x + 1 to x + 7, and row 8 shrinks to x + 4.
      for (S32 row = 0; row <= 8; ++row)
         dglDrawLine(x + row / 2, y + row, x + 8 - row / 2, y + row, arrow);
   }
}

// ---- script methods shared by both menus --------------------------------------------------------

namespace PopUpScript
{

void add(GuiPopUpMenuBase* menu, S32 argc, const char** argv)
{
   // The text and the id are read without a look at argc, so the caller must have made sure of at
   // least four arguments; only the scheme is optional and defaults to 0, meaning none.
   menu->addEntry(argv[2], Str::toInt(argv[3]), argc > 4 ? U32(Str::toInt(argv[4])) : 0);
}

void addScheme(GuiPopUpMenuBase* menu, const char** argv)
{
   // Reads argv[2] to argv[5] unconditionally: the id, then the normal, hover and selected colours
   // as texts such as "255 0 0".
   menu->addScheme(U32(Str::toInt(argv[2])), parseSchemeColor(argv[3]), parseSchemeColor(argv[4]),
                   parseSchemeColor(argv[5]));
}
} // namespace PopUpScript
