// The containers as a game script sees them: a stack's placement in both vertical orders, a
// rollout's fields, instant changes and its animated collapse and expansion with their callbacks,
// a tab book's pages made by script, selected by index and name, with a stray control moved into
// the active page, and a window's fields saved and read back.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(GuiTabPageProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

// ---- stack ----
new GuiStackControl(Stack) {
   extent = "100 10"; Padding = 5;
   new GuiControl(StackA) { extent = "10 20"; };
   new GuiControl(StackB) { extent = "10 30"; };
   new GuiControl(StackC) { extent = "10 40"; };
};
checkEqual("stacked top to bottom", StackA.position SPC StackB.position SPC StackC.position, "0 0 0 25 0 60");
checkEqual("stretched across", StackB.extent, "100 30");
checkEqual("sized to the children", Stack.extent, "100 105");
Stack.VertStacking = "Bottom to Top";
Stack.updateStack();
checkEqual("stacked bottom to top", StackA.position SPC StackB.position SPC StackC.position, "0 80 0 45 0 0");
checkEqual("the same size", Stack.extent, "100 105");
// Sizes no screen has stay inside the coordinate range instead of overflowing.
Stack.Padding = 2147483647;
Stack.updateStack();
checkEqual("a huge padding is held at the coordinate range", getWord(Stack.extent, 1), 67108864);
Stack.delete();

// ---- tab book ----
function Book::onTabSelected(%this, %text) { $tabs = $tabs @ "[" @ %text @ "]"; }
new GuiTabBookCtrl(Book) { extent = "300 200"; };
$tabs = "";
Book.addPage();
Book.addPage();
checkEqual("pages added", Book.getCount(), 2);
%first = Book.getObject(0);
checkEqual("page name", %first.getName(), "TabBookPage" @ Book.getId() @ "_" @ %first.getId());
checkEqual("page profile and text", %first.profile SPC %first.text, "GuiTabPageProfile TabPage");
checkEqual("each new page selected", $tabs, "[TabPage][TabPage]");
%first.setText("Options");
$tabs = "";
Book.selectPage(0);
Book.selectPage(2);
Book.selectPage(-1);
checkEqual("selectPage by index, out of range ignored", $tabs, "[Options]");
checkTrue("the selected page shows", %first.visible);
checkFalse("the other page is hidden", Book.getObject(1).visible);
Book.selectPageName("OPTIONS");
checkEqual("selectPageName ignores case", $tabs, "[Options][Options]");
Book.add(new GuiButtonCtrl(Stray));
checkEqual("a stray control goes into the active page", Stray.getGroup().getId(), %first.getId());
Book.TabHeight = 2147483647;
Book.TabMargin = 2147483647;
Book.MinTabWidth = -2147483647;
Book.resize(0, 0, 300, 200);
checkEqual("huge tab sizes keep the pages inside the range", getWord(Book.getObject(1).position, 1), 67108864);
Book.delete();

// ---- window ----
new GuiWindowCtrl(Win) { canClose = false; resizeHeight = false; minSize = "120 90"; closeCommand = "quit();"; };
checkEqual("window defaults", Win.canMove SPC Win.canMinimize SPC Win.canMaximize SPC Win.resizeWidth, "1 1 1 1");
%file = "script-userdata/window.gui";
checkTrue("save", Win.save(%file));
Win.delete();
checkTrue("exec of the saved window", exec(%file));
checkEqual("fields read back", Win.canClose SPC Win.resizeHeight SPC Win.minSize SPC Win.closeCommand, "0 0 120 90 quit();");
Win.delete();

// ---- rollout ----
function Roll::onCollapsed(%this) { $rolled = $rolled @ "[collapsed " @ %this.extent @ "]"; checkExpand(); }
function Roll::onExpanded(%this) { $rolled = $rolled @ "[expanded " @ %this.extent @ "]"; finishRollout(); }

new GuiRolloutCtrl(Roll) { extent = "200 20"; Caption = "Group";
   new GuiControl(RollContent) { extent = "50 100"; };
};
checkEqual("not saved by default", Roll.canSave, 0);
checkEqual("expanded around its content", Roll.extent SPC Roll.isExpanded(), "200 124 1");
checkEqual("the content inside the margins", RollContent.position SPC RollContent.extent, "2 22 196 100");
Roll.Collapsed = true;
checkEqual("Collapsed collapses at once", Roll.extent SPC Roll.Collapsed SPC Roll.isExpanded(), "200 20 1 0");
Roll.instantExpand();
checkEqual("instantExpand", Roll.extent SPC Roll.Collapsed, "200 124 0");
Roll.Margin = "2147483647 -2147483647";
Roll.sizeToContents();
Roll.Margin = "2 2";
Roll.sizeToContents();
checkEqual("huge margins leave it whole", Roll.extent SPC RollContent.position, "200 124 2 22");
$rolled = "";
// The animations run on the engine's fixed steps; the callbacks carry the test on.
Roll.collapse();
checkEqual("the collapse has not happened yet", Roll.isExpanded(), 1);

function checkExpand()
{
   Roll.expand();
}

function finishRollout()
{
   checkEqual("animated both ways", $rolled, "[collapsed 200 20][expanded 200 124]");
   Roll.delete();
   checkDone();
}
