// Mouse input of a played journal on an object view control: every callback the control raises
// is noted for the journal's checks, so click counts decide the double clicks exactly. Played by
// the Z2D test program (scene/window/guiObjectCtrlScreenTest.cpp); the shown object deletes itself on a
// double click, which the control must survive.
// check.cs first: it keeps the helper below from being compiled into the source tree.
exec("../lib/check.cs");
exec("../gui/journalCanvas.cs");

new z2dSceneGraph(JournalObjectScene);
new z2dSceneObject(JournalObjectShown);
JournalObjectShown.setSize("20 10");
JournalObjectScene.addToScene(JournalObjectShown);

new GuiControl(JournalObjectScreen)
{
   position = "0 0";
   extent = "640 480";

   new guiZ2DObjectCtrl(JournalObjectCtrl)
   {
      position = "0 0";
      extent = "300 300";
      useMouseEvents = true;
   };
};
JournalObjectCtrl.setSceneObject(JournalObjectShown);

function JournalObjectCtrl::onMouseEnter(%this) { JournalCanvas::note("enter"); }
function JournalObjectCtrl::onMouseLeave(%this) { JournalCanvas::note("leave"); }
function JournalObjectCtrl::onMouseDown(%this) { JournalCanvas::note("down"); }
function JournalObjectCtrl::onMouseUp(%this) { JournalCanvas::note("up"); }
function JournalObjectCtrl::onClick(%this) { JournalCanvas::note("click"); }
function JournalObjectCtrl::onDoubleClick(%this)
{
   JournalCanvas::note("double");
   if (isObject(JournalObjectShown))
      JournalObjectShown.delete();
}

// Called from the journal: what the control shows now.
function expectShown(%what, %expected)
{
   checkEqual(%what, JournalObjectCtrl.getSceneObject() !$= "", %expected);
}

JournalCanvas::play("Zemora journal object control", JournalObjectScreen);
