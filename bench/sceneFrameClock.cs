// The frame clock the bench scenes share; the runners copy it beside the scene's main.cs. The
// scene makes its graph with class "BenchClock", sets $Warmup and $Timed (and $LogOneFrame to write
// the OpenGL call log of one frame to gl_log.txt, $ShotFile to save what the window shows after the
// warm-up as a PNG file), then calls showBenchScene. The time of a frame is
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
// The real-time clock ticks in whole milliseconds and a frame may take less: frames are timed in
// groups of ten, each group's time over ten giving its frames' mean to a tenth of a millisecond,
// and the median of those means is printed. A peer that times its frames the same way compares
// like with like.
$GroupFrames = 10;
function BenchClock::onUpdateScene(%this)
{
   %now = getRealTime();
   $Frame++;
   if ($Frame > $Warmup)
      $Stamps[$Frame - $Warmup - 1] = %now;
   // One frame of the call log, between two renders.
   if ($LogOneFrame && $Frame == $Warmup - 1)
      GLEnableLogging(true);
   if ($LogOneFrame && $Frame == $Warmup)
      GLEnableLogging(false);
   // What the window shows after the warm-up, for the runner to compare with the peer's: taken
   // between frames, when the last one is whole (this call comes before the scene is drawn).
   if ($ShotFile !$= "" && $Frame == $Warmup)
      schedule(0, 0, "screenShot", $ShotFile, "PNG");
   if ($Frame == $Warmup + 1 + $Timed)
      schedule(0, 0, "finishBench");
}

function finishBench()
{
   %groups = mFloor($Timed / $GroupFrames);
   for (%g = 0; %g < %groups; %g++)
   {
      %mean = ($Stamps[(%g + 1) * $GroupFrames] - $Stamps[%g * $GroupFrames]) / $GroupFrames;
      // Insertion into the sorted means (a hundred of them).
      for (%i = %g; %i > 0 && $Means[%i - 1] > %mean; %i--)
         $Means[%i] = $Means[%i - 1];
      $Means[%i] = %mean;
   }
   echo("zemora frame median " @ mFloatLength($Means[mFloor(%groups / 2)], 1) @ " ms over " @ $Timed @ " frames");
   quit();
}
