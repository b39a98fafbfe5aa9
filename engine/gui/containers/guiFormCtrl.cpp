/*
 * Draws a titled form around one content control, moves it by its title and keeps its caption
 * short enough to fit. onWake measures the title bitmaps and font into mThumbSize; the mouse
 * handling, resize and onRender take the title's height or its left margin from it, so they depend
 * on the form having woken. The menu bar, when asked for, is made in onAdd and takes a child slot
 * of its own beside the content. Scripts run during registration, sleep and resizing may delete
 * the form, so it is checked before its members are used again.
 */
#include "gui/containers/guiFormCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/iTickable.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiPainters.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiFormCtrl);

namespace
{
constexpr const char* Ellipsis = "...";

// Bytes of the form 10xxxxxx continue a character: in é (C3 A9), A9 masks to 80 and counts, while
// C3 masks to C0 and starts the character.
bool isUtf8Continuation(char byte)
{
   return (U8(byte) & 0xC0) == 0x80;
}
} // namespace

GuiFormCtrl::GuiFormCtrl()
{
   mMinExtent.set(10, 10);
   mActive = true;
   setCanSaveDynamicFields(true);
   mIsContainer = true;
   mCaption.assign("[none]");
   mContentLibrary = StringTable->insert("");
   mContent = StringTable->insert("");
}

GuiFormCtrl::~GuiFormCtrl()
{
   mFont = nullptr;
}

void GuiFormCtrl::registerPersistentFields()
{
   // The form's own fields come first, so a saved form and the inspector list them on top.
   addProtectedField("Caption", TypeString, Offset(mCaption, GuiFormCtrl),
                     &setOwnedTextField<GuiFormCtrl, &GuiFormCtrl::mCaption>);
   addField("ContentLibrary", TypeString, Offset(mContentLibrary, GuiFormCtrl));
   addField("Content", TypeString, Offset(mContent, GuiFormCtrl));
   addField("Movable", TypeBool, Offset(mCanMove, GuiFormCtrl));
   addField("HasMenu", TypeBool, Offset(mHasMenu, GuiFormCtrl));
   Parent::registerPersistentFields();
}

// ---- registration and children ------------------------------------------------------------------

bool GuiFormCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (!mHasMenu || !mMenuBar.isNull())
      return true;

   // The menu bar belongs to the developer tools; it is made by its registered name, so the GUI
   // does not depend on them and a program without them still runs its forms.
   ConsoleObject* created = ConsoleObject::create("GuiMenuBar");
   GuiControl* menuBar = dynamic_cast<GuiControl*>(created);
   if (!menuBar)
   {
      // create may have given null or an object that is no control; deleting null does nothing,
      // and the form is added without a bar either way.
      delete created;
      Con::warn("GuiFormCtrl::onAdd - No GuiMenuBar control class is registered: the form has no menu bar.");
      return true;
   }
   menuBar->setFieldValue(StringTable->insert("profile"), "GuiFormMenuBarProfile");
   menuBar->setFieldValue(StringTable->insert("horizSizing"), "right");
   menuBar->setFieldValue(StringTable->insert("vertSizing"), "bottom");
   menuBar->setFieldValue(StringTable->insert("extent"), "16 16");
   menuBar->setFieldValue(StringTable->insert("minExtent"), "16 16");
   menuBar->setFieldValue(StringTable->insert("position"), "0 0");
   menuBar->setFieldValue(StringTable->insert("class"), "FormMenuBarClass");
   // The bar's "onAdd" may delete it, or this form (which then failed to add).
   const CheckedObjectPtr self(this);
   if (!registerControlsOrDelete(this, {menuBar}))
      return self.isAlive();
   if (ITickable* tickable = dynamic_cast<ITickable*>(menuBar))
      tickable->setProcessTicks(true);
   // Stored before addObject, which then counts the bar as a held slot. The other way round, a
   // form that already has its content would send the bar to its parent.
   mMenuBar = menuBar;
   addObject(menuBar);
   return true;
}

void GuiFormCtrl::addObject(SimObject* object)
{
   GuiControl* control = dynamic_cast<GuiControl*>(object);
   if (!control || control->getGroup() == this)
      return;
   // The bar does not count as content. Without one, the first control is taken at size 0 and the
   // next goes to the parent at size 1; with one, the sizes are 1 and 2.
   const U32 held = mHasMenu && !mMenuBar.isNull() ? 1 : 0;
   if (size() > held)
   {
      Con::warn("GuiFormCtrl::addObject - Forms may only have one *direct* child - Placing on Parent!");
      if (GuiControl* parent = getParent())
         parent->addObject(object);
      return;
   }
   // Nested forms are saved with the form; other content is made again by the scripts.
   control->setCanSave(dynamic_cast<GuiFormCtrl*>(control) != nullptr);
   Parent::addObject(object);
}

S32 GuiFormCtrl::getMenuId() const
{
   return mMenuBar.isNull() ? 0 : S32(mMenuBar->getId());
}

// ---- life ---------------------------------------------------------------------------------------

bool GuiFormCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Emptied first, so a profile without bitmaps does not keep the rectangles of an earlier wake.
   mBitmapBounds.clear();
   // Without any profile (the default one deleted too) it wakes with no title and draws its children.
   if (!mProfile)
      return true;
   mFont = mProfile->mFont;
   if (mProfile->createBitmapArray() > 0)
      mBitmapBounds = mProfile->getBitmapArrayRects();
   if (hasBitmapArray())
   {
      // The larger of both title sizes in each direction, then at least the font's height: 16 by
      // 18 and 20 by 14 with a font 22 high give 20 by 22.
      mThumbSize = mBitmapBounds[BmpTitleSizeA].extent;
      if (mBitmapBounds.size() > size_t(BmpTitleSizeB))
      {
         mThumbSize.x = std::max(mThumbSize.x, mBitmapBounds[BmpTitleSizeB].extent.x);
         mThumbSize.y = std::max(mThumbSize.y, mBitmapBounds[BmpTitleSizeB].extent.y);
      }
      if (!mFont.isNull())
         mThumbSize.y = std::max(mThumbSize.y, S32(mFont->getHeight()));
   }
   else
      mThumbSize.set(20, 20);
   return true;
}

void GuiFormCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   mFont = nullptr;
}

// ---- the caption --------------------------------------------------------------------------------

void GuiFormCtrl::setCaption(const char* caption)
{
   mCaption.assign(caption);
}

std::string GuiFormCtrl::shortenToWidth(GFont* font, const char* text, S32 available)
{
   // A text is never narrower with a character more, so the longest prefix that fits is found by
   // halving rather than by trying every length: captions of any length cost a few measurements.
   // Prefixes end on whole characters.
   std::vector<size_t> ends;
   const size_t length = std::strlen(text);
   // Collects the byte offsets where a cut is allowed: "aé" takes the bytes 61 C3 A9 and gives 0,
   // 1 and 3.
   for (size_t i = 0; i <= length; ++i)
      if (i == length || !isUtf8Continuation(text[i]))
         ends.push_back(i);

   auto fits = [&](size_t end) {
      std::string tried(text, end);
      tried += Ellipsis;
      return S64(font->getStrWidth(tried.c_str())) < available;
   };
   if (!fits(0))
      return "";
   size_t low = 0;                // ends[low] fits
   size_t high = ends.size() - 1; // the longest candidate
   if (fits(ends[high]))
      return std::string(text, ends[high]) + Ellipsis;
   // ends[low] fits and ends[high] does not, until they are neighbours. For "abcdefgh" where three
   // letters fit, the pair goes 0-8, 0-4, 2-4, 3-4 and gives "abc...".
   while (high - low > 1)
   {
      const size_t middle = low + (high - low) / 2;
      if (fits(ends[middle]))
         low = middle;
      else
         high = middle;
   }
   return std::string(text, ends[low]) + Ellipsis;
}

void GuiFormCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // A child's resize callback may delete this form.
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   // The rest needs the measurements and font taken in onWake; a form without them skips the
   // callback at the end too.
   if (!self || !mAwake || !hasBitmapArray() || mFont.isNull())
      return;

   const S32 rightEnd = mBitmapBounds.size() > size_t(BmpBarRight) ? mBitmapBounds[BmpBarRight].extent.x : 0;
   // A form 200 wide with a right end of 10 and an mThumbSize.x of 20 leaves 170. A very narrow
   // form goes below zero, so even an empty caption then counts as too long.
   const S64 available = S64(mExtent.x) - rightEnd - mThumbSize.x;
   const char* caption = mCaption;
   if (S64(mFont->getStrWidth(caption)) > available)
   {
      mUseSmallCaption = true;
      mSmallCaption = shortenToWidth(&*mFont, caption, S32(std::clamp<S64>(available, -GuiMaxCoordinate, GuiMaxCoordinate)));
   }
   else
      mUseSmallCaption = false;

   // Last: the script may delete the form.
   callbackIfDefined("onResize");
}

// ---- the mouse ----------------------------------------------------------------------------------

void GuiFormCtrl::onMouseDown(const GuiEvent& event)
{
   const Point2I p = globalToLocalCoord(event.mousePoint);
   if (p.y < mThumbSize.y)
   {
      mouseLock();
      mMouseMovingWin = mCanMove;
      setDirty();
   }
   else
      mMouseMovingWin = false;

   // Each drag step starts from these, not from the last position, so a pointer that runs past the
   // parent's edge and returns finds the form at the same point under it.
   mOrigBounds = getBounds();
   mMouseDownPosition = event.mousePoint;

   if (mMouseMovingWin)
   {
      mouseLock();
      return;
   }
   // Also reached from the title of a form that cannot move. The form itself is left out, or it
   // would call itself without end.
   GuiControl* hit = findHitControl(p);
   if (hit && hit != this)
      hit->onMouseDown(event);
}

void GuiFormCtrl::onMouseDragged(const GuiEvent& event)
{
   GuiCanvas* root = getRootCanvas();
   GuiControl* parent = getParent();
   if (!root || !parent || !mMouseMovingWin)
      return;

   const S64 dx = S64(event.mousePoint.x) - mMouseDownPosition.x;
   const S64 dy = S64(event.mousePoint.y) - mMouseDownPosition.y;
   // The upper limit is applied first, so 0 wins when the form is larger than its parent: 400 wide
   // in 300 gives -100, then 0. A form 100 wide at 50 in the same parent, dragged by 200, stops at
   // 200.
   const S64 x = std::max<S64>(0, std::min<S64>(mOrigBounds.point.x + dx, S64(parent->getExtent().x) - mExtent.x));
   const S64 y = std::max<S64>(0, std::min<S64>(mOrigBounds.point.y + dy, S64(parent->getExtent().y) - mExtent.y));

   // Marked while the form is still at its old place, so what it uncovers is drawn again.
   root->addDirtyRect(RectI(localToGlobalCoord(Point2I(0, 0)), mExtent));
   resize(Point2I(S32(x), S32(y)), mExtent);
}

void GuiFormCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mActive)
      return;
   mMouseMovingWin = false;
   mouseUnlock();
   setDirty();
}

void GuiFormCtrl::onMouseMove(const GuiEvent& event)
{
   mMouseOver = globalToLocalCoord(event.mousePoint).y < mThumbSize.y;
}

void GuiFormCtrl::onMouseEnter(const GuiEvent& event)
{
   setDirty();
   // True for the whole form until the next move narrows it to the title.
   mMouseOver = true;
}

void GuiFormCtrl::onMouseLeave(const GuiEvent& event)
{
   setDirty();
   mMouseOver = false;
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiFormCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile)
   {
      renderChildren(offset, updateRect);
      return;
   }
   const S32 titleHeight = mThumbSize.y;
   const RectI body(offset.x, offset.y + titleHeight, mExtent.x, mExtent.y - titleHeight);
   if (mProfile->mOpaque)
      dglFillRect(body, mProfile->mFillColor);
   if (mProfile->mBorder)
      renderBorder(body, mProfile);

   if (size() <= 1)
   {
      ColorI previous;
      dglGetBitmapTint(previous);
      dglSetBitmapTint(ColorI(0, 0, 0, 255).toColorF());
      renderJustifiedText(body.point, body.extent, "[none]");
      dglSetBitmapTint(previous.toColorF());
   }

   const std::vector<RectI>& b = mBitmapBounds;
   if (b.size() >= 5)
   {
      const TextureHandle& texture = mProfile->mTextureHandle;
      dglClearBitmapTint();
      const S32 left = mHasMenu ? mThumbSize.x : mProfile->mBorderThickness + 1;
      const S32 barY = offset.y + titleHeight / 2 - b[BmpBarMiddle].extent.y / 2;
      dglDrawBitmapRegion(texture, Point2I(offset.x + left, barY), b[BmpBarLeft]);
      const S32 middleStart = offset.x + left + b[BmpBarLeft].extent.x;
      const S32 rightX = offset.x + mExtent.x - b[BmpBarRight].extent.x;
      if (rightX - middleStart > 0)
      {
         // One column is cut off each side of the source: 10 wide at 30 becomes 8 wide at 31,
         // which keeps the end columns out of the stretch.
         RectI source = b[BmpBarMiddle];
         source.point.x += 1;
         source.extent.x -= 2;
         dglDrawBitmapRegionStretched(texture, RectI(middleStart, barY, rightX - middleStart, b[BmpBarMiddle].extent.y),
                                      source);
      }
      dglDrawBitmapRegion(texture, Point2I(rightX, barY), b[BmpBarRight]);

      ColorI previous;
      dglGetBitmapTint(previous);
      const ColorI& textColor = mMouseOver ? mProfile->mFontColors[GuiControlProfile::FontColorHL]
                                           : mProfile->mFontColors[GuiControlProfile::FontColor];
      dglSetBitmapTint(textColor.toColorF());
      // The same margins as in resize, so a caption measured there fits here.
      renderJustifiedText(Point2I(offset.x + mThumbSize.x, offset.y),
                          Point2I(mExtent.x - b[BmpBarRight].extent.x - mThumbSize.x, titleHeight), getShownCaption());
      dglSetBitmapTint(previous.toColorF());
   }

   // Last, so the menu bar and the content lie over the title and body.
   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiFormCtrl, getMenuID, S32, 2, 2, "() The menu bar's id, 0 without one.")
{
   return object->getMenuId();
}

CONSOLE_METHOD(GuiFormCtrl, setCaption, void, 3, 3, "(caption) The title; shortened again at the next resize.")
{
   object->setCaption(argv[2]);
}
