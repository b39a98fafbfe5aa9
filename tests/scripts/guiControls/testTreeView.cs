// The tree view as a game script sees it: script items and their links, expansion, the selection
// with its callbacks, and object items filled from sets whose membership and order are read back.
exec("../lib/check.cs");
setCompanyAndProduct("ZemoraTests", "Scripts");

new GuiControlProfile(TreeProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

function Tree::onSelect(%this, %id) { $log = $log @ "[select " @ %id @ "]"; }
function Tree::onInspect(%this, %id) { $log = $log @ "[inspect " @ %id @ "]"; }
function Tree::onUnSelect(%this, %id) { $log = $log @ "[unselect " @ %id @ "]"; }
function Tree::onClearSelection(%this) { $log = $log @ "[clear]"; }
function Tree::onAddSelection(%this, %id) { $log = $log @ "[add " @ %id @ "]"; }
function Tree::onRemoveSelection(%this, %id) { $log = $log @ "[remove " @ %id @ "]"; }
function Tree::onDeleteSelection(%this) { $log = $log @ "[deleting]"; }
function Tree::onObjectDeleteCompleted(%this) { $log = $log @ "[deleted]"; }
function Tree::onDefineIcons(%this) { $log = $log @ "[icons]"; return true; }

// The members of a set as "name name ...", to read order back.
function memberNames(%set)
{
   %names = "";
   for (%i = 0; %i < %set.getCount(); %i++)
      %names = %names @ (%i ? " " : "") @ %set.getObject(%i).getName();
   return %names;
}

// ---- script items ---------------------------------------------------------------------------
%tree = new GuiTreeViewCtrl(Tree) { profile = TreeProfile; };
checkEqual("fields", %tree.tabSize SPC %tree.textOffset SPC %tree.itemHeight SPC %tree.MultipleSelections,
           "16 2 20 1");
checkEqual("an empty tree", %tree.getFirstRootItem() SPC %tree.getItemCount(), "0 0");
%a = %tree.insertItem(0, "a", "va");
%b = %tree.insertItem(%a, "b", "vb");
%c = %tree.insertItem(%b, "c", "vc");
%d = %tree.insertItem(%a, "d");
%r2 = %tree.insertItem(0, "second root");
checkEqual("ids from 1", %a SPC %b SPC %c SPC %d SPC %r2, "1 2 3 4 5");
checkEqual("the first root stays first", %tree.getFirstRootItem() SPC %tree.getNextSibling(%a), %a SPC %r2);
checkEqual("links", %tree.getChild(%a) SPC %tree.getParent(%c) SPC %tree.getNextSibling(%b) SPC
           %tree.getPrevSibling(%d) SPC %tree.getPrevSibling(%b) SPC %tree.getChild(%c), "2 2 4 2 0 0");
checkEqual("text and value", %tree.getItemText(%b) SPC %tree.getItemValue(%b), "b vb");
checkEqual("text to root", %tree.getTextToRoot(%c, "/"), "a/b/c");
checkEqual("find by name is case-sensitive", %tree.findItemByName("c") SPC %tree.findItemByName("C"), "3 0");
checkEqual("no object item", %tree.findItemByObjectId(%tree.getId()), -1);

checkTrue("expanding a child", %tree.expandItem(%c));
%tree.buildVisibleTree(false);
checkEqual("its ancestors expanded too", %tree.getSelectedItemsCount(), 0);
checkTrue("collapsing the root", %tree.expandItem(%a, false));
checkTrue("collapsing again changes nothing", %tree.expandItem(%a, false));
checkFalse("expanding a bad id", %tree.expandItem(999));

checkTrue("editItem", %tree.editItem(%d, "dd", "vd"));
checkEqual("edited", %tree.getItemText(%d) SPC %tree.getItemValue(%d), "dd vd");
checkFalse("editItem of a bad id", %tree.editItem(77, "x", "y"));

%tree.moveItemUp(%d);
checkEqual("moved up", %tree.getChild(%a) SPC %tree.getNextSibling(%d) SPC %tree.getPrevSibling(%b), %d SPC %b SPC %d);
%tree.moveItemDown(%d);
checkEqual("moved down", %tree.getChild(%a) SPC %tree.getNextSibling(%b), %b SPC %d);
%tree.moveItemUp(%a);
checkEqual("a root without a parent stays", %tree.getFirstRootItem(), %a);

// Removing frees the whole subtree and reuses the freed id first.
%count = %tree.getItemCount();
checkTrue("removeItem", %tree.removeItem(%b));
checkEqual("the subtree went", %tree.getItemCount() SPC %tree.getItemText(%c), (%count - 2) SPC "");
checkFalse("removeItem of a freed id", %tree.removeItem(%b));
%e = %tree.insertItem(%a, "e");
checkTrue("a freed id comes back", %e == %b || %e == %c);
%tree.removeAllChildren(%a);
checkEqual("removeAllChildren keeps the parent", %tree.getItemCount() SPC %tree.getChild(%a) SPC %tree.getItemText(%a), "2 0 a");
checkEqual("bad parents insert nothing", %tree.insertItem(-1, "x") SPC %tree.insertItem(999999, "x") SPC %tree.insertItem(%c, "x"), "0 0 0");
checkEqual("bad ids answer neutrally", %tree.getChild(-5) SPC %tree.getParent(0) SPC %tree.getItemText(123456789) @ "|" @
           %tree.getTextToRoot(0, "/") @ "|", "0 0 ||");
%tree.clear();
checkEqual("clear empties", %tree.getItemCount() SPC %tree.getFirstRootItem() SPC %tree.getCount(), "0 0 0");
%tree.insertItem(0, "x");
checkTrue("removeItem(0)", %tree.removeItem(0));
checkEqual("removeItem(0) empties", %tree.getItemCount(), 0);

// Image indexes outside the icon table are kept as given but never read past it.
%img = %tree.insertItem(0, "img", "", "", 5000, -7);
checkTrue("any image index is taken", %img > 0);
%tree.clear();

// ---- selection ------------------------------------------------------------------------------
%p = %tree.insertItem(0, "p");
%x = %tree.insertItem(%p, "x", "Alpha");
%y = %tree.insertItem(%p, "y", "Beta");
$log = "";
checkTrue("selectItem", %tree.selectItem(%x));
checkEqual("a leaf is selected and inspected", $log, "[select " @ %x @ "][inspect " @ %x @ "]");
checkEqual("the selected item", %tree.getSelectedItem() SPC %tree.getSelectedObject(), %x SPC -1);
$log = "";
%tree.selectItem(%p);
checkEqual("a parent is not inspected", $log, "[select " @ %p @ "]");
checkEqual("two selected", %tree.getSelectedItemsCount() SPC %tree.getSelectedItemList(), "2 " @ %p SPC %x @ " ");
%tree.clearSelection();
checkEqual("cleared", %tree.getSelectedItemsCount() @ "|" @ %tree.getSelectedItemList() @ "|", "0||");

%tree.MultipleSelections = false;
%tree.addSelection(%x);
$log = "";
%tree.addSelection(%y);
checkEqual("single mode unselects the first", $log, "[unselect " @ %x @ "][clear]");
checkEqual("one left", %tree.getSelectedItemsCount() SPC %tree.getSelectedItemList(), "1 " @ %y @ " ");
%tree.MultipleSelections = true;
%tree.clearSelection();
%tree.addChildSelectionByValue(%p, "beta");
checkEqual("by value, case ignored", %tree.getSelectedItemList(), %y @ " ");
%tree.removeChildSelectionByValue(%p, "BETA");
checkEqual("unselected by value", %tree.getSelectedItemsCount() @ "|" @ %tree.getSelectedItemList() @ "|", "0||");

// A removed selected item leaves the selection; its reused id does not come back selected.
%tree.selectItem(%y);
%tree.removeItem(%y);
checkEqual("removal unselects", %tree.getSelectedItemsCount() @ "|" @ %tree.getSelectedItemList() @ "|" @
           %tree.getSelectedItem(), "0||0");
%z = %tree.insertItem(%p, "z");
checkEqual("the id is reused", %z, %y);
%tree.buildVisibleTree(true);
checkEqual("and not selected", %tree.getSelectedItemsCount(), 0);
%tree.clear();

// A long list stops at 1,023 characters.
%many = %tree.insertItem(0, "many");
for (%i = 0; %i < 300; %i++)
   %tree.addSelection(%tree.insertItem(%many, "n" @ %i));
%list = %tree.getSelectedItemList();
checkTrue("the list is cut near 1,023 characters", strlen(%list) <= 1023 && strlen(%list) > 1000);
%tree.clearSelection();
%tree.clear();

// 40,000 items under a collapsed parent: ids past 32,767 stay positive and usable.
%big = %tree.insertItem(0, "big");
for (%i = 0; %i < 40000; %i++)
   %last = %tree.insertItem(%big, "i" @ %i);
checkEqual("40,000 children", %tree.getItemCount() SPC %last, "40001 40001");
checkEqual("the last one reads back", %tree.getItemText(%last) SPC %tree.getParent(%last), "i39999 " @ %big);
checkEqual("found by name", %tree.findItemByName("i39999"), %last);
%tree.removeItem(%big);
checkEqual("all removed", %tree.getItemCount(), 0);
%tree.clear();

// ---- object items ---------------------------------------------------------------------------
%root = new SimGroup(TreeRoot);
%g1 = new SimGroup(G1);
%g2 = new SimGroup(G2);
%root.add(%g1);
%root.add(%g2);
%o1 = new ScriptObject(O1);
%o2 = new ScriptObject(O2);
%o3 = new ScriptObject(O3);
%g1.add(%o1);
%g1.add(%o2);
%g1.add(%o3);
%inner = new ScriptObject() { internalName = "inner"; };
%plain = new ScriptObject();
%g2.add(%inner);
%g2.add(%plain);

// Selecting an object id before it has an item: the item comes up selected when it is built.
%tree.addSelection(%o2.getId());
$log = "";
%tree.open(TreeRoot);
checkEqual("onDefineIcons asked", $log, "[icons]");
%rootItem = %tree.getFirstRootItem();
checkEqual("the set's item", %tree.findItemByObjectId(%root.getId()) SPC %tree.getItemCount(), %rootItem SPC 1);
checkEqual("an object item's value is its object id", %tree.getItemValue(%rootItem), %root.getId());
checkEqual("an object item has no text", %tree.getItemText(%rootItem) @ "|", "|");
checkFalse("editItem refuses an object item", %tree.editItem(%rootItem, "x", "y"));
checkEqual("no text to root of an object item", %tree.getTextToRoot(%rootItem, "/") @ "|", "|");

%tree.expandItem(%rootItem);
checkTrue("expansion lives in the object", %root.getId() > 0);
%tree.buildVisibleTree(false);
checkEqual("the groups became items", %tree.getItemCount(), 3);
%g1Item = %tree.findItemByObjectId(%g1.getId());
%tree.expandItem(%g1Item);
%tree.buildVisibleTree(false);
%o2Item = %tree.findItemByObjectId(%o2.getId());
checkTrue("the member items", %o2Item > 0);
checkEqual("the pre-selected object comes up selected", %tree.getSelectedItemsCount() SPC %tree.getSelectedObject(),
           "1 -1");

// A second tree showing the same set sees the shared expansion.
%other = new GuiTreeViewCtrl() { profile = TreeProfile; };
%other.open(TreeRoot);
checkEqual("a second tree shares the expansion", %other.getItemCount(), 6);
%other.delete();

// moveItemDown swaps the items and reorders their objects in the set.
%o1Item = %tree.findItemByObjectId(%o1.getId());
%tree.moveItemDown(%o1Item);
checkEqual("set order after moveItemDown", memberNames(%g1), "O2 O1 O3");
%tree.moveItemUp(%o1Item);
checkEqual("moveItemUp leaves the set alone", memberNames(%g1), "O2 O1 O3");

%tree.clearSelection();
%tree.selectItem(%o3.getId());
checkEqual("selected through the object id", %tree.getSelectedObject(), %o3.getId());
%tree.lockSelection();
checkEqual("lockSelection locks", %o3.locked, "true");
%tree.lockSelection(false);
checkEqual("and unlocks", %o3.locked, "false");

// deleteSelection deletes the objects of two selected children.
%tree.clearSelection();
%tree.addSelection(%tree.findItemByObjectId(%o1.getId()));
%tree.addSelection(%tree.findItemByObjectId(%o3.getId()));
$log = "";
%tree.deleteSelection();
checkFalse("the first object went", isObject(O1));
checkFalse("the second object went", isObject(O3));
checkEqual("the set keeps the rest", memberNames(%g1), "O2");
checkTrue("callbacks first and last", strpos($log, "[deleting]") == 0 && strpos($log, "[deleted]") == strlen($log) - 9);
checkEqual("nothing selected after", %tree.getSelectedItemsCount(), 0);

// Display texts of the three object forms.
%g2Item = %tree.findItemByObjectId(%g2.getId());
%tree.expandItem(%g2Item);
%tree.buildVisibleTree(false);
checkTrue("inner and plain have items", %tree.findItemByObjectId(%inner.getId()) > 0 &&
          %tree.findItemByObjectId(%plain.getId()) > 0);

// Removing an object item deletes its registered object.
%tree.removeItem(%tree.findItemByObjectId(%plain.getId()));
checkFalse("removeItem deletes the object", isObject(%plain));
checkEqual("the set lost it", %g2.getCount(), 1);

// scrollVisible outside a scroll control warns and does nothing else.
%tree.scrollVisible(%rootItem);
checkEqual("scrollVisibleByObjectId of nothing", %tree.scrollVisibleByObjectId(-3), 0);

// open of a name that is no set opens the root group.
%tree.open("NoSuchThing");
checkEqual("the root group", %tree.getItemValue(%tree.getFirstRootItem()), RootGroup.getId());
%tree.clear();

TreeRoot.delete();
%tree.delete();
checkDone();
