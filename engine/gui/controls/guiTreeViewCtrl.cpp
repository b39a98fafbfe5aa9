/*
 * Keeps a tree of items, some holding plain text and some standing for sim objects, and flattens
 * its open part into a list of rows. Items sit in mItemTable at id - 1, joined by parent, child
 * and sibling links; freed ones go to a pool and come back with the same id. buildVisibleTree
 * turns the links into rows, adding items for the members of open sets, sizing the control and
 * restoring the selection. Script callbacks may delete items or the control itself, so code around
 * them holds ids and a CheckedObjectPtr. Objects of freed items are queued and deleted after
 * relinking.
 */
#include "gui/controls/guiTreeViewCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "gui/containers/guiScrollCtrl.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

IMPLEMENT_CONOBJECT(GuiTreeViewCtrl);

namespace
{
// The position in this colon-separated list is the slot in mIconTable, so the order matters: the
// second name lands in slot 1, which iconIndexForClass gives to SimGroup.
const char* const DefaultIconList = "common/gui/images/default:common/gui/images/simgroup:"
                                    "common/gui/images/simgroupClosed:common/gui/images/simgroupSelected:"
                                    "common/gui/images/simgroupSelectedClosed:";

// Longest id text "-2147483648" plus room for the separators of the object formats.
constexpr U32 ObjectTextSlack = 36;

// Constructing or assigning a std::string from a null pointer is undefined, so texts that may be
// null pass through here first.
const char* textOrEmpty(const char* text) { return text ? text : ""; }

// Removes one match and does nothing when there is none. One is enough for the selection lists,
// because the code that inserts into them checks for duplicates first.
template <typename T>
void eraseFirst(std::vector<T>& list, const T& value)
{
   auto it = std::find(list.begin(), list.end(), value);
   if (it != list.end())
      list.erase(it);
}
} // namespace

// Null for a text item, for an item whose object has gone and for an object that is not a set, so
// one null test covers the three cases.
SimSet* GuiTreeViewCtrl::Item::getObjectSet() const
{
   return isInspectorData() ? dynamic_cast<SimSet*>(object.get()) : nullptr;
}

GuiTreeViewCtrl::GuiTreeViewCtrl()
{
   // One column and no rows; applyLayout later sets the row count from the visible list.
   mSize.set(1, 0);
}

GuiTreeViewCtrl::~GuiTreeViewCtrl()
{
   // destroyTree frees the items without queueing their objects. The flush then deals with objects
   // that freeItem had queued earlier.
   destroyTree();
   flushObjectDeletions();
}

void GuiTreeViewCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("TreeView");
   addField("tabSize", TypeS32, Offset(mTabSize, GuiTreeViewCtrl));
   addField("textOffset", TypeS32, Offset(mTextOffset, GuiTreeViewCtrl));
   addField("fullRowSelect", TypeBool, Offset(mFullRowSelect, GuiTreeViewCtrl));
   addField("itemHeight", TypeS32, Offset(mItemHeight, GuiTreeViewCtrl));
   addField("destroyTreeOnSleep", TypeBool, Offset(mDestroyOnSleep, GuiTreeViewCtrl));
   addField("MouseDragging", TypeBool, Offset(mSupportMouseDragging, GuiTreeViewCtrl));
   addField("MultipleSelections", TypeBool, Offset(mMultipleSelections, GuiTreeViewCtrl));
   addField("DeleteObjectAllowed", TypeBool, Offset(mDeleteObjectAllowed, GuiTreeViewCtrl));
   addField("DragToItemAllowed", TypeBool, Offset(mDragToItemAllowed, GuiTreeViewCtrl));
   endFieldGroup("TreeView");
}

// ---- item store ---------------------------------------------------------------------------------

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::getItem(S32 id) const
{
   // Ids start at 1, so 0 can mean "no item". The slot of a freed item is null, so its id also
   // yields null until the pool hands it out again.
   if (id < 1 || size_t(id) > mItemTable.size())
      return nullptr;
   return mItemTable[size_t(id) - 1];
}

// Takes a pooled item, which keeps its old id, before growing the table. The text and value need
// no reset because freeItem emptied them. The item comes back unlinked, and the caller has to link
// it.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::allocItem(S32 icon)
{
   Item* item = mFreeItems;
   if (item)
   {
      mFreeItems = item->next;
      mItemTable[size_t(item->id) - 1] = item;
   }
   else
   {
      item = new Item;
      mItemTable.push_back(item);
      // Taken after the push, the table size is the new id: with three slots in use, the fourth
      // item goes to index 3 and gets id 4.
      item->id = S32(mItemTable.size());
   }
   // Icon 0 counts as "none given" and is replaced by the default icon.
   item->icon = icon ? icon : DefaultIcon;
   item->state = 0;
   item->level = 0;
   item->parent = item->child = item->next = item->previous = nullptr;
   item->textWidth = 0;
   item->normalImage = item->expandedImage = 0;
   item->profile = mProfile;
   ++mLiveItemCount;
   return item;
}

// Takes the item out of its sibling list but leaves its child link alone, so a move carries the
// whole subtree along.
void GuiTreeViewCtrl::unlinkItem(Item* item)
{
   if (item->previous)
      item->previous->next = item->next;
   if (item->next)
      item->next->previous = item->previous;
   // The parent points at its first child alone, so it needs repair just when that child is the
   // one leaving.
   if (item->parent && item->parent->child == item)
      item->parent->child = item->next;
   if (mFirstRoot == item)
      mFirstRoot = item->next;
   // The item's own links are cleared last, since the steps above read them. Callers that still
   // need a neighbour must fetch it before unlinking.
   item->parent = item->next = item->previous = nullptr;
}

// A null parent means the root list. The item must already be unlinked, or its old neighbours
// would keep pointing at it.
void GuiTreeViewCtrl::linkFirstChild(Item* item, Item* parent)
{
   item->parent = parent;
   item->previous = nullptr;
   // A reference to the head pointer itself, so the assignment at the end updates the parent's
   // child or mFirstRoot without a second case.
   Item*& head = parent ? parent->child : mFirstRoot;
   item->next = head;
   if (head)
      head->previous = item;
   head = item;
}

// Walks the sibling list to its end, so the cost grows with the number of siblings.
void GuiTreeViewCtrl::linkLastChild(Item* item, Item* parent)
{
   Item* last = parent ? parent->child : mFirstRoot;
   if (!last)
   {
      linkFirstChild(item, parent);
      return;
   }
   while (last->next)
      last = last->next;
   linkAfter(item, last);
}

void GuiTreeViewCtrl::linkAfter(Item* item, Item* previous)
{
   // The parent comes from the sibling, which makes this work for root items too, where it is
   // null.
   item->parent = previous->parent;
   item->previous = previous;
   item->next = previous->next;
   if (previous->next)
      previous->next->previous = item;
   previous->next = item;
}

void GuiTreeViewCtrl::linkBefore(Item* item, Item* next)
{
   // A sibling with nothing before it is the head of its list, and the head pointer has to change
   // as well; linkFirstChild does that.
   if (!next->previous)
   {
      linkFirstChild(item, next->parent);
      return;
   }
   linkAfter(item, next->previous);
}

void GuiTreeViewCtrl::dropFromSelection(Item* item)
{
   // A pooled item or a reused id must never come back selected, and selection-wide operations
   // must never reach whatever object the freed item once stood for.
   eraseFirst(mSelectedItems, item);
   // mSelected holds item ids and object ids side by side, so an object item is looked up under
   // both.
   eraseFirst(mSelected, item->id);
   if (item->isInspectorData() && item->getObject())
      eraseFirst(mSelected, S32(item->getObject()->getId()));
   if (mLastSelectedId == item->id)
      mLastSelectedId = 0;
   if (mActiveGroupItemId == item->id)
      mActiveGroupItemId = 0;
}

// Returns an item to the pool and queues its object for deletion. Children must have been freed
// before, since the child link is simply dropped. mVisibleList may still point at the item
// afterwards, so callers rebuild it and then call flushObjectDeletions.
void GuiTreeViewCtrl::freeItem(Item* item)
{
   dropFromSelection(item);
   if (item->isInspectorData())
   {
      SimObject* object = item->getObject();
      // Deleting runs the object's script callbacks, which may call back into this tree: the
      // deletion waits until the tree's links are whole again.
      if (object && object->isProperlyAdded())
         mPendingObjectDeletes.emplace_back(object);
      item->object = nullptr;
   }
   else
   {
      std::string().swap(item->text);
      std::string().swap(item->value);
   }
   item->profile = nullptr;
   // Has to come before the pool link is written: the pool reuses next, and unlinking needs the
   // old sibling in it.
   unlinkItem(item);
   item->child = nullptr;
   item->state = 0;
   // An item is either in the table or in the pool. destroyTree deletes from both and relies on
   // this to delete an item once.
   mItemTable[size_t(item->id) - 1] = nullptr;
   item->next = mFreeItems;
   mFreeItems = item;
   --mLiveItemCount;
}

void GuiTreeViewCtrl::flushObjectDeletions()
{
   while (!mPendingObjectDeletes.empty())
   {
      // The entry leaves the queue before the deletion runs, because a callback may call back into
      // the tree and start another flush of the same queue.
      SimObjectPtr object = mPendingObjectDeletes.front();
      mPendingObjectDeletes.erase(mPendingObjectDeletes.begin());
      // Checked again here, since the object may have gone along with one deleted earlier in the
      // loop.
      if (object && object->isProperlyAdded())
         object->deleteObject();
   }
}

// Frees a sibling list and what hangs below it, deepest and last first, without recursion. stop is
// the parent, which survives. With children A and B of P, and C under B, the walk goes A, B, C,
// frees C, returns to B and frees it, then frees A and ends at P. first should be the head of its
// list, because the walk also backs up over earlier siblings.
void GuiTreeViewCtrl::deleteChildren(Item* first, Item* stop)
{
   Item* walk = first;
   while (walk && walk != stop)
   {
      if (walk->child)
         walk = walk->child;
      else if (walk->next)
         walk = walk->next;
      else
      {
         // Read before freeItem, which clears both links.
         Item* previous = walk->previous;
         Item* parent = walk->parent;
         freeItem(walk);
         walk = previous ? previous : parent;
      }
   }
}

// Drops the items without deleting the objects they stand for; that happens just for items that
// went through freeItem.
void GuiTreeViewCtrl::destroyTree()
{
   for (Item* item : mItemTable)
      delete item;
   while (mFreeItems)
   {
      Item* next = mFreeItems->next;
      delete mFreeItems;
      mFreeItems = next;
   }
   mItemTable.clear();
   mVisibleList.clear();
   mSelectedItems.clear();
   mFirstRoot = nullptr;
   mLiveItemCount = 0;
   mLastSelectedId = 0;
   mActiveGroupItemId = 0;
   // Lets open notice that the tree was torn down during its callback.
   ++mGeneration;
}

// Appends a text item as the last child of the parent, or as the last root when parentId is 0.
// Returns the new id, or 0 on failure, which is no valid item id.
S32 GuiTreeViewCtrl::insertItem(S32 parentId, const char* text, const char* value, const char* iconClass,
                                S32 normalImage, S32 expandedImage)
{
   if (parentId < 0 || size_t(parentId) > mItemTable.size())
   {
      Con::error("GuiTreeViewCtrl::insertItem: invalid parent id!");
      return 0;
   }
   Item* parent = nullptr;
   if (parentId > 0)
   {
      parent = getItem(parentId);
      if (!parent)
      {
         Con::error("GuiTreeViewCtrl::insertItem: parent item invalid!");
         return 0;
      }
   }
   Item* item = allocItem(iconIndexForClass(iconClass));
   item->text = textOrEmpty(text);
   item->value = textOrEmpty(value);
   item->normalImage = normalImage;
   item->expandedImage = expandedImage;
   item->textWidth = textWidth(item);
   linkLastChild(item, parent);
   // Under a closed parent the new item has no row, so the rebuild can be spared. If a build is
   // already running, the call below returns at once and the flag stays set.
   if (!parent || isExpanded(parent))
      mTreeState |= TreeRebuildVisible;
   if (mTreeState & TreeRebuildVisible)
      buildVisibleTree(false);
   return item->id;
}

// Removes an item with its subtree, or the whole tree for id 0. The order matters: children first,
// then the item, then the rebuild that drops stale row pointers, and last the flush, whose script
// callbacks must find a consistent tree.
bool GuiTreeViewCtrl::removeItem(S32 id)
{
   if (id == 0)
   {
      destroyTree();
      return true;
   }
   Item* item = getItem(id);
   if (!item)
      return false;
   if (item->child)
      deleteChildren(item->child, item);
   freeItem(item);
   buildVisibleTree(false);
   flushObjectDeletions();
   return true;
}

void GuiTreeViewCtrl::removeAllChildren(S32 parentId)
{
   // The parent itself stays. Unlike in removeItem, id 0 finds no item here and nothing happens.
   Item* item = getItem(parentId);
   if (!item)
      return;
   if (item->child)
      deleteChildren(item->child, item);
   buildVisibleTree(false);
   flushObjectDeletions();
}

bool GuiTreeViewCtrl::editItem(S32 id, const char* text, const char* value)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::error("GuiTreeViewCtrl::editItem: invalid item id!");
      return false;
   }
   // An object item's text is composed from its object when needed, so there is no stored text to
   // edit.
   if (item->isInspectorData())
   {
      Con::error("GuiTreeViewCtrl::editItem: item %d is inspector data and may not be modified!", id);
      return false;
   }
   item->text = textOrEmpty(text);
   item->value = textOrEmpty(value);
   item->textWidth = textWidth(item);
   buildVisibleTree(false);
   return true;
}

// ---- item accessors -----------------------------------------------------------------------------

bool GuiTreeViewCtrl::isParentItem(const Item* item) const
{
   if (item->child)
      return true;
   // Items for a set's members are created when the set is first opened. Until then the set itself
   // has to tell whether there is something to open.
   if (item->has(Item::SetObject))
   {
      SimSet* set = item->getObjectSet();
      return set && !set->empty();
   }
   return false;
}

// For an object item the flag lives on the object, not on the item, so it survives the item and is
// common to items that show the same object.
bool GuiTreeViewCtrl::isExpanded(const Item* item) const
{
   if (item->isInspectorData())
      return item->getObject() && item->getObject()->isExpanded();
   return item->has(Item::Expanded);
}

// Composes an object's text as id, class and one name: "1234: Sky - Dawn" with a name, "1234: Sky
// [dawn]" with an internal name alone. Text items return their own text, and an item whose object
// has gone returns an empty string.
std::string GuiTreeViewCtrl::getDisplayText(const Item* item) const
{
   if (!item->isInspectorData())
      return item->text;
   SimObject* object = item->getObject();
   if (!object)
      return std::string();
   char id[16];
   std::snprintf(id, sizeof(id), "%d", S32(object->getId()));
   std::string text = std::string(id) + ": " + textOrEmpty(object->getClassName());
   if (object->getName())
      text += std::string(" - ") + object->getName();
   else if (object->getInternalName() && object->getInternalName()[0])
      text += std::string(" [") + object->getInternalName() + "]";
   return text;
}

// Exact for text items, an upper bound for object items: both names are counted although one is
// shown. For "1234: Sky - Dawn", 16 characters long, and no internal name it gives 4 + 3 + 4 + 36
// = 47.
U32 GuiTreeViewCtrl::getDisplayTextLength(const Item* item) const
{
   if (!item->isInspectorData())
      return U32(item->text.size());
   SimObject* object = item->getObject();
   if (!object)
      return 0;
   return U32(std::strlen(textOrEmpty(object->getName())) + std::strlen(textOrEmpty(object->getClassName())) +
              std::strlen(object->getIdString()) + std::strlen(textOrEmpty(object->getInternalName())) +
              ObjectTextSlack);
}

const char* GuiTreeViewCtrl::getItemText(const Item* item) const
{
   if (item->isInspectorData())
   {
      Con::error("Tried to get the text for item %d, which is InspectorData!", item->id);
      return nullptr;
   }
   // Points into the item's own string, so it holds until the text is changed or the item is
   // freed.
   return item->text.c_str();
}

const char* GuiTreeViewCtrl::getItemValue(const Item* item) const
{
   if (item->isInspectorData())
   {
      Con::error("Tried to get the value for item %d, which is InspectorData!", item->id);
      return nullptr;
   }
   return item->value.c_str();
}

// Measures the item again but does not rebuild the rows. The control's width follows at the next
// buildVisibleTree, while editItem rebuilds at once.
bool GuiTreeViewCtrl::setItemText(Item* item, const char* text)
{
   if (item->isInspectorData())
   {
      Con::error("Tried to set text for item %d, which is InspectorData!", item->id);
      return false;
   }
   item->text = textOrEmpty(text);
   item->textWidth = textWidth(item);
   return true;
}

bool GuiTreeViewCtrl::setItemValue(Item* item, const char* value)
{
   if (item->isInspectorData())
   {
      Con::error("Tried to set value for item %d, which is InspectorData!", item->id);
      return false;
   }
   item->value = textOrEmpty(value);
   item->textWidth = textWidth(item);
   return true;
}

bool GuiTreeViewCtrl::setItemObject(Item* item, SimObject* object)
{
   if (!item->isInspectorData())
   {
      Con::error("Tried to set the object for item %d, which is not InspectorData!", item->id);
      return false;
   }
   item->object = object;
   item->textWidth = textWidth(item);
   return true;
}

SimObject* GuiTreeViewCtrl::getItemObject(const Item* item) const
{
   if (!item->isInspectorData())
   {
      Con::error("Tried to get the object for item %d, which is not InspectorData!", item->id);
      return nullptr;
   }
   return item->getObject();
}

S32 GuiTreeViewCtrl::getNormalImage(const Item* item) const
{
   if (item->isInspectorData())
   {
      Con::error("Tried to get the normal image for item %d, which is InspectorData!", item->id);
      // A new item from allocItem also has image 0, so the caller cannot tell this failure by the
      // return value.
      return 0;
   }
   return item->normalImage;
}

S32 GuiTreeViewCtrl::getExpandedImage(const Item* item) const
{
   if (item->isInspectorData())
   {
      Con::error("Tried to get the expanded image for item %d, which is InspectorData!", item->id);
      return 0;
   }
   return item->expandedImage;
}

bool GuiTreeViewCtrl::setNormalImage(Item* item, S32 image)
{
   if (item->isInspectorData())
   {
      Con::error("Tried to set normal image %d for item %d, which is InspectorData!", image, item->id);
      return false;
   }
   item->normalImage = image;
   return true;
}

bool GuiTreeViewCtrl::setExpandedImage(Item* item, S32 image)
{
   if (item->isInspectorData())
   {
      Con::error("Tried to set expanded image %d for item %d, which is InspectorData!", image, item->id);
      return false;
   }
   item->expandedImage = image;
   return true;
}

// Compares whole texts with regard to case and returns the lowest matching id, or 0 when there is
// none. A null name matches an item with empty text.
S32 GuiTreeViewCtrl::findItemByName(const char* name) const
{
   for (const Item* item : mItemTable)
      if (item && !item->isInspectorData() && item->text == textOrEmpty(name))
         return item->id;
   return 0;
}

// Scans the whole table. If several items show the object, the one with the lowest item id is
// returned.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::findObjectItem(S32 objectId) const
{
   for (Item* item : mItemTable)
      if (item && item->isInspectorData() && item->getObject() && S32(item->getObject()->getId()) == objectId)
         return item;
   return nullptr;
}

S32 GuiTreeViewCtrl::findItemByObjectId(S32 objectId) const
{
   const Item* item = findObjectItem(objectId);
   // -1 means not found here, whereas findItemByName uses 0.
   return item ? item->id : -1;
}

std::string GuiTreeViewCtrl::getTextToRoot(S32 id, const char* delimiter) const
{
   const Item* item = getItem(id);
   if (!item)
   {
      Con::error("GuiTreeViewCtrl::getTextToRoot: invalid start item id!");
      return std::string();
   }
   if (item->isInspectorData())
   {
      Con::error("GuiTreeViewCtrl::getTextToRoot: cannot get text to root of inspector data items");
      return std::string();
   }
   // The whole path, uncut: an object ancestor has no text and adds its display text instead.
   std::vector<const Item*> path;
   // Collected from the item upward and then read backward, so texts A, B and C from root to item
   // with "/" give "A/B/C".
   for (const Item* walk = item; walk; walk = walk->parent)
      path.push_back(walk);
   std::string result;
   for (auto it = path.rbegin(); it != path.rend(); ++it)
   {
      if (it != path.rbegin())
         result += textOrEmpty(delimiter);
      result += (*it)->isInspectorData() ? getDisplayText(*it) : (*it)->text;
   }
   return result;
}

// ---- expansion and the visible list ---------------------------------------------------------------

bool GuiTreeViewCtrl::setItemExpanded(S32 id, bool expand)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::error("GuiTreeViewCtrl::setItemExpanded: invalid item id!");
      return false;
   }
   // Nothing else happens in this case; in particular, closed ancestors of an item that is already
   // open stay closed.
   if (isExpanded(item) == expand)
      return true;
   auto setFlag = [](Item* target, bool on) {
      if (target->isInspectorData())
      {
         if (target->getObject())
            target->getObject()->setExpanded(on);
      }
      else if (on)
         target->state |= Item::Expanded;
      else
         target->state &= ~U32(Item::Expanded);
   };
   if (!expand)
   {
      // Closing touches this item alone. Open descendants keep their flags and show again when it
      // is reopened.
      if (item->has(Item::SetObject))
         onObjectItemCollapse(item);
      setFlag(item, false);
      return true;
   }
   // Opening also opens the ancestors, since a row appears only when the whole chain above it is
   // open. The caller has to rebuild the visible list afterwards.
   for (Item* walk = item; walk; walk = walk->parent)
   {
      if (walk->has(Item::SetObject))
         onObjectItemExpand(walk);
      setFlag(walk, true);
   }
   return true;
}

// Rebuilds rows, extent and selection from the item links. With force set, closed items are
// descended into as well and get items for their set members.
void GuiTreeViewCtrl::buildVisibleTree(bool force)
{
   // Building can call removeItem, which asks for a rebuild. Without this guard that call would
   // clear mVisibleList while the outer pass is filling it.
   if (mTreeState & TreeBuilding)
      return;
   mTreeState |= TreeBuilding;
   mTreeState &= ~U32(TreeRebuildVisible);
   // Starts from zero so that the width can shrink again once the widest row is gone.
   mContentWidth = 0;
   mVisibleList.clear();
   buildItems(force);
   applyLayout();
   // Comes after the rows are in place, because it looks for selected ids among the visible items.
   syncSelection();
   mTreeState &= ~U32(TreeBuilding);
}

void GuiTreeViewCtrl::applyLayout()
{
   // Without a header, a content width of 200, an item height of 20 and 10 rows give cells of 201
   // by 20 and an extent of 201 by 200.
   mCellSize.set(std::max(mContentWidth, 0) + 1, mItemHeight);
   mSize.set(1, S32(mVisibleList.size()));
   // Computed wide and clamped: a huge itemHeight times many rows must not wrap the extent.
   auto clampS32 = [](S64 value) { return S32(std::clamp<S64>(value, 0, INT32_MAX)); };
   resize(mPosition, Point2I(clampS32(S64(mCellSize.x) + mHeaderDim.x),
                             clampS32(S64(mSize.y) * mCellSize.y + mHeaderDim.y)));
}

void GuiTreeViewCtrl::buildItems(bool force)
{
   // An inactive or hidden control, or one without a profile, ends up with no rows, since the list
   // was emptied beforehand.
   if (!mActive || !mVisible || !mProfile)
      return;
   struct Resume
   {
      Item* next;
      S32 level;
   };
   // Stands in for recursion: each entry is the sibling to go on with after a subtree, and its
   // level. With root A holding B and followed by C, {C, 0} is pushed, B is built at level 1, and
   // then C is popped at level 0.
   std::vector<Resume> pending;
   Item* item = mFirstRoot;
   S32 level = 0;
   for (;;)
   {
      // A loop rather than a single pop, because the saved sibling is null where the parent was
      // the last one in its list.
      while (!item)
      {
         if (pending.empty())
            return;
         item = pending.back().next;
         level = pending.back().level;
         pending.pop_back();
      }
      // The sibling is read first: building may remove the item (its object went away).
      Item* next = item->next;
      // The call has to come first in this condition. It may free the item, and it may create the
      // children that item->child is then read for.
      if (buildOneItem(item, level, force) && (force || isExpanded(item)) && item->child)
      {
         pending.push_back({next, level});
         item = item->child;
         ++level;
      }
      else
         item = next;
   }
}

// Adds one row and widens the content to fit it. Returns false when the item has been removed,
// after which the caller must not touch the pointer.
bool GuiTreeViewCtrl::buildOneItem(Item* item, S32 level, bool force)
{
   if (item->isInspectorData() && !item->getObject())
   {
      removeItem(item->id);
      return false;
   }
   if (item->has(Item::SetObject) && !buildObjectChildren(item, force))
      return false;
   item->level = level;
   mVisibleList.push_back(item);
   if (mProfile && mProfile->mFont)
   {
      // Measured anew instead of taken from item->textWidth. At level 1 with a text of 100, a tab
      // size of 15 and an item height of 20 this is 100 + 30 + 40 = 170, before the first bitmap's
      // width.
      S64 width = S64(textWidth(item)) + S64(level + 1) * mTabSize + S64(level + 1) * mItemHeight;
      const std::vector<RectI>& rects = mProfile->getBitmapArrayRects();
      if (!rects.empty())
         width += rects[0].extent.x;
      // The limit stays one below INT32_MAX because applyLayout adds 1 to this width.
      mContentWidth = S32(std::clamp<S64>(std::max<S64>(mContentWidth, width), 0, INT32_MAX - 1));
   }
   return true;
}

S32 GuiTreeViewCtrl::textWidth(const Item* item) const
{
   // The item's own profile goes first and the control's is the fallback. With no font to measure
   // with, the width is 0.
   GuiControlProfile* profile = item->profile ? item->profile.get() : mProfile;
   if (!profile || !profile->mFont)
      return 0;
   return S32(profile->mFont->getStrWidth(reinterpret_cast<const UTF8*>(getDisplayText(item).c_str())));
}

// Selects visible items whose own id or object id is in mSelected, so a selection reaches items
// created after it was made. It only adds: nothing is unselected and no callback is raised.
void GuiTreeViewCtrl::syncSelection()
{
   if (mSelected.empty())
      return;
   for (Item* item : mVisibleList)
   {
      const S32 objectId = item->isInspectorData() && item->getObject() ? S32(item->getObject()->getId()) : -1;
      for (S32 entry : mSelected)
      {
         bool match = false;
         if (entry == item->id)
            match = std::none_of(mSelectedItems.begin(), mSelectedItems.end(),
                                 [&](const Item* selected) { return selected->id == entry; });
         else if (objectId != -1 && entry == objectId)
            match = std::none_of(mSelectedItems.begin(), mSelectedItems.end(), [&](const Item* selected) {
               // An object that already has a selected item does not get a second one selected
               // when it appears in several rows.
               if (selected->isInspectorData())
                  return selected->getObject() && S32(selected->getObject()->getId()) == entry;
               return selected->id == entry;
            });
         if (match)
         {
            item->state |= Item::Selected;
            mSelectedItems.insert(mSelectedItems.begin(), item);
            break;
         }
      }
   }
}

// Opens the ancestors, rebuilds the rows and scrolls the parent to the item. The ancestors are
// already open when a wrong parent type makes it return false.
bool GuiTreeViewCtrl::scrollVisible(Item* item)
{
   if (!item)
      return false;
   if (!item->isInspectorData() && item->has(Item::SetObject))
      onObjectItemExpand(item);
   for (Item* walk = item->parent; walk; walk = walk->parent)
   {
      if (!walk->isInspectorData() && walk->has(Item::SetObject))
         onObjectItemExpand(walk);
      if (walk->isInspectorData())
      {
         if (walk->getObject())
            walk->getObject()->setExpanded(true);
      }
      else
         walk->state |= Item::Expanded;
   }
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   if (!scroll)
   {
      Con::warn("GuiTreeViewCtrl::scrollVisible - parent control is not a GuiScrollCtrl!");
      return false;
   }
   // The id is kept because the rebuild may free the item; its table slot is then null and differs
   // from the pointer.
   const S32 id = item->id;
   buildVisibleTree(false);
   if (getItem(id) != item)
      return false;
   auto row = std::find(mVisibleList.begin(), mVisibleList.end(), item);
   if (row == mVisibleList.end())
   {
      Con::error("GuiTreeViewCtrl::scrollVisible - was unable to find specified item in visible list!");
      return false;
   }
   // Row 7 with an item height of 20 starts at 140. The product is taken in 64 bits and clamped
   // before it goes to the scroll control.
   const S64 top = S64(row - mVisibleList.begin()) * mItemHeight;
   scroll->scrollRectVisible(0, S32(std::clamp<S64>(top, 0, INT32_MAX)), mContentWidth, mItemHeight);
   return true;
}

S32 GuiTreeViewCtrl::scrollVisibleByObjectId(S32 objectId)
{
   // The path down from an item that exists is built one group at a time; walked upward first so
   // a deep group chain costs no call stack.
   Item* item = findObjectItem(objectId);
   if (!item)
   {
      std::vector<SimObject*> chain; // the object, then its groups up to one that has an item
      SimObject* object = Sim::findObjectById(SimObjectId(objectId));
      // Climbs until it meets a group that has an item. For object 30 in group 20 in group 10,
      // with just 10 in the tree, the chain becomes 30, 20.
      while (object && !findObjectItem(S32(object->getId())))
      {
         chain.push_back(object);
         object = object->getGroup();
      }
      if (!object || chain.empty())
         return 0;
      // Goes back down the chain: opening 10 creates the item for 20, and opening 20 creates the
      // one for 30.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      {
         SimObject* group = (*it)->getGroup();
         Item* groupItem = group ? findObjectItem(S32(group->getId())) : nullptr;
         if (!groupItem)
            return 0;
         setItemExpanded(groupItem->id, true);
         buildVisibleTree(false);
         // The rebuild may yield no item, for instance while the control is hidden, and then there
         // is nothing to descend from.
         if (!findObjectItem(S32((*it)->getId())))
            return 0;
      }
      item = findObjectItem(objectId);
      if (!item)
         return 0;
   }
   scrollVisible(item);
   // Tells that the object has an item, not that the view moved: the result of scrollVisible is
   // not passed on.
   return 1;
}

void GuiTreeViewCtrl::moveItemUp(S32 id)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::error("GuiTreeViewCtrl::moveItemUp: invalid item id!");
      return;
   }
   // Fetched before unlinkItem clears it. Root items are refused here because they have no parent.
   Item* previous = item->previous;
   if (!previous || !item->parent)
   {
      Con::error("GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!");
      return;
   }
   unlinkItem(item);
   linkBefore(item, previous);
   buildVisibleTree(false);
}

void GuiTreeViewCtrl::moveItemDown(S32 id)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::error("GuiTreeViewCtrl::moveItemDown: invalid item id!");
      return;
   }
   Item* next = item->next;
   if (!next)
   {
      Con::error("GuiTreeViewCtrl::moveItemDown: no next sibling?");
      return;
   }
   // The item goes behind its former next sibling: in A, B, C, moving A down gives B, A, C.
   unlinkItem(item);
   linkAfter(item, next);
   // An object's place in its set follows its place in the tree. Text items among the siblings are
   // skipped, because the set does not know them.
   if (item->isInspectorData() && item->getObject())
   {
      SimSet* set = item->parent ? nearestObjectSet(item->parent) : nullptr;
      Item* before = item->previous;
      while (before && !before->isInspectorData())
         before = before->previous;
      if (set && before && before->getObject())
         set->reorderObject(before->getObject(), item->getObject());
   }
   buildVisibleTree(false);
}

// ---- object items -------------------------------------------------------------------------------

void GuiTreeViewCtrl::open(SimSet* set, bool okToEdit)
{
   destroyTree();
   if (okToEdit)
      mTreeState |= TreeEditable;
   else
      mTreeState &= ~U32(TreeEditable);
   // The callback below may delete the set. This pointer then becomes null and no root is added.
   SimObjectPtr keep(set);
   const U32 generation = mGeneration;
   const CheckedObjectPtr self(this);
   // A true result means that the script has supplied the icons itself, so the default list is not
   // loaded over them.
   const bool iconsDefined = Str::toBool(Con::executeArgs(this, 1, "onDefineIcons"));
   if (!self)
      return;
   if (!iconsDefined)
      buildIconTable(nullptr);
   // The callback may have opened or destroyed a tree on this same control. Whatever it left is
   // dropped, so that this call's set does not end up beside another root.
   if (generation != mGeneration)
      destroyTree();
   if (keep)
      addInspectorItem(nullptr, keep);
}

// The object must not be null, as its class name is read at once. Without a parent the item
// becomes the first root, ahead of existing ones.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::addInspectorItem(Item* parent, SimObject* object)
{
   Item* item = allocItem(iconIndexForClass(object->getClassName()));
   item->state = Item::InspectorData;
   if (dynamic_cast<SimSet*>(object))
      item->state |= Item::SetObject;
   item->object = object;
   item->textWidth = textWidth(item);
   if (parent)
      linkLastChild(item, parent);
   else
      linkFirstChild(item, nullptr);
   buildVisibleTree(false);
   return item;
}

// Gives an open set an item for each member not yet held below it. Returns false just when the
// item itself was removed because its object had gone.
bool GuiTreeViewCtrl::buildObjectChildren(Item* item, bool force)
{
   if (!item->isInspectorData())
      return true;
   if (!item->getObject())
   {
      removeItem(item->id);
      return false;
   }
   // Items for a closed set's members are left until it is opened, so a large tree costs no more
   // than its opened part.
   if (!isExpanded(item) && !force)
      return true;
   SimSet* set = item->getObjectSet();
   if (!set || set->empty())
      return true;
   // One pass over the subtree rather than one per member: a large set stays linear.
   std::unordered_set<const SimObject*> held;
   // Visits the whole subtree, not just direct children, so a member that already has an item
   // deeper down is not added a second time.
   for (const Item* walk = item->child; walk && walk != item;)
   {
      if (walk->isInspectorData() && walk->getObject())
         held.insert(walk->getObject());
      if (walk->child)
         walk = walk->child;
      else
      {
         // At a leaf the walk climbs until an ancestor has a next sibling. Reaching the starting
         // item ends it, so it does not stray into that item's own siblings.
         while (walk && walk != item && !walk->next)
            walk = walk->parent;
         if (walk && walk != item)
            walk = walk->next;
      }
   }
   // A copy keeps the iteration valid even if the set's own storage changes meanwhile.
   const std::vector<SimObject*> members(set->begin(), set->end());
   for (SimObject* member : members)
   {
      if (held.count(member))
         continue;
      Item* child = allocItem(iconIndexForClass(member->getClassName()));
      child->state = Item::InspectorData;
      if (dynamic_cast<SimSet*>(member))
         child->state |= Item::SetObject;
      child->object = member;
      child->textWidth = textWidth(child);
      linkLastChild(child, item);
      // Recorded at once, so a set that lists the same object twice still gets a single item for
      // it.
      held.insert(member);
   }
   return true;
}

// Matches the exact class name. A derived class does not take its base's icon but gets the
// default, as does a null name.
S32 GuiTreeViewCtrl::iconIndexForClass(const char* className)
{
   struct Entry
   {
      const char* name;
      S32 icon;
   };
   static const Entry table[] = {
      {"Sky", 23}, {"Sun", 25}, {"Lightning", 13}, {"Water", 28}, {"WaterBlock", 28}, {"Terrain", 26},
      {"TerrainBlock", 26}, {"AudioEmitter", 5}, {"Precipitation", 21}, {"ParticleEmitter", 17},
      {"ParticleEmitterNode", 17}, {"fxSunLight", 10}, {"fxLight", 8}, {"fxShapeReplicator", 9},
      {"fxFoliageReplicator", 7}, {"MissionArea", 16}, {"Path", 18}, {"PathMarker", 19}, {"Marker", 19},
      {"Trigger", 27}, {"PhysicalZone", 20}, {"Camera", 6}, {"SimGroup", 1}, {"Interior", 12},
      {"InteriorInstance", 12}, {"TSStatic", 24}, {"Item", 22},
   };
   if (!className)
      return DefaultIcon;
   for (const Entry& entry : table)
      if (std::strcmp(entry.name, className) == 0)
         return entry.icon;
   return DefaultIcon;
}

bool GuiTreeViewCtrl::buildIconTable(const char* icons)
{
   std::string list = icons ? icons : DefaultIconList;
   // Text from the first tab on is ignored; without a tab the whole list is kept.
   list = list.substr(0, list.find('\t'));
   S32 slot = 0;
   size_t start = 0;
   while (slot < IconTableSize && start <= list.size())
   {
      const size_t end = std::min(list.find(':', start), list.size());
      const std::string name = list.substr(start, end - start);
      // An empty name clears its slot but still uses it up: "a::b" fills slots 0 and 2 and empties
      // slot 1. Slots past the end of the list keep their textures.
      mIconTable[slot] = name.empty() ? TextureHandle() : TextureHandle(name.c_str(), KeepBitmapTexture);
      ++slot;
      if (end >= list.size())
         break;
      start = end + 1;
   }
   return true;
}

const TextureHandle& GuiTreeViewCtrl::getIcon(S32 index) const
{
   // A static empty handle, so an index out of range still yields a valid reference.
   static const TextureHandle none;
   if (index < 0 || index >= IconTableSize)
      return none;
   return mIconTable[index];
}

SimSet* GuiTreeViewCtrl::nearestObjectSet(Item* item) const
{
   // The search begins with the item itself and ends at the first object item. If that object is
   // not a set the result is null, even when a set lies further up.
   for (Item* walk = item; walk; walk = walk->parent)
      if (walk->isInspectorData())
         return walk->getObjectSet();
   return nullptr;
}

// ---- selection ----------------------------------------------------------------------------------

S32 GuiTreeViewCtrl::callbackId(const Item* item) const
{
   // Scripts get the object's id for object items; text items, and items whose object has gone,
   // report their item id.
   if (item->isInspectorData() && item->getObject())
      return S32(item->getObject()->getId());
   return item->id;
}

// Returns false when the callback deleted the tree, and the caller must then return without
// touching a member.
bool GuiTreeViewCtrl::raiseForItem(const char* callback, const Item* item)
{
   char id[16];
   std::snprintf(id, sizeof(id), "%d", callbackId(item));
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 2, callback, id);
   return self.isAlive();
}

// Takes an item id or, if no item has it, an object id. Through an object id the item is just
// marked: other selections stay and mSelected is not changed.
void GuiTreeViewCtrl::addSelection(S32 id)
{
   Item* item = getItem(id);
   bool markOnly = false;
   if (!item)
   {
      item = findObjectItem(id);
      if (item)
      {
         if (std::find(mSelectedItems.begin(), mSelectedItems.end(), item) != mSelectedItems.end())
            return;
         markOnly = true;
      }
   }
   if (!markOnly)
   {
      if (!mMultipleSelections)
      {
         // The clear's callbacks may delete the tree.
         const CheckedObjectPtr self(this);
         clearSelection();
         if (!self)
            return;
      }
      // Added after the clear, which empties mSelected. New ids go to the front, so the latest
      // selection is listed first.
      if (std::find(mSelected.begin(), mSelected.end(), id) == mSelected.end())
         mSelected.insert(mSelected.begin(), id);
      // The clear's callbacks may have changed the tree.
      item = getItem(id);
      if (!item)
         return;
   }
   const S32 itemId = item->id;
   item->state |= Item::Selected;
   scrollVisible(item);
   // scrollVisible rebuilds the tree and may have freed the item, so the pointer is used again
   // only if the table still holds it.
   if (getItem(itemId) != item)
      return;
   if (std::none_of(mSelectedItems.begin(), mSelectedItems.end(), [&](const Item* s) { return s->id == itemId; }))
      mSelectedItems.insert(mSelectedItems.begin(), item);
   if (item->isInspectorData() && item->getObject())
      raiseForItem("onAddSelection", item);
}

void GuiTreeViewCtrl::removeSelection(S32 id)
{
   Item* item = getItem(id);
   if (item)
   {
      const S32 entry = item->isInspectorData() && item->getObject() ? S32(item->getObject()->getId()) : id;
      eraseFirst(mSelected, entry);
   }
   else
   {
      // The id is dropped even when no item shows the object, so a later rebuild will not select
      // it.
      eraseFirst(mSelected, id);
      item = findObjectItem(id);
      if (!item)
         return;
   }
   item->state &= ~U32(Item::Selected);
   eraseFirst(mSelectedItems, item);
   if (item->isInspectorData() && item->getObject())
      raiseForItem("onRemoveSelection", item);
}

// Returns whether an item was found, which stays true even if a callback deleted the tree. A
// caller that goes on using the tree needs its own check, as clearSelection does.
bool GuiTreeViewCtrl::setItemSelected(S32 id, bool select)
{
   Item* item = getItem(id);
   if (select)
   {
      // Recorded before the lookup: an object without an item yet makes this return false, but
      // syncSelection selects its item once it becomes visible.
      if (std::find(mSelected.begin(), mSelected.end(), id) == mSelected.end())
         mSelected.insert(mSelected.begin(), id);
   }
   else if (item)
      eraseFirst(mSelected, item->isInspectorData() && item->getObject() ? S32(item->getObject()->getId()) : id);
   else
      eraseFirst(mSelected, id);

   if (!item)
      item = findObjectItem(id);
   if (!item)
      return false;
   const S32 itemId = item->id;
   // Every callback below may delete the tree: nothing of it is touched once it is gone.
   const CheckedObjectPtr self(this);
   if (select)
   {
      addSelection(itemId);
      if (!self)
         return true;
      // Looked up again because the callbacks in addSelection may have removed the item.
      item = getItem(itemId);
      if (!item)
         return true;
      onItemSelected(item);
      if (!self)
         return true;
   }
   else
   {
      item->state &= ~U32(Item::Selected);
      eraseFirst(mSelectedItems, item);
      if (!raiseForItem("onUnSelect", item))
         return true;
   }
   setDirty();
   return true;
}

void GuiTreeViewCtrl::onItemSelected(Item* item)
{
   const S32 itemId = item->id;
   if (item->isInspectorData() && !item->getObject())
   {
      mLastSelectedId = itemId;
      return;
   }
   // Decided before the callbacks, after which the item may no longer exist. An empty set without
   // child items counts as a leaf.
   const bool leaf = !isParentItem(item);
   char id[16];
   std::snprintf(id, sizeof(id), "%d", callbackId(item));
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 2, "onSelect", id);
   if (!self)
      return;
   if (leaf)
   {
      Con::executeArgs(this, 2, "onInspect", id);
      if (!self)
         return;
   }
   // Set after the callbacks, so during "onSelect" getSelectedObjectId still answers for the
   // previous selection.
   mLastSelectedId = itemId;
}

void GuiTreeViewCtrl::clearSelection()
{
   // Each "onUnSelect" may delete the tree.
   const CheckedObjectPtr self(this);
   while (!mSelectedItems.empty())
   {
      Item* last = mSelectedItems.back();
      const size_t before = mSelectedItems.size();
      setItemSelected(last->id, false);
      if (!self)
         return;
      // Keeps the loop finite: if "onUnSelect" selects the sole item again, the list is as long as
      // before with the same last entry, and that entry is dropped by hand.
      if (!mSelectedItems.empty() && mSelectedItems.size() == before && mSelectedItems.back() == last)
         mSelectedItems.pop_back();
   }
   mSelectedItems.clear();
   mSelected.clear();
   Con::executeArgs(this, 1, "onClearSelection");
}

// Removes the selected items and thereby their objects. If just ids are recorded, with no items
// behind them, the objects are deleted directly.
void GuiTreeViewCtrl::deleteSelection()
{
   // "onDeleteSelection", each unselection and each deleted object's callbacks may delete the tree.
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 1, "onDeleteSelection");
   if (!self)
      return;
   if (!mSelectedItems.empty())
   {
      // Ids, not pointers: the callbacks of each step may remove items.
      std::vector<S32> ids;
      for (const Item* item : mSelectedItems)
         ids.push_back(item->id);
      mSelectedItems.clear();
      for (S32 id : ids)
      {
         Item* item = getItem(id);
         if (!item)
            continue;
         setItemSelected(id, false);
         if (!self)
            return;
         item = getItem(id);
         // Items without a parent stay, so the root of the tree is unselected but not deleted.
         if (item && item->parent)
            removeItem(id);
         if (!self)
            return;
      }
   }
   else
   {
      // A copy, because the deletions' callbacks may change mSelected during the loop.
      const std::vector<S32> ids = mSelected;
      for (S32 id : ids)
      {
         if (SimObject* object = Sim::findObjectById(SimObjectId(id)))
            if (object->isProperlyAdded() && !object->isEngineOwned())
               object->deleteObject();
         if (!self)
            return;
      }
   }
   mSelected.clear();
   mSelectedItems.clear();
   // Comes last, after both lists are empty, because this callback too may delete the tree and
   // nothing may follow it.
   Con::executeArgs(this, 1, "onObjectDeleteCompleted");
}

void GuiTreeViewCtrl::lockSelection(bool lock)
{
   // Works on selected items; an id recorded in mSelected without an item is not reached.
   for (Item* item : mSelectedItems)
      if (item->isInspectorData() && item->getObject())
         item->getObject()->setLocked(lock);
}

S32 GuiTreeViewCtrl::getSelectedObjectId() const
{
   // mLastSelectedId is 0 when nothing was selected last, which getItem answers with null, so the
   // result is -1.
   const Item* item = getItem(mLastSelectedId);
   if (item && item->isInspectorData() && item->getObject())
      return S32(item->getObject()->getId());
   return -1;
}

// Lists the recorded ids, newest first, with a space after each: selecting 7 and then 12 gives "12
// 7 ". The result is held to 1023 characters.
std::string GuiTreeViewCtrl::getSelectedItemList() const
{
   constexpr size_t Room = 1023;
   std::string list;
   for (S32 id : mSelected)
   {
      if (list.size() >= Room)
      {
         Con::error("GuiTreeViewCtrl::getSelectedItemList - Not enough room to return our object list");
         break;
      }
      char entry[16];
      std::snprintf(entry, sizeof(entry), "%d ", id);
      list += entry;
   }
   return list.substr(0, Room);
}
