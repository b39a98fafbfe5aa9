// needs: display
// Windowed modes larger than the desktop: the preference at canvas creation, setRes and
// setScreenMode with absurd sizes all get a window no larger than the desktop's work area, answer
// true for it, and the frames drawn afterwards run (a window of the size asked for overflowed the
// drawing library's buffers on the next frame). getRes tells the size really set.
exec("../lib/check.cs");

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "99999 99999 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   fillColor = "30 60 160 255";
};

// The virtual display the tests run on has no panels: its work area is the whole screen.
$Oversized::desktop = getWords(getDesktopResolution(), 0, 1);

checkTrue("createCanvas with an oversized preference opens the window", createCanvas("Oversized window test"));
checkEqual("the window got the work area", getWords(getRes(), 0, 1), $Oversized::desktop);
Canvas.setContent(new GuiControl(OversizedContent) { position = "0 0"; extent = "640 480"; });

// Each step asks for a mode, then lets a few frames be drawn before the next one.
$Oversized::step = 0;
$Oversized::frames = 0;

function Oversized::ask(%step)
{
   switch (%step)
   {
      case 0:
         checkTrue("setRes(99999, 99999) answers true", setRes(99999, 99999));
         checkEqual("setRes(99999, 99999) gets the work area", getWords(getRes(), 0, 1), $Oversized::desktop);
      case 1:
         checkTrue("setRes(800, 600) answers true", setRes(800, 600));
         checkEqual("a mode inside the desktop is kept", getWords(getRes(), 0, 1), "800 600");
      case 2:
         checkTrue("setScreenMode at the largest integer answers true",
                   setScreenMode(2147483647, 2147483647, 32, false));
         checkEqual("setScreenMode at the largest integer gets the work area", getWords(getRes(), 0, 1),
                    $Oversized::desktop);
      case 3:
         // A negative size reads as an enormous unsigned one.
         checkTrue("setRes(-1, -1) answers true", setRes(-1, -1));
         checkEqual("setRes(-1, -1) gets the work area", getWords(getRes(), 0, 1), $Oversized::desktop);
         checkEqual("the preference records the mode really set", getWords($pref::Video::windowedRes, 0, 1),
                    $Oversized::desktop);
      default:
         return false;
   }
   return true;
}

function Oversized::frame()
{
   Canvas.repaint();
   $Oversized::frames++;
   if ($Oversized::frames % 3 == 0)
   {
      if (!Oversized::ask($Oversized::step))
      {
         checkTrue("frames were drawn after every change", $Oversized::frames >= 12);
         checkDone();
         return;
      }
      $Oversized::step++;
   }
   schedule(20, 0, "Oversized::frame");
}

schedule(20, 0, "Oversized::frame");
