// needs: display
// The canvas on a real window: with the OpenGL device allowed, createCanvas opens the window, a
// screen of a button, a text and a picture is shown and drawn for some frames, the button's command
// runs when it is clicked, and a screenshot of the window lands in a file of plausible size.
exec("../lib/check.cs");

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = false;
   fillColor = "200 40 40 255";
   border = 1;
   borderColor = "40 200 40 255";
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "20 24 32 255";
   modal = true;
};
new GuiControlProfile(ScreenBackgroundProfile : GuiDefaultProfile)
{
   opaque = true;
   border = 0;
   fillColor = "30 60 160 255";
};

checkTrue("createCanvas opens the window", createCanvas("Zemora screen test", 640, 480));
checkTrue("the canvas object exists", isObject(Canvas));

new GuiControl(ScreenTestContent)
{
   profile = "ScreenBackgroundProfile";
   position = "0 0";
   extent = "640 480";
   horizSizing = "width";
   vertSizing = "height";

   new GuiButtonCtrl(ScreenTestButton)
   {
      position = "20 20";
      extent = "120 30";
      text = "Press";
      command = "$ScreenTest::pressed++;";
   };
   new GuiTextCtrl(ScreenTestText)
   {
      position = "20 70";
      extent = "200 20";
      text = "Some text";
   };
   new GuiBitmapCtrl(ScreenTestPicture)
   {
      position = "160 100";
      extent = "64 64";
   };
};

Canvas.setContent(ScreenTestContent);
checkEqual("the canvas shows the screen", Canvas.getContent(), ScreenTestContent.getId());
checkTrue("the button is awake", ScreenTestButton.isAwake());
checkTrue("the text is awake", ScreenTestText.isAwake());
checkTrue("the picture is awake", ScreenTestPicture.isAwake());

$ScreenTest::pressed = 0;
ScreenTestButton.performClick();
checkEqual("the button's command ran once", $ScreenTest::pressed, 1);

// The screenshot goes outside the source tree, under a name no other run shares.
$ScreenTest::shot = "/tmp/zemoraCanvasOnScreen-" @ getRealTime() @ "-" @ getRandom(1000000) @ ".png";
$ScreenTest::frames = 0;

function ScreenTest::frame()
{
   Canvas.repaint();
   $ScreenTest::frames++;
   if ($ScreenTest::frames < 10)
   {
      schedule(30, 0, "ScreenTest::frame");
      return;
   }
   screenShot($ScreenTest::shot, "PNG");
   // A 640x480 PNG of flat colour and some text: larger than the header, far smaller than raw.
   %size = fileSize($ScreenTest::shot);
   checkTrue("the screenshot is written (" @ %size @ " bytes)", %size > 100 && %size < 640 * 480 * 3);
   fileDelete($ScreenTest::shot);
   checkFalse("the screenshot is removed again", fileSize($ScreenTest::shot) > 0);
   checkDone();
}

schedule(30, 0, "ScreenTest::frame");
