// Image maps as a game declares and queries them, run by the engine itself: the script methods,
// the three global callbacks, locks from script, recompiling all maps, and maps read from stored
// and deflated zip entries. The test that runs it draws the sheets with Pillow beside it.
// The shared checks are exec-ed by the main script that runs this one.

function onImageMapPackStart(%name) { $Pack = $Pack @ "start " @ %name @ " "; }
function onImageMapPackEnd(%name) { $Pack = $Pack @ "end " @ %name @ " "; }
function onImageMapError(%name, %code, %text) { $Errors = $Errors @ %name @ ":" @ %code @ ":" @ %text @ ";"; }

$Pack = "";
datablock z2dImageMapDatablock(Sheet)
{
   imageName = "./cells100x64";
   imageMode = CELL;
   cellWidth = 32;
   cellHeight = 32;
   filterMode = NONE;
   preload = false;
   allowUnload = true;
};
checkEqual("callbacks around the compile", $Pack, "start Sheet end Sheet ");
checkTrue("valid", Sheet.getIsValid());
checkEqual("mode", Sheet.getImageMapMode(), "CELL");
checkEqual("filter", Sheet.getFilterMode(), "NONE");
checkTrue("source name", strstr(Sheet.getSrcBitmapName(), "cells100x64") >= 0);
checkEqual("source size", Sheet.getSrcBitmapSize(), "100 64");
checkEqual("three columns of two rows", Sheet.getFrameCount(), 6);
checkEqual("frame size", Sheet.getFrameSize(5), "32 32");
checkEqual("frame page", Sheet.getFrameTexturePage(5), 0);
checkEqual("one page", Sheet.getTexturePageCount(), 1);
// Two rows of padded 34-texel cells need 68 rows: the page is 128 high.
checkEqual("page size", Sheet.getTexturePageSize(0), "128 128");
checkEqual("frames on the page", Sheet.getTexturePageFrameCount(0), 6);
checkEqual("frame out of range", Sheet.getFrameSize(6), "");
checkEqual("page out of range", Sheet.getTexturePageSize(-1), "");
Sheet.setFilterMode("fuzzy");
checkEqual("an unknown filter changes nothing", Sheet.getFilterMode(), "NONE");
Sheet.LoadImageMap();
Sheet.UnloadImageMap();

// Errors reach the callback with their code and text; the map stays, not valid.
$Errors = "";
datablock z2dImageMapDatablock(Missing) { imageName = "./nothing"; imageMode = FULL; };
checkEqual("missing file", $Errors, "Missing:2:Invalid Bitmap File!;");
checkFalse("missing is not valid", Missing.getIsValid());
checkEqual("missing has no frames", Missing.getFrameCount(), 0);

$Errors = "";
Sheet.cellWidth = 0;
checkFalse("a bad cell width fails the compile", Sheet.compile());
checkEqual("cell width error", $Errors, "Sheet:15:Invalid CELL Dimension!;");
Sheet.cellWidth = 50;
checkTrue("recompiled", Sheet.compile());
checkEqual("two columns now", Sheet.getFrameCount(), 4);

// Zip entries join the file system as the archive's path without ".zip".
datablock z2dImageMapDatablock(Stored) { imageName = "./sheets/stored"; imageMode = FULL; };
datablock z2dImageMapDatablock(Deflated) { imageName = "./sheets/deflated"; imageMode = FULL; };
checkTrue("stored entry", Stored.getIsValid());
checkTrue("deflated entry", Deflated.getIsValid());
checkEqual("stored size", Stored.getSrcBitmapSize(), "100 100");
checkEqual("deflated size", Deflated.getSrcBitmapSize(), "100 100");

datablock z2dImageMapDatablock(Joined) { imageMode = LINK; linkImageMaps = "Stored Deflated"; };
checkEqual("link mode", Joined.getImageMapMode(), "LINK");
checkEqual("link frames", Joined.getFrameCount(), 2);
checkEqual("link pages", Joined.getTexturePageCount(), 2);

$Pack = "";
recompileAllImageMaps();
checkTrue("every map recompiled", strstr($Pack, "start Sheet") >= 0 && strstr($Pack, "start Stored") >= 0 && strstr($Pack, "start Joined") >= 0);

checkDone();
