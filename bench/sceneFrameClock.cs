// The frame clock the bench scenes share; the runners copy it beside the scene's main.cs. The
// scene makes its graph with class "BenchClock", sets $Warmup and $Timed (and $LogOneFrame to write
// the OpenGL call log of one frame to gl_log.txt), then calls showBenchScene. The time of a frame is
// the real time between consecutive scene renders; after the timed frames the median is printed
// and the engine quits.

/// One scene window of width x height pixels, one world unit a pixel, centred on the origin.
function showBenchScene(%width, %height)
{
   new GuiControl(BenchContent) { profile = "BenchBackground"; position = "0 0"; extent = %width SPC %height;
      new z2dSceneWindow(BenchWindow) { position = "0 0"; extent = %width SPC %height; };
   };
   Canvas.setContent(BenchContent);
   Canvas.cursorOff();
   BenchWindow.setSceneGraph(BenchScene);
   BenchWindow.setCurrentCameraArea(-%width / 2, -%height / 2, %width / 2, %height / 2);
}

$Frame = 0;
$Last = 0;
function BenchClock::onUpdateScene(%this)
{
   %now = getRealTime();
   $Frame++;
   if ($Frame > $Warmup + 1)
      $Times[$Frame - $Warmup - 2] = %now - $Last;
   $Last = %now;
   // One frame of the call log, between two renders.
   if ($LogOneFrame && $Frame == $Warmup - 1)
      GLEnableLogging(true);
   if ($LogOneFrame && $Frame == $Warmup)
      GLEnableLogging(false);
   if ($Frame == $Warmup + 1 + $Timed)
      schedule(0, 0, "finishBench");
}

function finishBench()
{
   // Median by counting: the times are whole milliseconds.
   for (%i = 0; %i < $Timed; %i++)
      $Count[$Times[%i]]++;
   %seen = 0;
   for (%t = 0; %seen < $Timed / 2; %t++)
      %seen += $Count[%t];
   echo("zemora frame median " @ (%t - 1) @ " ms over " @ $Timed @ " frames");
   quit();
}
