#pragma once
// What every button shares: a caption, the button type (push, toggle, radio), the pressed,
// highlighted and on states, holding the mouse while pressed, the profile's button sounds, radio
// groups among siblings, Return, Space and accelerator presses, and "onClick" before the action.

#include "core/ownedText.h"
#include "gui/core/guiControl.h"

class GuiButtonBaseCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum ButtonType : S32
   {
      ButtonTypePush = 0,
      ButtonTypeCheck = 1, ///< "ToggleButton"
      ButtonTypeRadio = 2,
   };

   GuiButtonBaseCtrl();
   DECLARE_CONOBJECT(GuiButtonBaseCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   const char* getValueText() override;
   void setValueText(const char* text) override;

   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onAcceleratorDown(U32 index) override;
   void onAcceleratorUp(U32 index) override;
   bool onKeyDown(const GuiEvent& event) override;
   bool onKeyUp(const GuiEvent& event) override;
   void onAction() override;
   void onMessage(GuiControl* sender, S32 message) override;

   void setText(const char* text);
   /// Takes the language string whose id the named global variable holds.
   void setTextID(const char* variableName);
   const char* getText() const { return mButtonText; }
   /// Toggle and radio buttons take the state (a radio button turns its group off first); only
   /// while active.
   void setStateOn(bool on);

   bool isDepressed() const { return mDepressed; }
   bool isHighlighted() const { return mMouseOver; }
   bool getStateOn() const { return mStateOn; }
   S32 getButtonType() const { return mButtonType; }
   S32 getGroupNum() const { return mRadioGroup; }

protected:
   /// The press and release themselves, without the test for an active control.
   void pressWithMouse();
   void releaseWithMouse();
   /// Plays one of the profile's button sounds, when it has that sound.
   void playSound(bool buttonDown);

   /// The caption: the button's own copy, as scripts may relabel it with a changing value.
   OwnedText mButtonText;
   const char* mButtonTextID = nullptr;
   bool mDepressed = false;
   bool mMouseOver = false;
   bool mStateOn = false;
   S32 mButtonType = ButtonTypePush;
   S32 mRadioGroup = -1;
   bool mUseMouseEvents = false;
};
