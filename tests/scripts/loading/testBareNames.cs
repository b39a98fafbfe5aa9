// A name without a directory is a file of the game's folder (the entry script's folder, this
// test's own), found like a name with a directory part.
exec("../lib/check.cs");

checkTrue("a bare name", isFile("helper.cs"));
checkTrue("the test itself", isFile("testBareNames.cs"));
checkTrue("a name with a directory part", isFile("../lib/check.cs"));
checkFalse("a bare name that is missing", isFile("absent.txt"));
checkFalse("another folder's file is not this one's", isFile("check.cs"));
checkTrue("the checksum of a bare name", getFileCRC("helper.cs") != -1);

checkDone();
