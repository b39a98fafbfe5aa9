#pragma once
// One line of static text in the profile's font and colour, and the text store that editable
// fields, pop-up menus, windows, tab pages and progress bars inherit: the text comes from the
// `text` field, from script, from the control's bound variable or from its language table by id,
// and the control can size itself to it.

#include "core/ownedText.h"
#include "gui/core/guiControl.h"

class GuiTextCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   /// Bytes of displayed text; one more byte always holds the terminator.
   static constexpr U32 MaxTextBytes = 1024;

   GuiTextCtrl();
   DECLARE_CONOBJECT(GuiTextCtrl);
   static void registerPersistentFields();

   bool onAdd() override;
   void inspectPostApply() override;
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   const char* getValueText() override { return mText; }
   void setValueText(const char* text) override { setText(text); }

   /// Shows the text (null keeps the current one but still sizes, stores and redraws); ignored
   /// without a profile.
   virtual void setText(const char* text);
   /// Shows the language string whose id the named global variable holds.
   virtual void setTextID(const char* variableName);
   /// Shows the language string of that id, when the control's table has one.
   virtual void setTextID(S32 id);

   /// The displayed text.
   const char* getText() const { return mText; }
   S32 getMaxLength() const { return mMaxStrLen; }

protected:
   /// Resizes to the text as the profile's autoSizeWidth and autoSizeHeight ask.
   void autoResize();

   /// The `text` field as stored: the control's own copy, since scripts that show a changing value
   /// through the field give it a new text every frame.
   OwnedText mInitialText;
   const char* mInitialTextID = nullptr; ///< the `textID` field
   char mText[MaxTextBytes + 1] = {};
   S32 mMaxStrLen = MaxTextBytes;
   Resource<GFont> mFont;

private:
   static bool setTextField(void* object, const char* data);
   static const char* getTextField(void* object, const char* data);
};

/// The number of bytes of text to keep so that at most maxBytes are kept and no UTF-8 character
/// is cut in two.
U32 utf8PrefixLength(const char* text, U32 maxBytes);

/// Copies at most maxBytes of text (whole UTF-8 characters) into destination and terminates it;
/// destination holds maxBytes + 1 bytes.
void copyTextCut(char* destination, const char* text, U32 maxBytes);
