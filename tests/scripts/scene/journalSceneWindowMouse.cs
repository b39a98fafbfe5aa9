// Mouse input of a played journal on a scene window: the window's callbacks and those of two
// adjacent scene objects are noted for the journal's checks, so the order of leave, enter and
// move is seen as a player's moves make it. Played by the Z2D test program
// (window/sceneWindowScreenTest.cpp).
//
// The 320 x 240 window shows the default 100 x 75 camera: 0.3125 world units a pixel, world (0, 0)
// at pixel (160, 120). WestBox covers world x -10 to 0 (pixels 128 to 160), EastBox 0 to 10
// (pixels 160 to 192), both 10 high about y = 0.
// check.cs first: it keeps the helper below from being compiled into the source tree.
exec("../lib/check.cs");
exec("../gui/journalCanvas.cs");

new z2dSceneGraph(MouseJournalScene);
function MouseJournal::box(%name, %noteName, %x)
{
   %box = new z2dSceneObject(%name) { scenegraph = MouseJournalScene; };
   %box.setSize("10 10");
   %box.setPosition(%x SPC 0);
   %box.setUseMouseEvents(true);
   %box.noteName = %noteName;
   return %box;
}
MouseJournal::box(WestBox, "west", -5);
MouseJournal::box(EastBox, "east", 5);

new GuiControl(MouseJournalScreen)
{
   position = "0 0";
   extent = "640 480";

   new z2dSceneWindow(MouseJournalWindow)
   {
      position = "0 0";
      extent = "320 240";
      useObjectMouseEvents = true;
   };
};
MouseJournalWindow.setSceneGraph(MouseJournalScene);

function MouseJournalWindow::onMouseEnter(%this, %modifier, %point, %clicks) { JournalCanvas::note("window.enter"); }
function MouseJournalWindow::onMouseLeave(%this, %modifier, %point, %clicks) { JournalCanvas::note("window.leave"); }
function MouseJournalWindow::onMouseMove(%this, %modifier, %point, %clicks) { JournalCanvas::note("window.move " @ %point); }
function MouseJournalWindow::onMouseDown(%this, %modifier, %point, %clicks) { JournalCanvas::note("window.down " @ %clicks); }
function MouseJournalWindow::onMouseUp(%this, %modifier, %point, %clicks) { JournalCanvas::note("window.up"); }

function MouseJournal::object(%object, %what, %point)
{
   JournalCanvas::note(%object.noteName @ "." @ %what @ " " @ %point);
}
function WestBox::onMouseEnter(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "enter", %point); }
function WestBox::onMouseLeave(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "leave", %point); }
function WestBox::onMouseMove(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "move", %point); }
function WestBox::onMouseDown(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "down", %point); }
function EastBox::onMouseEnter(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "enter", %point); }
function EastBox::onMouseLeave(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "leave", %point); }
function EastBox::onMouseMove(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "move", %point); }
function EastBox::onMouseDown(%this, %modifier, %point, %clicks) { MouseJournal::object(%this, "down", %point); }

JournalCanvas::play("Zemora journal scene window mouse", MouseJournalScreen);
