// The tree view's script methods. Ids and counts come from scripts as any text: every method
// refuses an unknown id with its console error and a neutral answer.

#include "console/console.h"
#include "core/stringFunctions.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Copies the text, terminator included, into a buffer that the console hands out, because the
// std::string behind the reference may be a temporary that ends with the calling method.
const char* returnText(const std::string& text)
{
   // The extra byte holds the terminator: "abc" asks for 4 bytes and copies 4.
   char* out = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(out, text.c_str(), text.size() + 1);
   return out;
}

// Turns a link between items into a script answer. Ids start at 1, so the 0 given for a null link
// cannot be taken for an item.
S32 idOf(const GuiTreeViewCtrl::Item* item) { return item ? item->id : 0; }

/// The item an accessor works on, or null after the accessor's error.
GuiTreeViewCtrl::Item* itemFor(GuiTreeViewCtrl* tree, const char* argument, const char* method)
{
   // getItem answers null for any number that is not the id of a live item, so the accessors that
   // call this need no range check of their own.
   GuiTreeViewCtrl::Item* item = tree->getItem(Str::toInt(argument));
   if (!item)
      Con::error("GuiTreeViewCtrl::%s: invalid item id!", method);
   return item;
}
} // namespace

// The script's own arguments start at argv[2], so argc is two more than their number: a call with
// just parent and name has argc 4, the full form 8. An optional argument is read only after argc
// shows that it is present.
CONSOLE_METHOD(GuiTreeViewCtrl, insertItem, S32, 4, 8,
               "(parent, name, value=\"\", icon=\"\", normalImage=0, expandedImage=0) Adds a script item; its id or 0.")
{
   // The fallbacks repeat the default arguments declared for insertItem in the class, so a change
   // to one belongs in the other as well.
   return object->insertItem(Str::toInt(argv[2]), argv[3], argc > 4 ? argv[4] : "", argc > 5 ? argv[5] : "",
                             argc > 6 ? Str::toInt(argv[6]) : 0, argc > 7 ? Str::toInt(argv[7]) : 0);
}

// An argument that converts to 0 empties the tree instead of failing as an unknown id, so a script
// should check an id before it passes it on. Removing an object item also deletes its registered
// object.
CONSOLE_METHOD(GuiTreeViewCtrl, removeItem, bool, 3, 3, "(item) Removes the item and its subtree; 0 empties the tree.")
{
   return object->removeItem(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, removeAllChildren, void, 3, 3, "(parent) Removes every item below the parent.")
{
   object->removeAllChildren(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, clear, void, 2, 2, "() Empties the tree (the selected ids are kept).")
{
   object->destroyTree();
}

CONSOLE_METHOD(GuiTreeViewCtrl, editItem, bool, 5, 5, "(item, newText, newValue) Replaces a script item's text and value.")
{
   return object->editItem(Str::toInt(argv[2]), argv[3], argv[4]);
}

CONSOLE_METHOD(GuiTreeViewCtrl, getItemText, const char*, 3, 3, "(item) The item's text.")
{
   GuiTreeViewCtrl::Item* item = itemFor(object, argv[2], "getItemText");
   if (!item)
      return "";
   // A null text becomes an empty string. Other text is copied, so the script's answer does not
   // depend on the item staying alive.
   const char* text = object->getItemText(item);
   return text ? returnText(text) : "";
}

CONSOLE_METHOD(GuiTreeViewCtrl, getItemValue, const char*, 3, 3, "(item) The item's value; an object item's object id.")
{
   GuiTreeViewCtrl::Item* item = itemFor(object, argv[2], "getItemValue");
   if (!item)
      return "";
   // An object item answers with its object's id, not with its value field. The item does not keep
   // the object alive, so getObject is tested and a vanished object gives an empty string.
   if (item->isInspectorData())
      return item->getObject() ? returnText(item->getObject()->getIdString()) : "";
   return returnText(item->value);
}

// A set's object item grows its children as it is expanded, so 0 for one that was not expanded yet
// does not mean that the set is empty.
CONSOLE_METHOD(GuiTreeViewCtrl, getChild, S32, 3, 3, "(item) The item's first child; 0 when none.")
{
   GuiTreeViewCtrl::Item* item = itemFor(object, argv[2], "getChild");
   return item ? idOf(item->child) : 0;
}

CONSOLE_METHOD(GuiTreeViewCtrl, getParent, S32, 3, 3, "(item) The item's parent; 0 when none.")
{
   GuiTreeViewCtrl::Item* item = itemFor(object, argv[2], "getParent");
   return item ? idOf(item->parent) : 0;
}

CONSOLE_METHOD(GuiTreeViewCtrl, getNextSibling, S32, 3, 3, "(item) The item's next sibling; 0 when none.")
{
   GuiTreeViewCtrl::Item* item = itemFor(object, argv[2], "getNextSibling");
   return item ? idOf(item->next) : 0;
}

CONSOLE_METHOD(GuiTreeViewCtrl, getPrevSibling, S32, 3, 3, "(item) The item's previous sibling; 0 when none.")
{
   GuiTreeViewCtrl::Item* item = itemFor(object, argv[2], "getPrevSibling");
   return item ? idOf(item->previous) : 0;
}

CONSOLE_METHOD(GuiTreeViewCtrl, getFirstRootItem, S32, 2, 2, "() The first root item; 0 in an empty tree.")
{
   return idOf(object->getFirstRoot());
}

CONSOLE_METHOD(GuiTreeViewCtrl, getItemCount, S32, 2, 2, "() The number of live items.")
{
   return object->getItemCount();
}

CONSOLE_METHOD(GuiTreeViewCtrl, findItemByName, S32, 3, 3, "(name) The first script item of that text (case counts); 0 when none.")
{
   return object->findItemByName(argv[2]);
}

// A failed search answers -1 here, while findItemByName answers 0, so a script must not test both
// results in the same way.
CONSOLE_METHOD(GuiTreeViewCtrl, findItemByObjectId, S32, 3, 3, "(objectId) The first object item of that object; -1 when none.")
{
   return object->findItemByObjectId(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, getTextToRoot, const char*, 4, 4, "(item, delimiter) The texts from the root down to the item.")
{
   return returnText(object->getTextToRoot(Str::toInt(argv[2]), argv[3]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, expandItem, bool, 3, 4, "(item, expand=true) Expands (with its ancestors) or collapses the item.")
{
   // With the item alone argc is 3 and the item is expanded; a second argument is read as a
   // boolean, and false collapses.
   return object->setItemExpanded(Str::toInt(argv[2]), argc > 3 ? Str::toBool(argv[3]) : true);
}

CONSOLE_METHOD(GuiTreeViewCtrl, buildVisibleTree, void, 3, 3, "(force) Rebuilds the rows; with force every item.")
{
   object->buildVisibleTree(Str::toBool(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, scrollVisible, void, 3, 3, "(item) Expands the item's path and scrolls its row into view.")
{
   if (GuiTreeViewCtrl::Item* item = object->getItem(Str::toInt(argv[2])))
      object->scrollVisible(item);
}

CONSOLE_METHOD(GuiTreeViewCtrl, scrollVisibleByObjectId, S32, 3, 3, "(objectId) Shows the object's item; 1 or 0.")
{
   return object->scrollVisibleByObjectId(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, moveItemUp, void, 3, 3, "(item) Swaps the item with its previous sibling.")
{
   object->moveItemUp(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, moveItemDown, void, 3, 3, "(item) Swaps the item with its next sibling (and the objects in their set).")
{
   object->moveItemDown(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, selectItem, bool, 3, 4, "(item, select=true) Selects or unselects the item.")
{
   return object->setItemSelected(Str::toInt(argv[2]), argc > 3 ? Str::toBool(argv[3]) : true);
}

CONSOLE_METHOD(GuiTreeViewCtrl, addSelection, void, 3, 3, "(id) Adds an item or object id to the selection.")
{
   object->addSelection(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTreeViewCtrl, removeSelection, void, 3, 3, "(id) Removes an item or object id from the selection.")
{
   object->removeSelection(Str::toInt(argv[2]));
}

namespace
{
/// The first direct child of the parent whose value equals the text, case ignored.
GuiTreeViewCtrl::Item* childByValue(GuiTreeViewCtrl* tree, const char* parentId, const char* value)
{
   GuiTreeViewCtrl::Item* parent = tree->getItem(Str::toInt(parentId));
   if (!parent)
      return nullptr;
   // The walk follows the sibling links, so grandchildren are not searched, and of two children
   // with the same value the first one wins.
   for (GuiTreeViewCtrl::Item* child = parent->child; child; child = child->next)
   {
      // Object items compare by their object's id, the same text that getItemValue returns: the
      // child for object 1234 is found by "1234". A child whose object is gone compares as empty
      // text.
      const std::string childValue =
         child->isInspectorData() ? (child->getObject() ? child->getObject()->getIdString() : "") : child->value;
      if (Str::compareNoCase(childValue.c_str(), value) == 0)
         return child;
   }
   return nullptr;
}
} // namespace

CONSOLE_METHOD(GuiTreeViewCtrl, addChildSelectionByValue, void, 4, 4, "(parent, value) Selects the parent's child of that value.")
{
   // An unknown parent and a value that no child has both give null and leave the selection as it
   // was. The child's item id is passed on, not its object's id.
   if (GuiTreeViewCtrl::Item* child = childByValue(object, argv[2], argv[3]))
      object->addSelection(child->id);
}

CONSOLE_METHOD(GuiTreeViewCtrl, removeChildSelectionByValue, void, 4, 4, "(parent, value) Unselects the parent's child of that value.")
{
   if (GuiTreeViewCtrl::Item* child = childByValue(object, argv[2], argv[3]))
      object->removeSelection(child->id);
}

CONSOLE_METHOD(GuiTreeViewCtrl, clearSelection, void, 2, 2, "() Unselects every item.")
{
   object->clearSelection();
}

CONSOLE_METHOD(GuiTreeViewCtrl, deleteSelection, void, 2, 2, "() Removes the selected items, deleting their objects.")
{
   object->deleteSelection();
}

CONSOLE_METHOD(GuiTreeViewCtrl, lockSelection, void, 2, 3, "(lock=true) Marks the selected objects locked or unlocked.")
{
   object->lockSelection(argc > 2 ? Str::toBool(argv[2]) : true);
}

CONSOLE_METHOD(GuiTreeViewCtrl, getSelectedItem, S32, 2, 2, "() The item selected last; 0 when none.")
{
   return object->getSelectedItemId();
}

// Fails with -1, as findItemByObjectId does, while getSelectedItem fails with 0.
CONSOLE_METHOD(GuiTreeViewCtrl, getSelectedObject, S32, 2, 2, "() The object of the item selected last; -1 when none.")
{
   return object->getSelectedObjectId();
}

// Counts selected items, not the kept ids. Ids outlive their items, for example after clear, so
// getSelectedItemList can name more ids than this counts.
CONSOLE_METHOD(GuiTreeViewCtrl, getSelectedItemsCount, S32, 2, 2, "() The number of selected items.")
{
   return S32(object->getSelectedItems().size());
}

CONSOLE_METHOD(GuiTreeViewCtrl, getSelectedItemList, const char*, 2, 2, "() The selected ids, newest first, each followed by a blank.")
{
   return returnText(object->getSelectedItemList());
}

CONSOLE_METHOD(GuiTreeViewCtrl, open, void, 3, 4, "(set, okToEdit=true) Fills the tree from a set; anything else opens the root group.")
{
   SimSet* set = nullptr;
   // Both the answer and the pointer are tested, so an unknown name, or an object that is no set,
   // ends at the root group.
   if (!Sim::findObject(argv[2], set) || !set)
      set = Sim::getRootGroup();
   object->open(set, argc > 3 ? Str::toBool(argv[3]) : true);
}

// onWake loads the default list unless the script's onDefineIcons answers true, so a script that
// builds its own table in that callback must return true, or its table is replaced.
CONSOLE_METHOD(GuiTreeViewCtrl, buildIconTable, bool, 3, 3, "(icons) Loads the icon table from a ':'-separated list of bitmaps.")
{
   return object->buildIconTable(argv[2]);
}
