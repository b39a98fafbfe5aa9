// What the journal-driven canvas scripts share (journalClickCounts.cs, journalKeys.cs). The gui
// test program (tests/gui/guiJournalScriptTest.cpp) writes a journal of raw input records, runs
// one of those scripts with the journal's path as the last argument, and reads what it printed.
// The journal carries console lines between its records that check what the screen heard so far
// (each runs before the records after it), and it ends with checkDone(). The scripts exec
// ../lib/check.cs before this file.

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = true;
   fillColor = "40 60 90 255";
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "0 0 0 255";
   modal = true;
};

// What the screen heard since the last check, "; " between the entries.
$JournalCanvas::heard = "";

function JournalCanvas::note(%what)
{
   $JournalCanvas::heard = $JournalCanvas::heard $= "" ? %what : $JournalCanvas::heard @ "; " @ %what;
}

// Called from the journal's console lines.
function expectHeard(%what, %expected)
{
   checkEqual(%what, $JournalCanvas::heard, %expected);
   $JournalCanvas::heard = "";
}

// Opens the window with the screen and plays the journal named by the last argument. Without a
// display device the test program is told so and skips.
function JournalCanvas::play(%title, %screen)
{
   if (!createCanvas(%title, 640, 480))
   {
      echo("NO CANVAS");
      cancel($Check::watchdog);
      quit();
      return;
   }
   Canvas.setContent(%screen);
   Canvas.cursorOn();
   playJournal($Game::argv[$Game::argc - 1]);
}
