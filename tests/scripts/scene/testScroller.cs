// Scrollers: speeds turn into texture offsets per tick, offsets wrap a tick after they pass 1 (so
// interpolation across the wrap stays smooth), and the setters' forms and refusals.
exec("../lib/check.cs");

$timeAdvance = 32;
function near(%a, %b) { return mAbs(%a - %b) < 0.0001; }

datablock z2dImageMapDatablock(WholeMap) { imageName = "data/strip4"; imageMode = FULL; };
datablock z2dImageMapDatablock(CellMap) { imageName = "data/strip4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };

$Graph = new z2dSceneGraph() { class = "ScrollClock"; };

%s = new z2dScroller() { scenegraph = $Graph; Size = "100 50"; };
%s.setImageMap("CellMap");
checkEqual("a CELL map is refused", %s.getImageMap(), "");
%s.setImageMap("WholeMap");
%s.setImageMap("CellMap");
checkEqual("and the FULL one kept", %s.getImageMap(), "WholeMap");

%s.setRepeat(0, 3);
checkEqual("repeats at least 0.0001", %s.getRepeatX() SPC %s.getRepeatY(), "0.0001 3");
%s.setRepeat("1 2 3");
checkEqual("three words change nothing", %s.getRepeatX() SPC %s.getRepeatY(), "0.0001 3");
%s.setRepeat("2 1");
checkEqual("one argument of two words", %s.getRepeatX() SPC %s.getRepeatY(), "2 1");

%s.setScrollPolar(90, 10);
checkTrue("90 degrees scrolls along x", near(%s.getScrollX(), 10) && near(%s.getScrollY(), 0));
%s.setScrollPolar(450, 10);
checkTrue("450 degrees is 90", near(%s.getScrollX(), 10) && near(%s.getScrollY(), 0));
%s.setScrollPolar(0, 4);
checkTrue("0 degrees scrolls toward negative y", near(%s.getScrollX(), 0) && near(%s.getScrollY(), -4));
%s.setScroll(5, 6);
checkEqual("setScroll", %s.getScrollX() SPC %s.getScrollY(), "5 6");
%s.setScroll(0, 0);

// Positions: the two-axis method takes world units (x 2 / 100 along x), everything else offsets.
%s.setScrollPosition(25, 0);
checkEqual("25 world units at repeat 2 over 100 is half a repeat", %s.getScrollPositionX(), 0.5);
%s.setScrollPosition(175, 0);
checkEqual("wrapped into one repeat", %s.getScrollPositionX(), 0.5);
%s.setScrollPositionX(0.25);
checkEqual("the single-axis setter takes an offset", %s.getScrollPositionX(), 0.25);
%s.scrollPositionX = 1.75;
checkEqual("so does the field, wrapped", %s.scrollPositionX, 0.75);
%s.scrollX = 7;
checkEqual("the speed field", %s.getScrollX(), 7);

// 100 wide, repeat 2, 50 units a second: the offset moves 1.0 a second, 0.032 a tick.
$Steady = new z2dScroller() { scenegraph = $Graph; Size = "100 50"; imageMap = "WholeMap"; repeatX = 2; scrollX = 50; };
// 0.05 a tick from 0.98: 1.03 after one tick, kept unwrapped for interpolation, 0.08 after two.
$Wrapping = new z2dScroller() { scenegraph = $Graph; Size = "100 50"; imageMap = "WholeMap"; repeatX = 2; scrollX = 78.125; };
$Wrapping.setScrollPositionX(0.98);
// Without an image map nothing moves.
$Idle = new z2dScroller() { scenegraph = $Graph; Size = "100 50"; scrollX = 50; };

function ScrollClock::onUpdateSceneTick(%this)
{
   $Ticks++;
   if ($Ticks == 1)
      checkTrue("1.03 after the first tick", near($Wrapping.getScrollPositionX(), 1.03));
   if ($Ticks == 2)
      checkTrue("0.08 on the next", near($Wrapping.getScrollPositionX(), 0.08));
   if ($Ticks == 10)
   {
      checkTrue("0.32 after ten ticks", near($Steady.getScrollPositionX(), 0.32));
      checkEqual("a scroller without a map stays", $Idle.getScrollPositionX(), 0);
      checkDone();
   }
}
