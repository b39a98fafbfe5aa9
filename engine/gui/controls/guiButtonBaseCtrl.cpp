/*
 * Turns mouse, accelerator and key input into one press and release cycle: the press sets
 * mDepressed, and the release clears it and calls onAction. onAction changes the on state by
 * button type, runs "onClick" and then hands over to the parent's action. Radio buttons keep their
 * group exclusive by messaging their siblings, each of which settles its own state in onMessage.
 * Callbacks can delete the button at several points, so the code either watches itself across the
 * call or touches no member afterwards.
 */
#include "gui/controls/guiButtonBaseCtrl.h"

#include "audio/audio.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/keyCodes.h"

IMPLEMENT_CONOBJECT(GuiButtonBaseCtrl);

namespace
{
const FieldEnumTable::Entry gButtonTypeEntries[] = {
   {GuiButtonBaseCtrl::ButtonTypePush, "PushButton"},
   {GuiButtonBaseCtrl::ButtonTypeCheck, "ToggleButton"},
   {GuiButtonBaseCtrl::ButtonTypeRadio, "RadioButton"},
};
// The count must match the number of entries above.
const FieldEnumTable gButtonTypeTable = {3, gButtonTypeEntries};

// The modifier must be exactly zero, so Return or Space together with Shift is not a press.
bool isPressKey(const GuiEvent& event)
{
   return event.modifier == 0 && (event.keyCode == KeyCode::KeyReturn || event.keyCode == KeyCode::KeySpace);
}
} // namespace

GuiButtonBaseCtrl::GuiButtonBaseCtrl()
{
   mButtonText.assign("Button");
   mButtonTextID = StringTable->insert("");
   mActive = true;
}

void GuiButtonBaseCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("GuiButtonBaseCtrl");
   addProtectedField("text", TypeCaseString, Offset(mButtonText, GuiButtonBaseCtrl),
                     &setOwnedTextField<GuiButtonBaseCtrl, &GuiButtonBaseCtrl::mButtonText>);
   addField("textID", TypeString, Offset(mButtonTextID, GuiButtonBaseCtrl));
   addField("groupNum", TypeS32, Offset(mRadioGroup, GuiButtonBaseCtrl));
   addField("buttonType", TypeEnum, Offset(mButtonType, GuiButtonBaseCtrl), 1, &gButtonTypeTable);
   addField("useMouseEvents", TypeBool, Offset(mUseMouseEvents, GuiButtonBaseCtrl));
   endFieldGroup("GuiButtonBaseCtrl");
}

bool GuiButtonBaseCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // The console variable decides the state on waking: it replaces what mStateOn held before, and
   // an unset or empty variable means off.
   if (mConsoleVariable && mConsoleVariable[0])
   {
      const char* value = Con::getVariable(mConsoleVariable);
      mStateOn = value && value[0] && Str::toBool(value);
   }
   if (mButtonTextID && mButtonTextID[0])
      setTextID(mButtonTextID);
   return true;
}

void GuiButtonBaseCtrl::setText(const char* text)
{
   mButtonText.assign(text);
}

void GuiButtonBaseCtrl::setTextID(const char* variableName)
{
   // -1 stands for a variable that holds no id, in which case the old caption and name stay. If
   // the id is there but has no string, the name is stored and the caption stays.
   const S32 id = Con::getIntVariable(variableName, -1);
   if (id == -1)
      return;
   mButtonTextID = StringTable->insert(variableName);
   if (const char* text = getLangString(U32(id)))
      setText(text);
}

const char* GuiButtonBaseCtrl::getValueText()
{
   return mStateOn ? "1" : "0";
}

// Unlike setStateOn, this works for every button type and while inactive, and it also writes the
// console variable.
void GuiButtonBaseCtrl::setValueText(const char* text)
{
   mStateOn = Str::toBool(text);
   setVariable(mStateOn ? "1" : "0");
   setDirty();
}

void GuiButtonBaseCtrl::setStateOn(bool on)
{
   if (!mActive)
      return;
   if (mButtonType == ButtonTypeCheck)
      mStateOn = on;
   else if (mButtonType == ButtonTypeRadio)
   {
      // The message goes out before the assignment so that the value asked for has the last word:
      // onMessage would switch the sender itself on, even for a call with false. Push buttons keep
      // their state here.
      messageSiblings(mRadioGroup);
      mStateOn = on;
   }
   setDirty();
}

void GuiButtonBaseCtrl::playSound(bool buttonDown)
{
   if (!mProfile)
      return;
   AudioProfile* sound = buttonDown ? mProfile->mSoundButtonDown.get() : mProfile->mSoundButtonOver.get();
   if (!sound)
      return;
   if (U32 handle = alxCreateSourceFromProfile(sound))
      alxPlayHandle(handle);
}

// ---- the mouse ---------------------------------------------------------------------------------

void GuiButtonBaseCtrl::pressWithMouse()
{
   // Taking the focus and the mouse raise callbacks of other controls, which may delete this one.
   if (mProfile && mProfile->mCanKeyFocus && !setFirstResponder())
      return;
   playSound(true);
   if (!mouseLock())
      return;
   // Set only once the mouse is locked, because the release depends on that lock.
   mDepressed = true;
   setDirty();
}

void GuiButtonBaseCtrl::releaseWithMouse()
{
   if (!mouseUnlock())
      return;
   setDirty();
   // The action may delete this button (a Close button, say): clear the state first and touch
   // nothing afterwards.
   if (mDepressed)
   {
      // mDepressed is false here if the mouse was dragged off the button, so letting go outside
      // cancels the click.
      mDepressed = false;
      onAction();
   }
}

void GuiButtonBaseCtrl::onMouseDown(const GuiEvent& event)
{
   if (mActive)
      pressWithMouse();
}

void GuiButtonBaseCtrl::onMouseUp(const GuiEvent& event)
{
   if (mActive)
      releaseWithMouse();
}

void GuiButtonBaseCtrl::onMouseEnter(const GuiEvent& event)
{
   setDirty();
   if (mUseMouseEvents)
   {
      // The script callback may delete the button, and the lines below still use its members.
      WatchedObjectPtr<GuiButtonBaseCtrl> alive(this);
      Con::executeArgs(this, 1, "onMouseEnter");
      if (!alive)
         return;
   }
   // A locked mouse means that a press is in progress: coming back onto the button presses it
   // again, just as leaving it lifts the press. The hover sound is only for entering without a
   // press.
   if (isMouseLocked())
      mDepressed = true;
   else if (mActive)
      playSound(false);
   mMouseOver = true;
}

void GuiButtonBaseCtrl::onMouseLeave(const GuiEvent& event)
{
   setDirty();
   if (mUseMouseEvents)
   {
      WatchedObjectPtr<GuiButtonBaseCtrl> alive(this);
      Con::executeArgs(this, 1, "onMouseLeave");
      if (!alive)
         return;
   }
   if (isMouseLocked())
      mDepressed = false;
   mMouseOver = false;
}

void GuiButtonBaseCtrl::onRightMouseUp(const GuiEvent& event)
{
   Con::executeArgs(this, 1, "onRightClick");
}

// ---- accelerators and keys ---------------------------------------------------------------------

void GuiButtonBaseCtrl::onAcceleratorDown(U32 index)
{
   if (!mActive)
      return;
   mDepressed = true;
   // Comes last, since taking the focus may delete this button.
   if (mProfile && mProfile->mTabable)
      setFirstResponder();
}

void GuiButtonBaseCtrl::onAcceleratorUp(U32 index)
{
   if (!mActive)
      return;
   setDirty();
   if (mDepressed)
   {
      mDepressed = false;
      onAction();
   }
}

bool GuiButtonBaseCtrl::onKeyDown(const GuiEvent& event)
{
   // An inactive button reports the key as handled, so the parent does not get to see it.
   if (!mActive)
      return true;
   if (isPressKey(event))
   {
      mDepressed = true;
      playSound(true);
      return true;
   }
   return Parent::onKeyDown(event);
}

bool GuiButtonBaseCtrl::onKeyUp(const GuiEvent& event)
{
   if (!mActive)
      return true;
   // Requires a press seen earlier, so a key that went down while another control had the focus
   // does not click this one on release.
   if (mDepressed && isPressKey(event))
   {
      mDepressed = false;
      onAction();
      return true;
   }
   return Parent::onKeyUp(event);
}

// ---- the action ------------------------------------------------------------------------------------

void GuiButtonBaseCtrl::onAction()
{
   if (!mActive)
      return;

   if (mButtonType == ButtonTypeCheck)
   {
      mStateOn = !mStateOn;
      setVariable(mStateOn ? "1" : "0");
   }
   else if (mButtonType == ButtonTypeRadio)
   {
      // A click can only switch a radio button on; clicking the one that is already on leaves it
      // on.
      mStateOn = true;
      messageSiblings(mRadioGroup);
   }
   setDirty();

   // "onClick" may delete the button; then its command has nobody to run for.
   WatchedObjectPtr<GuiButtonBaseCtrl> alive(this);
   if (isMethod("onClick"))
      Con::executeArgs(this, 1, "onClick");
   // The parent's action runs after "onClick", so a handler sees the new state before the command
   // does.
   if (alive)
      Parent::onAction();
}

void GuiButtonBaseCtrl::onMessage(GuiControl* sender, S32 message)
{
   Parent::onMessage(sender, message);
   // The message number is the group number. When B is clicked among A, B and C in group 2, A and
   // C see a foreign sender and go off, while radio buttons of group 3 ignore it. Siblings left at
   // the default -1 form a group as well.
   if (message == mRadioGroup && mButtonType == ButtonTypeRadio)
   {
      setDirty();
      mStateOn = (sender == this);
   }
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(GuiButtonBaseCtrl, performClick, void, 2, 2, "() Acts as if the button were clicked.")
{
   // Goes straight to the action, without sound, focus or pressed look; an inactive button ignores
   // it there.
   object->onAction();
}

CONSOLE_METHOD(GuiButtonBaseCtrl, setText, void, 3, 3, "(string text) Sets the caption.")
{
   object->setText(argv[2]);
}

CONSOLE_METHOD(GuiButtonBaseCtrl, setTextID, void, 3, 3, "(string variableName) Takes the caption from the language table, by the id the variable holds.")
{
   object->setTextID(argv[2]);
}

CONSOLE_METHOD(GuiButtonBaseCtrl, getText, const char*, 2, 2, "() The caption.")
{
   return object->getText();
}

CONSOLE_METHOD(GuiButtonBaseCtrl, setStateOn, void, 3, 3, "(bool on) Sets the state of a toggle or radio button.")
{
   object->setStateOn(Str::toBool(argv[2]));
}
