/*
 * Holds a pane at one of two heights and moves between them. Waking measures the title from the
 * profile's toggle pictures and font, and that one size then serves as the click area, the
 * collapsed height, the top of the child and the left edge of the caption. A press on the title
 * locks the mouse and arms the toggle; a release there while armed calls setCollapsed, which saves
 * or restores the extent and goes through resize. Drawing reads the same title size and the hover
 * flag that the mouse handlers keep.
 */
#include "gui/containers/guiPaneControl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(GuiPaneControl);

GuiPaneControl::GuiPaneControl()
{
   // resize never goes below this extent, so a pane whose title is lower than 10 pixels still
   // collapses to a height of 10.
   mMinExtent.set(10, 10);
   mActive = true;
   mCaption.assign("A Pane");
   mCaptionID = StringTable->insert("");
   mIsContainer = true;
}

void GuiPaneControl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   // The caption is an OwnedText, so a write goes through a setter that fills the pane's own copy,
   // unlike captionID below, which is a bare pointer.
   addProtectedField("caption", TypeCaseString, Offset(mCaption, GuiPaneControl),
                     &setOwnedTextField<GuiPaneControl, &GuiPaneControl::mCaption>);
   addField("captionID", TypeString, Offset(mCaptionID, GuiPaneControl));
   addField("collapsable", TypeBool, Offset(mCollapsable, GuiPaneControl));
   addField("barBehindText", TypeBool, Offset(mBarBehindText, GuiPaneControl));
}

// ---- the caption --------------------------------------------------------------------------------

void GuiPaneControl::setCaptionID(const char* variableName)
{
   // The default of -1 doubles as the mark for an unset variable, so a variable that really holds
   // -1 is ignored as well.
   const S32 id = Con::getIntVariable(variableName, -1);
   if (id == -1)
      return;
   // The name is remembered before the text is looked up, so each later wake reads the variable
   // again even if the table had no text this time.
   mCaptionID = StringTable->insert(variableName);
   setCaptionID(id);
}

void GuiPaneControl::setCaptionID(S32 id)
{
   // Identifiers are unsigned in the table: a negative one names nothing there.
   if (id < 0)
      return;
   if (const char* text = getLangString(U32(id)))
      mCaption.assign(text);
}

// ---- life ---------------------------------------------------------------------------------------

bool GuiPaneControl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Without any profile (the default one deleted too) it wakes with no title and draws its children.
   if (mProfile)
      mFont = mProfile->mFont;
   // A named variable wins over the caption field at each wake, since the table's text is assigned
   // over whatever the caption held.
   if (mCaptionID && *mCaptionID)
      setCaptionID(mCaptionID);
   // Emptied before the profile is looked at, so rectangles from an earlier wake cannot be used
   // with another bitmap.
   mBitmapBounds.clear();
   if (!mProfile)
      return true;
   if (mProfile->createBitmapArray() > 0)
      mBitmapBounds = mProfile->getBitmapArrayRects();
   if (!mBitmapBounds.empty())
   {
      // The title is as large as the larger toggle image, and never lower than the caption.
      mTitleSize = mBitmapBounds[BmpCollapsedToggle].extent;
      // An array with a single picture gives the title that picture's size alone.
      if (mBitmapBounds.size() > size_t(BmpExpandedToggle))
      {
         mTitleSize.x = std::max(mTitleSize.x, mBitmapBounds[BmpExpandedToggle].extent.x);
         mTitleSize.y = std::max(mTitleSize.y, mBitmapBounds[BmpExpandedToggle].extent.y);
      }
      // With toggles of 16x16 and 18x14 and a font 20 high, the title becomes 18x20: each axis
      // takes its own maximum.
      if (!mFont.isNull())
         mTitleSize.y = std::max(mTitleSize.y, S32(mFont->getHeight()));
   }
   else
      mTitleSize.set(20, 20);
   return true;
}

void GuiPaneControl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   // The font is held only while awake. onWake takes it again, and drawing skips the caption while
   // it is null.
   mFont = nullptr;
}

// ---- collapsing ---------------------------------------------------------------------------------

void GuiPaneControl::setCollapsed(bool collapsed)
{
   // An empty pane or one that is not collapsable ignores requests in both directions. A request
   // for the state it already has falls through both branches below.
   if (empty() || !mCollapsable)
      return;
   GuiControl* child = dynamic_cast<GuiControl*>(at(0));
   if (mCollapsed && !collapsed)
   {
      // Cleared before resize, which skips the child's layout while the flag is set; the other
      // order would restore the pane but leave the child at its old size.
      mCollapsed = false;
      resize(mPosition, mOriginalExtent);
      if (child)
         child->setVisible(true);
   }
   else if (!mCollapsed && collapsed)
   {
      // Saved before resize overwrites mExtent. A pane of 200x150 with a title 20 high keeps
      // 200x150 here, shrinks to 200x20, and gets 150 back when it opens.
      mOriginalExtent = mExtent;
      // Set before resize so that the child is not laid out in the strip of zero height left under
      // the title.
      mCollapsed = true;
      resize(mPosition, Point2I(mExtent.x, mTitleSize.y));
      if (child)
         child->setVisible(false);
   }
}

void GuiPaneControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Marked here with the old rectangle and again further down with the new one.
   setDirty();
   mPosition = clampGuiPoint(newPosition);
   const Point2I wanted = clampGuiPoint(newExtent);
   mExtent.set(std::max(wanted.x, mMinExtent.x), std::max(wanted.y, mMinExtent.y));
   // The width follows every resize, so a pane widened while collapsed opens at its new width.
   mOriginalExtent.x = mExtent.x;
   if (GuiControl* parent = getParent())
   {
      // The parent may lay its children out again, and a resize callback there may delete this.
      const CheckedObjectPtr self(this);
      parent->childResized(this);
      if (!self)
         return;
   }
   setDirty();

   // A collapsed pane leaves its child's size alone; opening it runs resize again with the flag
   // cleared.
   if (mCollapsed || empty())
      return;
   // The child fills the area under the title: a request for 200x150 with a title 20 high puts it
   // at (0, 20) with 200x130. The height is subtracted in 64 bits and bounded below, so extreme
   // sizes do not wrap.
   if (GuiControl* child = dynamic_cast<GuiControl*>(at(0)))
      child->resize(Point2I(0, mTitleSize.y), Point2I(wanted.x, S32(std::max<S64>(
                                                                      -GuiMaxCoordinate, S64(wanted.y) - mTitleSize.y))));
}

// ---- the mouse ----------------------------------------------------------------------------------

void GuiPaneControl::onMouseDown(const GuiEvent& event)
{
   if (!mCollapsable)
      return;
   // Only the height is compared, so the whole width of the title takes the click and not just the
   // toggle picture.
   if (!titleContains(globalToLocalCoord(event.mousePoint)))
      return;
   // The lock keeps mouse events coming here while the button is held, which lets the handlers
   // below disarm and arm the toggle as the pointer moves.
   mouseLock();
   mDepressed = true;
   setDirty();
}

void GuiPaneControl::onMouseUp(const GuiEvent& event)
{
   if (!mActive || !mCollapsable)
      return;
   mouseUnlock();
   setDirty();
   // Both conditions are needed: the press must have begun on the title, and the pointer must be
   // on it at release.
   if (titleContains(globalToLocalCoord(event.mousePoint)) && mDepressed)
   {
      mDepressed = false;
      setCollapsed(!mCollapsed);
   }
}

void GuiPaneControl::onMouseMove(const GuiEvent& event)
{
   mMouseOver = titleContains(globalToLocalCoord(event.mousePoint));
   // While the button is held, sliding off the title disarms the toggle and sliding back arms it
   // again.
   if (isMouseLocked())
      mDepressed = mMouseOver;
}

void GuiPaneControl::onMouseEnter(const GuiEvent& event)
{
   setDirty();
   // Entering counts as being over the title until the next move compares the actual point.
   mMouseOver = true;
   if (isMouseLocked())
      mDepressed = true;
}

void GuiPaneControl::onMouseLeave(const GuiEvent& event)
{
   setDirty();
   if (isMouseLocked())
      mDepressed = false;
   mMouseOver = false;
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiPaneControl::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile)
   {
      renderChildren(offset, updateRect);
      return;
   }
   const std::vector<RectI>& b = mBitmapBounds;
   const TextureHandle& texture = mProfile->mTextureHandle;

   // Both toggle pictures must exist, since either may be picked by the state.
   if (b.size() >= 2 && mCollapsable)
   {
      dglClearBitmapTint();
      dglDrawBitmapRegion(texture, offset, b[mCollapsed ? BmpCollapsedToggle : BmpExpandedToggle]);
   }

   const ColorI& textColor = mMouseOver ? mProfile->mFontColors[GuiControlProfile::FontColorHL]
                                        : mProfile->mFontColors[GuiControlProfile::FontColor];
   // Returns the width the text took, so that the bar can begin after it, or 0 without a font. The
   // tint is saved and put back around the text.
   auto drawCaption = [&]() -> S32 {
      if (mFont.isNull())
         return 0;
      ColorI previous;
      dglGetBitmapTint(previous);
      dglSetBitmapTint(textColor.toColorF());
      const S32 advance =
         dglDrawText(&*mFont, Point2I(offset.x + mTitleSize.x, offset.y), mCaption, mProfile->mFontColors, 9);
      dglSetBitmapTint(previous.toColorF());
      return advance;
   };

   S32 captionAdvance = 0;
   // The order decides the bar's place: text drawn first pushes the bar to its right, while with
   // barBehindText the advance stays 0, the bar starts at the title's edge and the text is drawn
   // over it.
   if (!mBarBehindText)
      captionAdvance = drawCaption();

   if (b.size() >= 5)
   {
      dglClearBitmapTint();
      const S32 barX = offset.x + mTitleSize.x + captionAdvance;
      // Centred on the title: a title 20 high and a bar 6 high give an offset of 10 - 3 = 7.
      const S32 barY = offset.y + mTitleSize.y / 2 - b[BmpBarMiddle].extent.y / 2;
      dglDrawBitmapRegion(texture, Point2I(barX, barY), b[BmpBarLeft]);
      const S32 middleStart = barX + b[BmpBarLeft].extent.x;
      const S32 rightX = offset.x + mExtent.x - b[BmpBarRight].extent.x;
      // The middle fills what the two ends leave. In a pane 200 wide with a title of 20, a caption
      // of 50 and ends of 4, it runs from 74 to 196; when the ends meet or overlap it is skipped.
      if (rightX - middleStart > 0)
      {
         RectI source = b[BmpBarMiddle];
         // Leaves out the outermost column on each side, so a picture 8 wide is stretched from its
         // inner 6 columns.
         source.point.x += 1;
         source.extent.x -= 2;
         dglDrawBitmapRegionStretched(texture, RectI(middleStart, barY, rightX - middleStart, b[BmpBarMiddle].extent.y),
                                      source);
      }
      dglDrawBitmapRegion(texture, Point2I(rightX, barY), b[BmpBarRight]);
   }

   if (mBarBehindText)
      drawCaption();

   // setCollapsed hides the first child only; this test keeps any further children from being
   // drawn below the title.
   if (!mCollapsed)
      renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiPaneControl, setCollapsed, void, 3, 3, "(collapsed) Shrinks the pane to its title or restores it.")
{
   // The first two entries of argv are the method's name and the object, so the script's argument
   // is at index 2.
   object->setCollapsed(Str::toBool(argv[2]));
}
