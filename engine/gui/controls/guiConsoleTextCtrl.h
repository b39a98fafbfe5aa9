#pragma once
// A live value: the text of a script expression evaluated every frame, drawn on white, for
// watching a variable or a function's result while the game runs.

#include "core/resManager.h"
#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

#include <string>

class GuiConsoleTextCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiConsoleTextCtrl() = default;
   DECLARE_CONOBJECT(GuiConsoleTextCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   const char* getValueText() override { return mConsoleExpression; }
   void setValueText(const char* text) override { setText(text); }

   /// Takes a new expression (none for null) and the profile's font.
   virtual void setText(const char* expression);

   const std::string& getResult() const { return mResult; }

protected:
   /// The size the profile's automatic sizing asks for the result.
   void autoSize();

   const char* mConsoleExpression = nullptr;
   std::string mResult;
   bool mHasResult = false;
   Resource<GFont> mFont;
};
