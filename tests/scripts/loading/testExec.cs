// Loading scripts and asking the script engine about itself. Names are relative to the current
// directory, which is the entry script's folder.
exec("../lib/check.cs");

checkTrue("exec of a helper", exec("helper.cs"));
checkEqual("helper ran once", $helperLoaded, 1);
checkTrue("helper function defined", isFunction("helperTwice"));
checkEqual("call by name", call("helperTwice", 21), 42);
checkFalse("missing script", exec("absent.cs"));
checkFalse("name without extension", exec("absent"));

checkEqual("eval result", eval("return 6 * 7;"), 42);
checkTrue("method lookup", isMethod("SimObject", "getId"));
checkFalse("unknown namespace", isMethod("NoSuchNamespace", "getId"));
checkEqual("variable by name", getVariable("$helperLoaded"), 1);
checkEqual("version", getVersionNumber(), 1430);

$deleteMe::a = 1;
$deleteMe::b = 2;
deleteVariables("$deleteMe::*");
checkEqual("deleted variable", $deleteMe::a, "");

checkEqual("words", getWords("a b c d", 1, 2), "b c");
checkEqual("fields", getFieldCount("a\tb\tc"), 3);
checkEqual("sub-string", getSubStr("hello", 1, 3), "ell");
checkEqual("file name parts", fileBase("dir/name.ext") @ fileExt("dir/name.ext"), "name.ext");
checkDone();
