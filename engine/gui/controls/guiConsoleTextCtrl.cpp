/*
 * Runs a script expression before each render and draws its result as text in a white box.
 * onPreRender evaluates and stores the result, autoSize then fits the control to it, and onRender
 * draws the stored text without evaluating again. The font is kept only between wake and sleep,
 * and both sizing and text drawing are skipped until there is a font and a first result.
 */
#include "gui/controls/guiConsoleTextCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <climits>

IMPLEMENT_CONOBJECT(GuiConsoleTextCtrl);

namespace
{
/// The room around the text inside the white box.
constexpr S32 TextMargin = 2;
} // namespace

void GuiConsoleTextCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("GuiConsoleTextCtrl");
   addField("expression", TypeCaseString, Offset(mConsoleExpression, GuiConsoleTextCtrl));
   endFieldGroup("GuiConsoleTextCtrl");
}

bool GuiConsoleTextCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   mFont = mProfile ? mProfile->mFont : Resource<GFont>();
   return true;
}

void GuiConsoleTextCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   mFont = nullptr;
}

void GuiConsoleTextCtrl::setText(const char* expression)
{
   // Null removes the expression. onPreRender then returns early, so the last result stays on
   // display until a new expression is evaluated.
   mConsoleExpression = expression ? StringTable->insert(expression, true) : nullptr;
   if (mProfile)
   {
      // A sleeping control holds no profile reference; one is taken for the call so the font is
      // loaded.
      GuiControlProfile* profile = mProfile;
      profile->acquire(&mProfile);
      // The font handle is copied before the release, so an awake control goes on holding the font
      // itself.
      mFont = profile->mFont;
      profile->release(&mProfile);
      if (!mAwake)
         mFont = nullptr;
   }
   setDirty();
}

void GuiConsoleTextCtrl::onPreRender()
{
   if (!mConsoleExpression || !mConsoleExpression[0])
      return;
   // The expression may delete the control.
   const CheckedObjectPtr self(this);
   // The assignment makes any expression a complete statement with a value: "$a + 1" runs as
   // "$temp = $a + 1;". The global $temp is overwritten on each evaluation.
   const char* result = Con::evaluateFormatted("$temp = %s;", mConsoleExpression);
   if (!self)
      return;
   mResult = result ? result : "";
   mHasResult = true;
   autoSize();
}

void GuiConsoleTextCtrl::autoSize()
{
   // Profile flags choose which sides follow the text. Text 50 wide in a font 14 high asks for 54
   // by 18.
   if (!mHasResult || !mProfile || !mFont)
      return;
   Point2I extent = mExtent;
   const S32 fontHeight = S32(mFont->getHeight());
   if (mProfile->mAutoSizeWidth)
   {
      const U32 width = mFont->getStrWidth(reinterpret_cast<const UTF8*>(mResult.c_str()));
      // The width is capped before the margins are added, so the sum still fits in an S32.
      extent.x = S32(std::min<U32>(width, INT_MAX - 2 * TextMargin)) + 2 * TextMargin;
      if (mProfile->mAutoSizeHeight)
         extent.y = fontHeight + 2 * TextMargin;
   }
   else if (mProfile->mAutoSizeHeight)
      extent.y = fontHeight + 2 * TextMargin;
   // An unchanged size causes no resize, which matters because this runs every frame.
   if (extent != mExtent)
      resize(mPosition, extent);
}

void GuiConsoleTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mExtent);
   dglFillRect(bounds, ColorI(255, 255, 255, 255));
   dglDrawRect(offset, Point2I(offset.x + mExtent.x - 1, offset.y + mExtent.y - 1), ColorI(0, 0, 0, 0));

   if (mHasResult && mProfile && mFont)
   {
      const S32 textWidth = S32(std::min<U32>(mFont->getStrWidth(reinterpret_cast<const UTF8*>(mResult.c_str())), INT_MAX / 2));
      S32 x = TextMargin;
      // In a control 100 wide, text 30 wide starts at 68 when right-justified and at 35 when
      // centred. Text wider than the control can get a negative start and begin left of the box.
      if (mProfile->mAlignment == GuiControlProfile::RightJustify)
         x = mExtent.x - textWidth - TextMargin;
      else if (mProfile->mAlignment == GuiControlProfile::CenterJustify)
         x = (mExtent.x - textWidth) / 2;
      dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
      dglDrawText(mFont, Point2I(offset.x + x, offset.y), reinterpret_cast<const UTF8*>(mResult.c_str()),
                  mProfile->mFontColors, 9);
   }
   renderChildren(offset, updateRect);
}
