#pragma once
// A tree of items shown as the rows of a one-column grid, usually inside a scroll control. Items
// are either script items (a text, a value and two image indexes) or object items standing for a
// SimObject: `open` fills the tree from a SimSet, and a set item grows one item per member as it
// is expanded. Moving object items in the tree moves their objects between sets.
//
// The item model, the selection and the script interface live in guiTreeViewCtrl.cpp; the rows'
// drawing, the mouse, the keys and drag and drop in guiTreeViewInput.cpp.

#include "dgl/gTexManager.h"
#include "gui/controls/guiArrayCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "sim/simObject.h"

#include <string>
#include <vector>

class SimSet;

class GuiTreeViewCtrl : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   /// Slots of the icon table; indexes outside it count as no image.
   static constexpr S32 IconTableSize = 32;
   static constexpr S32 DefaultIcon = 29;

   struct Item
   {
      enum State : U32
      {
         Selected = 0x01,
         Expanded = 0x02, ///< script items only; object items keep it in their object
         HotImage = 0x08, ///< the mouse is over the expand image
         HotText = 0x10,  ///< the mouse is over the text
         InspectorData = 0x20,
         SetObject = 0x40, ///< the object is a SimSet whose members become children when expanded
      };

      bool has(U32 bits) const { return (state & bits) != 0; }
      bool isInspectorData() const { return has(InspectorData); }
      SimObject* getObject() const { return object.get(); }
      /// The object's set when the item is an object item holding one.
      SimSet* getObjectSet() const;

      U32 state = 0;
      WatchedObjectPtr<GuiControlProfile> profile;
      S32 id = 0; ///< from 1; 32 bits, so ids never turn negative
      S32 level = 0;
      Item* parent = nullptr;
      Item* child = nullptr;
      Item* next = nullptr;
      Item* previous = nullptr;
      S32 icon = DefaultIcon;
      S32 textWidth = 0;
      S32 normalImage = 0;
      S32 expandedImage = 0;
      std::string text;
      std::string value;
      SimObjectPtr object;
   };

   /// Hit-test flags.
   enum Hit : U32
   {
      HitIndent = 0x01,
      HitImage = 0x02,
      HitText = 0x04,
      HitRow = 0x08,
   };
   /// Where a drag would drop relative to the row under the mouse.
   enum DropZone : S32
   {
      DropOnto = 0,
      DropAbove = 1,
      DropBelow = 2,
   };

   GuiTreeViewCtrl();
   ~GuiTreeViewCtrl() override;
   DECLARE_CONOBJECT(GuiTreeViewCtrl);
   static void registerPersistentFields();

   // ---- item store --------------------------------------------------------------------------
   /// The live item of that id, null for any other number.
   Item* getItem(S32 id) const;
   Item* getFirstRoot() const { return mFirstRoot; }
   S32 getItemCount() const { return mLiveItemCount; }
   /// Adds a script item; the new id, or 0 (with a console error) for a bad parent.
   S32 insertItem(S32 parentId, const char* text, const char* value = "", const char* iconClass = "",
                  S32 normalImage = 0, S32 expandedImage = 0);
   /// Removes the item and its subtree (deleting the registered objects of object items); 0
   /// empties the tree. False for an unknown id.
   bool removeItem(S32 id);
   /// Frees the subtree below the item, keeping the item.
   void removeAllChildren(S32 parentId);
   /// Destroys every item (objects are not deleted); the selected ids survive.
   void destroyTree();
   bool editItem(S32 id, const char* text, const char* value);

   // ---- item accessors ----------------------------------------------------------------------
   bool isParentItem(const Item* item) const;
   bool isExpanded(const Item* item) const;
   /// The text a row shows.
   std::string getDisplayText(const Item* item) const;
   /// Reserved room for the display text (an object item's estimate has slack for its format).
   U32 getDisplayTextLength(const Item* item) const;
   const char* getItemText(const Item* item) const;
   const char* getItemValue(const Item* item) const;
   bool setItemText(Item* item, const char* text);
   bool setItemValue(Item* item, const char* value);
   bool setItemObject(Item* item, SimObject* object);
   S32 getNormalImage(const Item* item) const;
   S32 getExpandedImage(const Item* item) const;
   bool setNormalImage(Item* item, S32 image);
   bool setExpandedImage(Item* item, S32 image);
   SimObject* getItemObject(const Item* item) const;

   S32 findItemByName(const char* name) const;
   S32 findItemByObjectId(S32 objectId) const;
   Item* findObjectItem(S32 objectId) const;
   /// The texts from the root down to the item, joined by the delimiter; "" with an error for an
   /// unknown or object item.
   std::string getTextToRoot(S32 id, const char* delimiter) const;

   // ---- expansion and the visible list ------------------------------------------------------
   /// Expanding also expands every ancestor; collapsing touches the item alone. True when the
   /// item exists (also when nothing changes).
   bool setItemExpanded(S32 id, bool expand);
   /// Rebuilds the rows from the expanded items (every item with force).
   void buildVisibleTree(bool force = false);
   const std::vector<Item*>& getVisibleList() const { return mVisibleList; }
   /// Expands the item's path and asks the enclosing scroll control to show its row.
   bool scrollVisible(Item* item);
   bool scrollVisible(S32 id) { return scrollVisible(getItem(id)); }
   /// 1 when an item for the object exists or could be built down its group chain, then shown.
   S32 scrollVisibleByObjectId(S32 objectId);
   void moveItemUp(S32 id);
   void moveItemDown(S32 id);

   // ---- object items ------------------------------------------------------------------------
   /// Empties the tree and fills it from the set; a null set opens the root group.
   void open(SimSet* set, bool okToEdit = true);
   Item* addInspectorItem(Item* parent, SimObject* object);
   /// Adds one item per set member not yet under the item, when the item is expanded or forced.
   /// False when the item went away (its object was deleted).
   virtual bool buildObjectChildren(Item* item, bool force);
   virtual bool onObjectItemExpand(Item* item) { return true; }
   virtual bool onObjectItemCollapse(Item* item) { return true; }
   static S32 iconIndexForClass(const char* className);
   /// Loads the icon table from a ':'-separated list of bitmap names (null: the default list).
   bool buildIconTable(const char* icons);
   const TextureHandle& getIcon(S32 index) const;

   // ---- selection ---------------------------------------------------------------------------
   void addSelection(S32 id);
   void removeSelection(S32 id);
   bool setItemSelected(S32 id, bool select);
   void clearSelection();
   void deleteSelection();
   void lockSelection(bool lock);
   virtual void onItemSelected(Item* item);
   const std::vector<Item*>& getSelectedItems() const { return mSelectedItems; }
   const std::vector<S32>& getSelectedIds() const { return mSelected; }
   S32 getSelectedItemId() const { return mLastSelectedId; }
   S32 getSelectedObjectId() const;
   /// "%d " per selected id; stops with an error when the text reaches 1,023 characters.
   std::string getSelectedItemList() const;
   bool isEditable() const { return (mTreeState & TreeEditable) != 0; }

   // ---- rows, drawing and input (guiTreeViewInput.cpp) --------------------------------------
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onMiddleMouseDown(const GuiEvent& event) override {}
   bool onKeyDown(const GuiEvent& event) override;
   /// The row item under a canvas point and what part of it was hit.
   bool hitTest(const Point2I& canvasPoint, Item*& item, U32& flags);
   /// The line-art entry of the profile's bitmap array drawn in front of the item.
   S32 lineArtIndex(const Item* item) const;
   S32 getDragMidPoint() const { return mDragMidPoint; }
   S32 getItemHeight() const { return mItemHeight; }

protected:
   enum TreeState : U32
   {
      TreeRebuildVisible = 0x01,
      TreeEditable = 0x04,
      TreeShowLines = 0x08,
      TreeBuilding = 0x10,
   };

   Item* allocItem(S32 icon);
   /// Unlinks the item and pools it; a registered object of an object item is deleted once the
   /// tree is consistent again (see flushObjectDeletions).
   void freeItem(Item* item);
   /// Frees the subtree whose first child is `first`, deepest items first; `stop` stays.
   void deleteChildren(Item* first, Item* stop);
   void flushObjectDeletions();
   /// Appends the item (and, when expanded or forced, its subtree) to the visible list; walks
   /// with its own stack, so a deep tree cannot exhaust the call stack.
   void buildItems(bool force);
   bool buildOneItem(Item* item, S32 level, bool force);
   void syncSelection();
   /// The set of the nearest object item at or above the item.
   SimSet* nearestObjectSet(Item* item) const;
   void unlinkItem(Item* item);
   void linkFirstChild(Item* item, Item* parent);
   void linkLastChild(Item* item, Item* parent);
   void linkAfter(Item* item, Item* previous);
   void linkBefore(Item* item, Item* next);
   bool isAncestorOrSelf(const Item* ancestor, const Item* item) const;
   /// Answers whether the tree still exists after the callback.
   bool raiseForItem(const char* callback, const Item* item);
   S32 callbackId(const Item* item) const;
   void dropFromSelection(Item* item);
   void moveSubtreeObjects(Item* first, Item* owner, SimSet* oldSet, SimSet* newSet);
   /// Removes the object from the set, keeping the order of the other members.
   static void leaveSet(SimSet* set, SimObject* object);
   void dropSelectedOn(Item* target);
   bool moveSelection(Item* current, Item* target);
   bool editHierarchy(Item* item, const GuiEvent& event);
   void clearHotBits(S32 row);
   void markHotBits(const GuiEvent& event);
   S32 textWidth(const Item* item) const;
   S32 imageWidth(S32 index) const;
   void applyLayout();

   std::vector<Item*> mItemTable;
   std::vector<Item*> mVisibleList;
   std::vector<Item*> mSelectedItems; ///< newest first
   std::vector<S32> mSelected;        ///< item or object ids, newest first; survives rebuilds
   S32 mLiveItemCount = 0;
   Item* mFreeItems = nullptr;
   Item* mFirstRoot = nullptr;
   S32 mActiveGroupItemId = 0;
   S32 mContentWidth = 0;
   S32 mLastSelectedId = 0;
   U32 mTreeState = TreeShowLines;
   TextureHandle mIconTable[IconTableSize];
   /// Bumped by destroyTree, so code resuming after a script callback sees its items went away.
   U32 mGeneration = 0;
   std::vector<SimObjectPtr> mPendingObjectDeletes;

   S32 mTabSize = 16;
   S32 mTextOffset = 2;
   bool mFullRowSelect = false;
   S32 mItemHeight = 20;
   bool mDestroyOnSleep = true;
   bool mSupportMouseDragging = true;
   bool mMultipleSelections = true;
   bool mDeleteObjectAllowed = true;
   bool mDragToItemAllowed = true;

   S32 mDropStartRow = 0;
   S32 mCurrentDragCell = 0;
   S32 mPreviousDragCell = -1;
   S32 mDragMidPoint = DropOnto;
   bool mDragged = false;
   S32 mRebuildCounter = 0;
   S32 mRebuildInterval = 30;
};
