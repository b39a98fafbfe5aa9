// Keys of a played journal on a screen of three buttons that take the focus in turn, two
// accelerators and an action map under the canvas. Which button has the focus shows when space
// presses it; a key the canvas leaves reaches the action map's binding.
// check.cs first: it keeps the helper below from being compiled into the source tree.
exec("../lib/check.cs");
exec("journalCanvas.cs");

new GuiControlProfile(TabStopProfile : GuiDefaultProfile)
{
   tab = true;
   canKeyFocus = true;
};

new GuiControl(KeyScreen)
{
   position = "0 0";
   extent = "640 480";

   new GuiButtonCtrl(One) { profile = TabStopProfile; position = "20 20"; extent = "100 30"; command = "JournalCanvas::note(One);"; };
   new GuiButtonCtrl(Two) { profile = TabStopProfile; position = "20 60"; extent = "100 30"; command = "JournalCanvas::note(Two);"; };
   new GuiButtonCtrl(Three) { profile = TabStopProfile; position = "20 100"; extent = "100 30"; command = "JournalCanvas::note(Three);"; };
   // A command runs with $ThisControl naming its control.
   new GuiControl(NextPage) { position = "200 20"; extent = "10 10"; accelerator = "ctrl tab"; command = "JournalCanvas::note(\"ctrl tab\" SPC $ThisControl.getName());"; };
   new GuiControl(Select) { position = "200 40"; extent = "10 10"; accelerator = "shift a"; command = "JournalCanvas::note(\"shift a\");"; };
   // Without a command the control's onAction runs.
   new GuiControl(Pick) { position = "200 60"; extent = "10 10"; accelerator = "alt x"; };
   // An inactive control keeps its accelerator, which then does nothing.
   new GuiControl(Asleep) { position = "200 80"; extent = "10 10"; accelerator = "ctrl b"; command = "JournalCanvas::note(\"ctrl b\");"; };
};
NextPage.setActive(true);
Select.setActive(true);
Pick.setActive(true);

function Pick::onAction(%this)
{
   JournalCanvas::note("onAction" SPC %this.getName());
}

new ActionMap(JournalKeyMap);
JournalKeyMap.bind(keyboard, "a", keyA);
JournalKeyMap.bind(keyboard, "b", keyB);
JournalKeyMap.push();

function keyA(%value)
{
   JournalCanvas::note("map a" SPC %value);
}

function keyB(%value)
{
   JournalCanvas::note("map b" SPC %value);
}

JournalCanvas::play("Zemora journal keys", KeyScreen);
