#include "gui/controls/guiTextCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "sim/checkedObjectPtr.h"

#include <cstring>

IMPLEMENT_CONOBJECT(GuiTextCtrl);

U32 utf8PrefixLength(const char* text, U32 maxBytes)
{
   if (!text)
      return 0;
   const U32 length = U32(std::strlen(text));
   if (length <= maxBytes)
      return length;
   // Back up over continuation bytes: the character they belong to started before the cut and
   // does not fit whole.
   U32 cut = maxBytes;
   while (cut > 0 && (U8(text[cut]) & 0xC0) == 0x80)
      --cut;
   return cut;
}

void copyTextCut(char* destination, const char* text, U32 maxBytes)
{
   const U32 length = utf8PrefixLength(text, maxBytes);
   if (length)
      std::memmove(destination, text, length);
   destination[length] = 0;
}

GuiTextCtrl::GuiTextCtrl()
{
   mInitialTextID = StringTable->insert("");
}

bool GuiTextCtrl::setTextField(void* object, const char* data)
{
   // The field keeps the initial text as the control's own copy (answering false, so the field's
   // type does not intern it); the control shows it at once when it can.
   GuiTextCtrl* control = static_cast<GuiTextCtrl*>(object);
   control->mInitialText.assign(data);
   control->setText(data);
   return false;
}

const char* GuiTextCtrl::getTextField(void* object, const char* data)
{
   return static_cast<GuiTextCtrl*>(object)->mText;
}

void GuiTextCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addProtectedField("text", TypeCaseString, Offset(mInitialText, GuiTextCtrl), &setTextField, &getTextField);
   addField("textID", TypeString, Offset(mInitialTextID, GuiTextCtrl));
   addField("maxLength", TypeS32, Offset(mMaxStrLen, GuiTextCtrl));
}

bool GuiTextCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   copyTextCut(mText, mInitialText, MaxTextBytes);
   return true;
}

void GuiTextCtrl::inspectPostApply()
{
   // The editor's "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   if (mInitialTextID && mInitialTextID[0])
      setTextID(mInitialTextID);
   else
      setText(mInitialText);
}

bool GuiTextCtrl::onWake()
{
   if (!Parent::onWake())
      return false;

   if (mProfile)
      mFont = mProfile->mFont;

   if (mInitialTextID && mInitialTextID[0])
      setTextID(mInitialTextID);

   if (mConsoleVariable && mConsoleVariable[0])
   {
      const char* value = Con::getVariable(mConsoleVariable);
      if (value)
      {
         // The bound variable is cut to maxLength here only; the per-frame path takes it whole.
         const U32 limit = mMaxStrLen > 0 ? U32(mMaxStrLen) : 0;
         if (Str::length(value) > limit)
         {
            char cut[MaxTextBytes + 1];
            copyTextCut(cut, value, std::min<U32>(limit, MaxTextBytes));
            setValueText(cut);
         }
         else
            setValueText(value);
      }
   }

   autoResize();
   return true;
}

void GuiTextCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   mFont = nullptr;
}

void GuiTextCtrl::setText(const char* text)
{
   if (!mProfile)
      return;

   if (text)
      copyTextCut(mText, text, MaxTextBytes);

   // A sleeping control holds no profile reference; take one for this call, so the font is there.
   GuiControlProfile* profile = mProfile;
   profile->acquire(&mProfile);
   mFont = profile->mFont;
   autoResize();
   setVariable(mText);
   setDirty();
   // Resizing may have moved the profile pointer (never in practice); give back what was taken.
   profile->release(&mProfile);
   if (!mAwake)
      mFont = nullptr;
}

void GuiTextCtrl::setTextID(const char* variableName)
{
   const S32 id = Con::getIntVariable(variableName, -1);
   if (id == -1)
      return;
   mInitialTextID = StringTable->insert(variableName);
   setTextID(id);
}

void GuiTextCtrl::setTextID(S32 id)
{
   if (const char* text = getLangString(U32(id)))
      setText(text);
}

void GuiTextCtrl::autoResize()
{
   if (!mProfile || mFont.isNull())
      return;
   if (!mProfile->mAutoSizeWidth && !mProfile->mAutoSizeHeight)
      return;

   Point2I extent = mExtent;
   if (mProfile->mAutoSizeWidth)
      extent.x = S32(mFont->getStrWidth(reinterpret_cast<const UTF8*>(mText)));
   if (mProfile->mAutoSizeHeight)
      extent.y = S32(mFont->getHeight()) + 4;
   resize(mPosition, extent);
}

void GuiTextCtrl::onPreRender()
{
   const char* value = getVariable();
   if (value && value[0] && Str::compareNoCase(value, mText) != 0)
      setText(value);
}

void GuiTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mProfile)
   {
      dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
      renderJustifiedText(offset, mExtent, mText);
   }
   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiTextCtrl, setText, void, 3, 3, "(string text) Shows the text.")
{
   object->setText(argv[2]);
}

CONSOLE_METHOD(GuiTextCtrl, setTextID, void, 3, 3, "(string variableName) Shows the language string whose id the variable holds.")
{
   object->setTextID(argv[2]);
}
