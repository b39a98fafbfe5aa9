// Clicks of a played journal on a mouse-event control that fills the canvas: every press reports
// its click count to the script. The journal's time records make the timing exact, so the
// double-click limits (500 ms and 4 x 4 pixels) are met or missed by one millisecond or pixel.
// check.cs first: it keeps the helper below from being compiled into the source tree.
exec("../lib/check.cs");
exec("journalCanvas.cs");

new GuiMouseEventCtrl(ClickPad)
{
   position = "0 0";
   extent = "640 480";
};

function ClickPad::onMouseDown(%this, %modifier, %point, %clicks)
{
   JournalCanvas::note("left" SPC %clicks);
}

function ClickPad::onRightMouseDown(%this, %modifier, %point, %clicks)
{
   JournalCanvas::note("right" SPC %clicks);
}

JournalCanvas::play("Zemora journal clicks", ClickPad);
