#pragma once
// GuiEditCtrl: the GUI editor's work surface. Laid over the controls being edited (the edited
// root), it takes the mouse and keys while editing is on: it selects controls by click, shift-click
// and rubber band, moves them (snapped to a grid, with an axis lock on shift) and moves dragged
// controls into the container under the mouse, resizes a single selection by its eight handles,
// nudges, aligns, trashes and copies the selection to and from script files. Menus, key bindings,
// inspector panels and undo steps live in the editor's scripts: every change is reported through
// script callbacks on this object.
//
// While awake it is the process's active editor: it installs GuiEditorHooks, through which the
// controls' inspect hooks and the tab book reach it.
//
// The controls it points at belong to the edited tree and scripts may delete them at any time, so
// the root and the add set are watched pointers and the selection watches its members: a deleted
// control simply leaves the editor's state. A callback may delete the editor itself too: every
// method and mouse step stops quietly at the first callback after which the editor is gone.

#include "gui/core/guiControl.h"
#include "gui/core/guiEditorHooks.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simSet.h"
#include "util/undo.h"
#include "core/tVector.h"

#include <vector>

class GuiCursor;

class GuiEditCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum DragMode
   {
      DragNone = 0,
      DragMove = 1,
      DragResize = 2,
      DragRubberBand = 3,
   };
   /// The edges a resize moves.
   enum ResizeEdge : U32
   {
      EdgeNone = 0,
      EdgeLeft = 1,
      EdgeRight = 2,
      EdgeTop = 4,
      EdgeBottom = 8,
   };
   enum Justification
   {
      AlignLeft = 0,
      CenterHorizontal = 1,
      AlignRight = 2,
      AlignTop = 3,
      AlignBottom = 4,
      SpaceVertical = 5,
      SpaceHorizontal = 6,
   };

   GuiEditCtrl();
   DECLARE_CONOBJECT(GuiEditCtrl);

   bool onAdd() override;
   void onRemove() override;
   bool onWake() override;
   void onSleep() override;
   void onWatchedObjectDeleted(SimObject* object) override;

   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   // ---- what scripts and the GUI ask of the editor ---------------------------------------------
   void setRoot(GuiControl* root);
   GuiControl* getRoot() const { return mRootControl; }
   /// The add set adopts the control, which becomes the whole selection.
   void insertNewControl(GuiControl* control);
   /// Selects the control alone; its parent becomes the add set (the root becomes the add set).
   void selectControl(GuiControl* control);
   /// Makes the control the whole selection without changing the add set (the root becomes the
   /// add set instead).
   void setSelection(GuiControl* control);
   void setCurrentAddSet(GuiControl* control);
   GuiControl* getAddSet() const { return mAddSet; }
   /// The add set, else the root, else null.
   GuiControl* getCurrentAddSet() const { return mAddSet ? mAddSet.get() : mRootControl.get(); }
   void addSelection(GuiControl* control);
   void removeSelection(GuiControl* control);
   void clearSelection();
   void selectAll();
   const Vector<GuiControl*>& getSelection() const { return mSelection; }
   bool isSelected(GuiControl* control) const;

   void setEditing(bool editing);
   bool isEditing() const { return isActive(); }
   /// The snap step on both axes; 0 or less switches snapping off.
   void setGridSize(S32 size);
   const Point2I& getGridSize() const { return mGridSize; }
   DragMode getDragMode() const { return mDragMode; }

   void nudgeSelection(Point2I delta);
   void alignSelection(S32 mode);
   void bringToFront();
   void pushToBack();
   /// Moves the selection into the trash group; nothing is destroyed.
   void trashSelection();
   /// Writes the selection as a script that rebuilds it; nothing happens for an empty selection.
   void saveSelection(const char* fileName);
   /// Runs a file written by saveSelection and adds what it made to the add set as the selection.
   void loadSelection(const char* fileName);

   SimSet* getSelectionSet();
   SimGroup* getTrash() { return &mTrashGroup; }
   UndoManager* getUndoManager() { return &mUndoManager; }

   void onControlInspectPreApply(GuiControl* control);
   void onControlInspectPostApply(GuiControl* control);

   /// The handle of a rectangle (x, y, w, h) under a point: the edges it moves, EdgeNone when none.
   static U32 handleAt(const Point2I& point, const RectI& box);

   /// The awake editor, or null.
   static GuiEditCtrl* getActiveEditor() { return smActiveEditor; }

private:
   /// The hooks the GUI calls, forwarding to the awake editor.
   class ActiveEditorHooks : public GuiEditorHooks
   {
   public:
      explicit ActiveEditorHooks(GuiEditCtrl* editor) : mEditor(editor) {}
      bool isActive() override { return true; }
      SimSet* getCurrentAddSet() override { return mEditor->getCurrentAddSet(); }
      void onControlInspectPreApply(GuiControl* control) override { mEditor->onControlInspectPreApply(control); }
      void onControlInspectPostApply(GuiControl* control) override { mEditor->onControlInspectPostApply(control); }
      void setSelection(GuiControl* control) override { mEditor->setSelection(control); }

   private:
      GuiEditCtrl* mEditor;
   };

   // The selection list: every entry watches its control, so deletion takes it out.
   void appendSelection(GuiControl* control);
   void emptySelection();
   void refreshSelectionSet();

   // Any callback may delete the editor (or the controls it names). Both return false when the
   // editor is gone: the caller then touches nothing of it and stops quietly, as deleting it was
   // the script's own choice. argument must be alive when called.
   bool callback(const char* name);
   bool callback(const char* name, SimObject* argument);

   /// A control's rectangle in canvas coordinates.
   static RectI canvasBounds(GuiControl* control);
   /// A control's rectangle in this editor's coordinates.
   RectI editorBounds(GuiControl* control);
   /// The root's hit at a point in editor coordinates, looking at the add set's layer.
   GuiControl* hitInAddSet(const Point2I& point);
   bool isLockedControl(GuiControl* control) { return control->isLocked(); }

   void resizeSelected(const GuiEvent& event);
   void moveSelected(const GuiEvent& event, const Point2I& point);
   /// Moving a control may run script: false when that deleted the editor.
   bool moveSelectionBy(const Point2I& delta);
   /// False when a callback deleted the editor.
   bool reparentSelection(GuiControl* container);
   /// Adds the members of a loaded clipboard set to the add set as the new selection.
   void adoptClipboard(SimSet& clipboard);
   /// The selected controls, held so that a script deleting one of them is seen.
   std::vector<CheckedObjectPtr> heldSelection() const;
   RectI rubberBandRect() const;

   void drawHandles(const RectI& box, const ColorI& fill, const ColorI& outline);
   void drawGuides(const RectI& box);
   void drawGrid();
   /// Looks up the six cursors by name until all exist.
   bool findCursors();

   static GuiEditCtrl* smActiveEditor;

   Vector<GuiControl*> mSelection;
   WatchedObjectPtr<GuiControl> mAddSet;
   WatchedObjectPtr<GuiControl> mRootControl;
   Point2I mLastMousePoint{0, 0};
   Point2I mRubberBandAnchor{0, 0};
   Point2I mGridSize{0, 0};
   Point2I mDragStartPoint{-1, -1};
   Vector<Point2I> mDragStartPositions;
   UndoManager mUndoManager{100};
   SimGroup mTrashGroup;
   SimSet mSelectionSet;
   GuiCursor* mDefaultCursor = nullptr;
   GuiCursor* mLeftRightCursor = nullptr;
   GuiCursor* mUpDownCursor = nullptr;
   GuiCursor* mNWSECursor = nullptr;
   GuiCursor* mNESWCursor = nullptr;
   GuiCursor* mMoveCursor = nullptr;
   DragMode mDragMode = DragNone;
   U32 mResizeEdges = EdgeNone;
   ActiveEditorHooks mHooks{this};
};
