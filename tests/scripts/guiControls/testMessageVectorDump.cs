// A message vector as a chat script keeps it: lines with tabs, quotes, backslashes, colour bytes
// and line breaks dumped to the per-user folder and read back, a name the folder refuses, and the
// errors of bad indexes. readMessageVectorDump.py reads the same file byte for byte.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new MessageVector(Chat);
Chat.pushBackLine("plain words");
Chat.pushBackLine("a\tb \"quoted\" back\\slash it's", 5);
Chat.pushBackLine("\c1red\cr normal \x10saved\x08", -3);
Chat.pushBackLine("two\nlines\r", 2147483647);
Chat.pushFrontLine("first");

Chat.dump("chatDump.txt", "chat log");
%file = new FileObject();
checkTrue("the dump opens", %file.openForRead("chatDump.txt"));
checkEqual("header", %file.readLine(), "chat log");
checkEqual("count", %file.readLine(), "5");
checkEqual("line 0", %file.readLine(), "0 first");
checkEqual("line 1", %file.readLine(), "0 plain words");
checkEqual("line 2", %file.readLine(), "5 a\\tb \\\"quoted\\\" back\\\\slash it\\'s");
checkEqual("line 3", %file.readLine(), "-3 \\c1red\\cr normal \\x10saved\\x08");
checkEqual("line 4", %file.readLine(), "2147483647 two\\nlines\\r");
checkTrue("nothing more", %file.isEOF());
%file.close();

// Without a header the count comes first.
Chat.dump("chatDumpBare.txt");
checkTrue("the bare dump opens", %file.openForRead("chatDumpBare.txt"));
checkEqual("bare count", %file.readLine(), "5");
%file.close();
%file.delete();

// A name that climbs out of the folder writes nothing.
Chat.dump("../escaped.txt");
checkFalse("no file outside the folder", isFile("../escaped.txt"));

// Bad indexes answer with the documented values.
checkEqual("text out of range", Chat.getLineText(5), "");
checkEqual("tag out of range", Chat.getLineTag(-1), "0");
checkEqual("insert past the end", Chat.insertLine(6, "x"), "0");
checkEqual("delete past the end", Chat.deleteLine(5), "0");
Chat.delete();
checkDone();
