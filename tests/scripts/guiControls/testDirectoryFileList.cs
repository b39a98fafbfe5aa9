// The directory file list as a game script sees it: listing the current folder (the test's own) through
// tab-separated filters, refusing a missing folder and a climb out with "..", and reading the
// selection back as file names; the directory tree never wakes.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

%list = new GuiDirectoryFileListCtrl(Files);
checkTrue("setPath of the current folder", %list.setPath("/", "testPopUp*.cs\ttestListB*.cs"));
checkEqual("two patterns, either matches", %list.getItemCount(), 2);
%list.setFilter("testPopUp*.cs testListB*.cs");
checkEqual("one pattern with a space matches neither", %list.getItemCount(), 0);
%list.setFilter("TESTLISTBOX.CS");
checkEqual("case is ignored", %list.getItemText(0), "testListBox.cs");
checkEqual("a missing folder is refused", %list.setPath("no/such/folder"), false);
checkEqual("a climb out is refused", %list.setPath("/../.."), false);
checkEqual("the list stays", %list.getItemCount(), 1);
%list.setSelected(0);
checkEqual("getSelectedFile", %list.getSelectedFile(), "testListBox.cs");
checkEqual("getSelectedFiles", %list.getSelectedFiles(), "testListBox.cs");
%list.delete();

%tree = new GuiDirectoryTreeCtrl();
checkEqual("the tree is a control", %tree.getClassName(), "GuiDirectoryTreeCtrl");
%tree.delete();

checkDone();
