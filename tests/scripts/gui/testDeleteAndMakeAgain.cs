// needs: display
// What an object holds outside its memory goes when it is deleted, not when its memory comes back
// at the end of the pass: each resource is deleted and made again within one script, with no
// frame between, and the new one works. The canvas is also deleted and made again from inside
// the window's own set-up (the first "resetCanvas", raised while createCanvas opens the window).
exec("../lib/check.cs");

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = "40 80 160 255"; };

$resets = 0;
function resetCanvas()
{
   $resets++;
   if ($resets != 1)
   {
      if (isObject(Canvas))
         Canvas.repaint();
      return;
   }
   // The first reset, inside createCanvas: the canvas is made here (and made again).
   if (isObject(Canvas))
      Canvas.delete();
   $innerCreated = createCanvas("inner");
   $innerCanvas = Canvas.getId();
   Canvas.delete();
   $innerAgain = createCanvas("inner again");
   $innerCanvas = Canvas.getId();
}

checkTrue("createCanvas with a reset that makes the canvas twice", createCanvas("Delete and make again", 640, 480));
checkTrue("the reset ran inside it", $resets >= 1);
checkTrue("the canvas made inside the reset", $innerCreated && $innerAgain);
checkEqual("it is the canvas", Canvas.getId(), $innerCanvas);

new GuiControl(AgainScreen) { extent = "640 480"; };
Canvas.setContent(AgainScreen);
Canvas.repaint();

// The canvas deleted and made again in one go.
%old = Canvas.getId();
Canvas.delete();
checkFalse("the old canvas left at once", isObject(%old));
checkTrue("a canvas made again in the same pass", createCanvas("again", 640, 480));
checkTrue("it exists", isObject(Canvas) && Canvas.getId() != %old);
new GuiControl(AgainScreen2) { extent = "640 480"; };
Canvas.setContent(AgainScreen2);
Canvas.repaint();

// A file still open for writing, deleted and opened again for writing.
%path = "deleteAndMakeAgain.txt";
%f = new FileObject();
checkTrue("first open for writing", %f.openForWrite(%path));
%f.writeLine("first");
%f.delete();
%g = new FileObject();
checkTrue("opened again for writing in the same pass", %g.openForWrite(%path));
%g.writeLine("second");
%g.close();
checkTrue("read back", %g.openForRead(%path));
checkEqual("the second write is what the file holds", %g.readLine(), "second");
%g.delete();


schedule(100, 0, "finish");
function finish()
{
   checkTrue("the canvas still draws a frame later", isObject(Canvas));
   Canvas.repaint();
   checkDone();
}
