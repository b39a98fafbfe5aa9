// Static sprites' image map and frame: the refusals keep what was set before.
exec("../lib/check.cs");

datablock z2dImageMapDatablock(StripMap) { imageName = "data/strip4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };
datablock z2dImageMapDatablock(WholeMap) { imageName = "data/strip4"; imageMode = FULL; };

%s = new z2dStaticSprite() { };
checkEqual("no image map at first", %s.getImageMap(), "");
%s.frame = 2;
checkEqual("the frame field without a map changes nothing", %s.getFrame(), 0);
checkFalse("setFrame without a map is refused", %s.setFrame(1));
checkFalse("an empty name fails", %s.setImageMap(""));
checkFalse("an unknown map fails", %s.setImageMap("NoSuchMap"));

checkTrue("a map and a frame", %s.setImageMap("StripMap", 3));
checkEqual("both stored", %s.getImageMap() SPC %s.getFrame(), "StripMap 3");
checkFalse("frame 4 of 4 is refused", %s.setImageMap("WholeMap", 4));
checkFalse("so is -1", %s.setImageMap("WholeMap", -1));
checkEqual("keeping the previous map and frame", %s.getImageMap() SPC %s.getFrame(), "StripMap 3");
checkTrue("the frame alone", %s.setFrame(1));
checkFalse("past the frames", %s.setFrame(4));
checkEqual("the frame field reads the frame", %s.frame, 1);
%s.frame = 2;
checkEqual("and sets it", %s.getFrame(), 2);
%s.imageMap = "WholeMap";
checkEqual("the map field keeps the frame, which the whole map lacks", %s.getImageMap() SPC %s.getFrame(), "StripMap 2");
%s.frame = 0;
%s.imageMap = "WholeMap";
checkEqual("frame 0 then the map field", %s.imageMap SPC %s.getFrame(), "WholeMap 0");
%s.delete();
checkDone();
