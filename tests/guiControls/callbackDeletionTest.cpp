// A script may delete the control a callback is raised on, its parent, a sibling or the canvas,
// from any callback the GUI raises: "onAdd" (the creator then gets 0), waking, sleeping and
// removal, resizing (also while a layout container or the scroll wheel walks its children), the
// selections of the lists and the tree, the mark-up text's reflow, the companions the tab book
// makes, the canvas changing screens and dialogs, the pointer entering and leaving controls (on a
// plain move, a held drag and the release), the key focus passing on, the GUI editor's callbacks
// from its script methods and its mouse, and the inspector's writes. Each case does it once; the
// sanitizer build holds the engine to touching nothing freed, and the script that did it runs on
// to its last line. A button whose sound profile was deleted plays nothing.

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "core/resManager.h"
#include "fakeOpenAL.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiEditCtrl.h"
#include "guiControlsFixture.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "sim/simManager.h"
#include "support/callbackDeletionSupport.h"
#include "support/inputEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace
{
// Cleans up by name whatever a row left alive: a control, an editor, a clipboard set or a profile.
// Rows share these names, so an object left standing would answer for the next row that makes one
// of the same name.
class CallbackDeletionTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      // The flags are cleared before anything is deleted. Handlers such as the tab page's onAdd
      // stay defined after their row, and one that is still armed could delete further objects
      // during the clean-up itself.
      std::string script = "$cbDeletePage = 0; $cbDeleteBook = 0; $cbArmed = 0;";
      // A row that leaves a new top-level name behind needs that name here; children go with their
      // parent and need no entry. Each name is tested with isObject first, since the row may have
      // deleted it already. The profiles CbModal and CbFocus stand last, after the screens whose
      // controls use them.
      for (const char* name : {"CbHolder", "CbBook", "CbList", "CbTl1", "CbTl2", "CbTree1", "CbTree2", "CbTree3", "CbTree4", "CbTree5",
                               "CbMl", "CbNotify", "CbCon", "CbA6", "CbInsp", "CbInspected", "CbEdPasted", "CbEdProfile",
                               "CbStack", "CbDyn", "CbArr", "CbHud", "CbCanvas", "CbScreen1", "CbScreen2", "CbDialog",
                               "CbAfterScreen", "CbFrames", "CbAuto", "CbRoll", "CbScroll", "CbMoved", "CbGroup", "CbSetC1", "CbSetC2",
                               "guiClipboard", "GuiInspectorGroupProfile", "GuiInspectorFieldProfile",
                               "GuiInspectorTextEditProfile", "GuiInspectorTextEditRightProfile", "GuiTransparentProfile",
                               "CbModal", "CbFocus"})
         script += std::string("if (isObject(") + name + ")) " + name + ".delete();";
      // The editors of the editor's rows are CbE1, CbE2 and so on.
      script += "for (%i = 0; %i < 64; %i++) if (isObject(\"CbE\" @ %i)) (\"CbE\" @ %i).delete();";
      // The editor loop covers CbE0 to CbE63, so an editor numbered 64 or more would outlive its
      // row. The deletions run as one script, before the base class takes its own things down.
      runScript(script);
      GuiControlsTest::TearDown();
   }
};

/// A row: the script that builds and raises (ending in "$reached = 1;"), an optional native step
/// after it (waking, drawing, clicking), then the names that must be gone and those that must
/// remain, and what $result must hold when given.
struct Case
{
   // Also gives the test its name through caseName, so two rows of one table must not have texts
   // that lead to the same name.
   const char* what;
   // Run before the step. In a row with a step, $reached tells that the set-up finished, not that
   // the callback ran.
   const char* script;
   // Null when the script raises the callback itself. The lambdas below work through the free
   // helper functions and leave the fixture argument unused.
   std::function<void(CallbackDeletionTest&)> step;
   // Names are separated by spaces. The list also holds the children that must go along with a
   // deleted parent, as in CbHolder CbW2 CbW2b.
   const char* gone;
   // Guards the other direction: a deletion that took a sibling or the parent along would show
   // here. In rows that delete the canvas, the CbCanvas listed here is the new canvas that
   // onCanvas makes under the same name.
   const char* alive;
   // Null leaves $result unchecked, while an empty string is an expectation of its own. $result is
   // emptied before each row, so "" fits rows where a later callback would have written a word
   // such as reached or clicked and must not be raised.
   const char* result;
};

// GoogleTest finds this by argument type when it prints a parameter. Without it a failing row
// would be shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
   *out << c.what;
}

void awaken(const char* name)
{
   // dynamic_cast gives null for a null pointer as well as for an object that is not a control, so
   // a name that no longer exists simply skips the call.
   if (GuiControl* control = dynamic_cast<GuiControl*>(scriptObject(name)))
      control->awaken();
}

void awakenAndSleep(const char* name)
{
   // Waking may delete the control, so the pointer used for sleep is looked up again afterwards
   // and not carried over.
   awaken(name);
   if (GuiControl* control = dynamic_cast<GuiControl*>(scriptObject(name)))
      control->sleep();
}

/// The mark-up control "CbMl" in "CbHolder", awake, drawn once: its first reflow raises "onResize".
void drawMarkup()
{
   // Waking the holder wakes the mark-up control inside it and may run callbacks, so the text is
   // looked up after that. Its onRender is called directly: the holder is not drawing, so a row
   // that deletes the holder here tests the reflow and not the parent's walk over its children.
   awaken("CbHolder");
   if (GuiMLTextCtrl* text = dynamic_cast<GuiMLTextCtrl*>(scriptObject("CbMl")))
      text->onRender(Point2I(0, 0), RectI(0, 0, 200, 200));
}

// ---- the GUI editor and the inspector ----
// The editor's rows build this screen, then an editor CbE<n> over it (outside it, so deleting the
// editor leaves the edited controls), and arm its callbacks with $cbArmed once set up.
#define CB_EDITOR_SCREEN \
   "new GuiControlProfile(CbEdProfile) { modal = true; };" \
   "new GuiControl(CbHolder) { profile = CbEdProfile; extent = \"400 300\";" \
   "  new GuiControl(CbEdRoot) { profile = CbEdProfile; extent = \"400 300\";" \
   "    new GuiControl(CbEdPanel) { profile = CbEdProfile; position = \"20 20\"; extent = \"150 150\";" \
   "      new GuiBitmapCtrl(CbEdB1) { profile = CbEdProfile; position = \"20 40\"; extent = \"50 20\"; };" \
   "      new GuiBitmapCtrl(CbEdB2) { profile = CbEdProfile; position = \"20 80\"; extent = \"50 20\"; }; };" \
   "    new GuiControl(CbEdDrop) { profile = CbEdProfile; position = \"200 20\"; extent = \"150 150\"; }; }; };" \
   "function cbWriteFile(%name, %line) { %f = new FileObject(); %f.openForWrite(%name); %f.writeLine(%line);" \
   "  %f.close(); %f.delete(); }"

// Where the screen's controls are, in canvas coordinates (the editor sits at the origin too).
const Point2I kOnB1(65, 70);
// The panel covers 20 to 170 both ways, and its two bitmaps cover 40 to 90 across. At 120 across
// the point misses both, so a press here lands on the panel itself, and a rubber band from here to
// (25, 25) encloses both bitmaps.
const Point2I kOnPanel(120, 150);
// CbEdDrop starts at (200, 20) and is 150 square, so this is its middle: 200 + 75 and 20 + 75. A
// drag from CbEdB1 to here leaves the panel, which makes the drop a change of parent.
const Point2I kOnDrop(275, 95);

/// The editor of that name, or null once a callback deleted it.
GuiEditCtrl* editorNamed(const char* name)
{
   // Callers fetch the editor again before each event and hold no pointer between events, because
   // the event before may have deleted it.
   return dynamic_cast<GuiEditCtrl*>(scriptObject(name));
}

GuiEvent mouseAt(const Point2I& point, U8 modifier = 0)
{
   GuiEvent event;
   event.mousePoint = point;
   event.modifier = modifier;
   event.mouseClickCount = 1;
   return event;
}

/// Presses the left button at from, drags to to and lets go there, as the canvas hands the editor
/// the mouse; each step goes only to an editor that still exists. The edited screen is awake, as
/// hit tests need.
void dragWithEditor(const char* name, const Point2I& from, const Point2I& to, U8 modifier = 0)
{
   awaken("CbHolder");
   if (GuiEditCtrl* editor = editorNamed(name))
      editor->onMouseDown(mouseAt(from, modifier));
   // Equal points mean a plain click, with no drag between press and release, as in the shift
   // click row. A row that drags by 3 pixels, from (65, 70) to (68, 70), sends all three events.
   if (from != to)
      if (GuiEditCtrl* editor = editorNamed(name))
         editor->onMouseDragged(mouseAt(to, modifier));
   // Skipped when the press or the drag deleted the editor. CbE23 goes in the drag step, for
   // example, while CbE20 is meant to live until this release.
   if (GuiEditCtrl* editor = editorNamed(name))
      editor->onMouseUp(mouseAt(to, modifier));
}

void pressDelete(const char* name)
{
   GuiEvent event;
   event.keyCode = KeyCode::KeyDelete;
   // The key goes straight to the editor, with no canvas or key focus involved. Nothing follows
   // the call, so the editor may be gone when it returns.
   if (GuiEditCtrl* editor = editorNamed(name))
      editor->onKeyDown(event);
}

/// The inspector finds the canvas it works in; this one lives for the script alone.
void runWithCanvas(const char* script)
{
   GuiCanvas* canvas = new GuiCanvas();
   // An object that failed to register is freed with plain delete, while a registered one has to
   // go through deleteObject, as at the end. In the failing case the script does not run, and the
   // row then fails because the inspector's objects were not made.
   if (!canvas->registerObject())
   {
      delete canvas;
      return;
   }
   GuiCanvas::setCanvas(canvas);
   runScript(script);
   // The inspector and the control it shows are not children of this canvas, so they outlive it
   // and the row can still check them by name.
   canvas->deleteObject();
}

// The inspector CbInsp showing the text control CbInspected; %row is the row of its position.
#define CB_INSPECTOR_SCREEN \
   "%all = \"GuiInspectorGroupProfile GuiInspectorFieldProfile GuiInspectorTextEditProfile " \
   "GuiInspectorTextEditRightProfile GuiTransparentProfile\";" \
   "for (%i = 0; %i < getWordCount(%all); %i++) if (!isObject(getWord(%all, %i)))" \
   "  eval(\"new GuiControlProfile(\" @ getWord(%all, %i) @ \");\");" \
   "new GuiInspector(CbInsp) { extent = \"300 400\"; };" \
   "new GuiTextCtrl(CbInspected) { text = \"shown\"; };" \
   "CbInsp.inspect(CbInspected);" \
   "%row = nameToID(\"IE_GuiTextEditCtrl_\" @ CbInspected.getId() @ \"_position_Field\").getGroup();"

// A row builds the screen and the editor, then sets $cbArmed, because setRoot raises
// onClearSelected too and an unguarded handler would delete the editor during set-up. Each editor
// has its own number, since a script function stays defined after its object is gone. A position
// or group in $result shows how far the method got: CbEdB1 starts at 20 40, so moveSelection(5, 0)
// leaves 20 40 when the editor goes before the move and 25 40 when it goes after.
const Case kEditorCases[] = {
   // The editor deleting itself from a callback its script methods raise.
   {"editor setRoot onClearSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE1::onClearSelected(%this) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE1); $cbArmed = 1; CbE1.setRoot(CbEdRoot); $reached = 1;",
    nullptr, "CbE1", "CbEdRoot", nullptr},
   {"editor select onClearSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE2::onClearSelected(%this) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE2); CbE2.setRoot(CbEdRoot); $cbArmed = 1; CbE2.select(CbEdB1); $reached = 1;",
    nullptr, "CbE2", "CbEdB1", nullptr},
   {"editor toggle onClearSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE4::onClearSelected(%this) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE4); CbE4.setRoot(CbEdRoot); $cbArmed = 1; CbE4.toggle(); $reached = 1;",
    nullptr, "CbE4", "CbEdRoot", nullptr},
   {"editor setCurrentAddSet onClearSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE5::onClearSelected(%this) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE5); CbE5.setRoot(CbEdRoot); $cbArmed = 1; CbE5.setCurrentAddSet(CbEdPanel); $reached = 1;",
    nullptr, "CbE5", "CbEdPanel", nullptr},
   {"editor addNewCtrl onClearSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE6::onClearSelected(%this) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE6); CbE6.setRoot(CbEdRoot); $cbArmed = 1;"
                     "CbE6.addNewCtrl(new GuiControl(CbEdNew)); $result = CbEdNew.getGroup() == CbEdRoot.getId(); $reached = 1;",
    nullptr, "CbE6", "CbEdNew", "1"},
   {"editor addNewCtrl onAddSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE7::onAddSelected(%this, %id) { if ($cbArmed) %this.delete(); }"
                     "function CbE7::onAddNewCtrl(%this, %id) { $result = reached; }"
                     "new GuiEditCtrl(CbE7); CbE7.setRoot(CbEdRoot); $cbArmed = 1; CbE7.addNewCtrl(new GuiControl(CbEdNew)); $reached = 1;",
    nullptr, "CbE7", "CbEdNew", ""},
   {"editor selectAll onClearSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE8::onClearSelected(%this) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE8); CbE8.setRoot(CbEdRoot); CbE8.setCurrentAddSet(CbEdPanel); $cbArmed = 1;"
                     "CbE8.selectAll(); $reached = 1;",
    nullptr, "CbE8", "CbEdB1 CbEdB2", nullptr},
   {"editor selectAll onAddSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE9::onAddSelected(%this, %id) { $result = $result @ %id.getName(); if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE9); CbE9.setRoot(CbEdRoot); CbE9.setCurrentAddSet(CbEdPanel); $cbArmed = 1;"
                     "CbE9.selectAll(); $reached = 1;",
    nullptr, "CbE9", "CbEdB1 CbEdB2", "CbEdB1"},
   {"editor moveSelection onPreSelectionNudged deleting the editor",
    CB_EDITOR_SCREEN "function CbE10::onPreSelectionNudged(%this, %set) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE10); CbE10.setRoot(CbEdRoot); CbE10.select(CbEdB1); $cbArmed = 1;"
                     "CbE10.moveSelection(5, 0); $result = CbEdB1.position; $reached = 1;",
    nullptr, "CbE10", "CbEdB1", "20 40"},
   {"editor moveSelection onPostSelectionNudged deleting the editor",
    CB_EDITOR_SCREEN "function CbE11::onPostSelectionNudged(%this, %set) { if ($cbArmed) %this.delete(); }"
                     "function CbE11::onSelectionMoved(%this, %id) { $result = moved; }"
                     "new GuiEditCtrl(CbE11); CbE11.setRoot(CbEdRoot); CbE11.select(CbEdB1); $cbArmed = 1;"
                     "CbE11.moveSelection(5, 0); $result = $result @ CbEdB1.position; $reached = 1;",
    nullptr, "CbE11", "CbEdB1", "25 40"},
   {"editor deleteSelection onTrashSelection deleting the editor",
    CB_EDITOR_SCREEN "function CbE12::onTrashSelection(%this, %set) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE12); CbE12.setRoot(CbEdRoot); CbE12.select(CbEdB1); $cbArmed = 1;"
                     "CbE12.deleteSelection(); $result = CbEdB1.getGroup() == CbEdPanel.getId(); $reached = 1;",
    nullptr, "CbE12", "CbEdB1", "1"},
   {"editor loadSelection whose file deletes the editor",
    CB_EDITOR_SCREEN "cbWriteFile(\"cbClip13.cs\", \"CbE13.delete(); new SimSet(guiClipboard) { new GuiControl(CbEdPasted); };\");"
                     "new GuiEditCtrl(CbE13); CbE13.setRoot(CbEdRoot); CbE13.loadSelection(\"cbClip13.cs\");"
                     "$result = CbEdPasted.getGroup() == CbEdRoot.getId(); $reached = 1;",
    nullptr, "CbE13 guiClipboard", "CbEdPasted", "0"},
   {"editor loadSelection with an onAdd in the file deleting the editor",
    CB_EDITOR_SCREEN "cbWriteFile(\"cbClip14.cs\", \"new SimSet(guiClipboard) { new GuiControl(CbEdPasted); };\");"
                     "function CbEdPasted::onAdd(%this) { CbE14.delete(); }"
                     "new GuiEditCtrl(CbE14); CbE14.setRoot(CbEdRoot); CbE14.loadSelection(\"cbClip14.cs\");"
                     "$result = CbEdPasted.getGroup() == CbEdRoot.getId(); $reached = 1;",
    nullptr, "CbE14 guiClipboard", "CbEdPasted", "0"},
   {"editor loadSelection onAddSelected deleting the editor",
    CB_EDITOR_SCREEN "cbWriteFile(\"cbClip15.cs\", \"new SimSet(guiClipboard) { new GuiControl(CbEdPasted); new GuiControl(); };\");"
                     "function CbE15::onAddSelected(%this, %id) { %this.delete(); }"
                     "new GuiEditCtrl(CbE15); CbE15.setRoot(CbEdRoot); CbE15.loadSelection(\"cbClip15.cs\");"
                     "$result = CbEdPasted.getGroup() == CbEdRoot.getId(); $reached = 1;",
    nullptr, "CbE15 guiClipboard", "CbEdPasted", "1"},
   // The editor's callbacks deleting the control the method works on, or the add set.
   {"editor select onClearSelected deleting the selected control",
    CB_EDITOR_SCREEN "function CbE16::onClearSelected(%this) { if ($cbArmed) CbEdB1.delete(); }"
                     "new GuiEditCtrl(CbE16); CbE16.setRoot(CbEdRoot); $cbArmed = 1; CbE16.select(CbEdB1);"
                     "$result = CbE16.getSelected().getCount(); $reached = 1;",
    nullptr, "CbEdB1", "CbE16", "0"},
   {"editor setCurrentAddSet onClearSelected deleting the new add set",
    CB_EDITOR_SCREEN "function CbE17::onClearSelected(%this) { if ($cbArmed) CbEdPanel.delete(); }"
                     "new GuiEditCtrl(CbE17); CbE17.setRoot(CbEdRoot); $cbArmed = 1; CbE17.setCurrentAddSet(CbEdPanel);"
                     "$result = CbE17.getCurrentAddSet() == CbEdRoot.getId(); $reached = 1;",
    nullptr, "CbEdPanel", "CbE17", "1"},
   {"editor selectAll onClearSelected deleting the add set",
    CB_EDITOR_SCREEN "function CbE18::onClearSelected(%this) { if ($cbArmed) CbEdPanel.delete(); }"
                     "new GuiEditCtrl(CbE18); CbE18.setRoot(CbEdRoot); CbE18.setCurrentAddSet(CbEdPanel); $cbArmed = 1;"
                     "CbE18.selectAll(); $result = CbE18.getSelected().getCount(); $reached = 1;",
    nullptr, "CbEdPanel CbEdB1", "CbE18", "0"},
   {"editor addNewCtrl onClearSelected deleting the new control",
    CB_EDITOR_SCREEN "function CbE19::onClearSelected(%this) { if ($cbArmed) CbEdNew.delete(); }"
                     "new GuiEditCtrl(CbE19); CbE19.setRoot(CbEdRoot); $cbArmed = 1; CbE19.addNewCtrl(new GuiControl(CbEdNew));"
                     "$result = CbE19.getSelected().getCount(); $reached = 1;",
    nullptr, "CbEdNew", "CbE19", "0"},
   // The editor driven by the mouse, deleting itself.
   {"editor mouse up onSelect deleting the editor",
    CB_EDITOR_SCREEN "function CbE20::onSelect(%this, %id) { %this.delete(); }"
                     "new GuiEditCtrl(CbE20); CbE20.setRoot(CbEdRoot); CbE20.select(CbEdB1); $reached = 1;",
    [](CallbackDeletionTest&) { dragWithEditor("CbE20", kOnB1, kOnB1 + Point2I(3, 0)); }, "CbE20", "CbEdB1", nullptr},
   {"editor mouse up onPostEdit deleting the editor",
    CB_EDITOR_SCREEN "function CbE21::onPostEdit(%this, %set) { %this.delete(); }"
                     "new GuiEditCtrl(CbE21); CbE21.setRoot(CbEdRoot); CbE21.select(CbEdB1); $reached = 1;",
    [](CallbackDeletionTest&) { dragWithEditor("CbE21", kOnB1, kOnB1 + Point2I(3, 0)); }, "CbE21", "CbEdB1", nullptr},
   {"editor drag step onSelectionMoved deleting the editor",
    CB_EDITOR_SCREEN "function CbE23::onSelectionMoved(%this, %id) { %this.delete(); }"
                     "new GuiEditCtrl(CbE23); CbE23.setRoot(CbEdRoot); CbE23.select(CbEdB1); $reached = 1;",
    [](CallbackDeletionTest&) { dragWithEditor("CbE23", kOnB1, kOnDrop); }, "CbE23", "CbEdB1", nullptr},
   {"editor shift click onRemoveSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE24::onRemoveSelected(%this, %id) { %this.delete(); }"
                     "new GuiEditCtrl(CbE24); CbE24.setRoot(CbEdRoot); CbE24.select(CbEdB1); $reached = 1;",
    [](CallbackDeletionTest&) { dragWithEditor("CbE24", kOnB1, kOnB1, SI_LSHIFT); }, "CbE24", "CbEdB1", nullptr},
   {"editor drop onSelectionParentChange deleting the editor",
    CB_EDITOR_SCREEN "function CbE25::onSelectionParentChange(%this) { %this.delete(); }"
                     "new GuiEditCtrl(CbE25); CbE25.setRoot(CbEdRoot); CbE25.select(CbEdB1); $reached = 1;",
    [](CallbackDeletionTest&) {
       // The release over CbEdDrop moves the bitmap to a new parent and so raises
       // onSelectionParentChange, which deletes the editor.
       dragWithEditor("CbE25", kOnB1, kOnDrop);
       // The move is made before the callback runs, so losing the editor must not undo it: the
       // bitmap has to be found in CbEdDrop.
       EXPECT_EQ(runScript("return CbEdB1.getGroup() == CbEdDrop.getId();"), "1");
    },
    "CbE25", "CbEdB1", nullptr},
   {"editor click onClearSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE26::onClearSelected(%this) { if ($cbArmed) %this.delete(); }"
                     "new GuiEditCtrl(CbE26); CbE26.setRoot(CbEdRoot); $cbArmed = 1; $reached = 1;",
    [](CallbackDeletionTest&) { dragWithEditor("CbE26", kOnB1, kOnB1); }, "CbE26", "CbEdB1", nullptr},
   {"editor rubber band onAddSelected deleting the editor",
    CB_EDITOR_SCREEN "function CbE27::onAddSelected(%this, %id) { %this.delete(); }"
                     "new GuiEditCtrl(CbE27); CbE27.setRoot(CbEdRoot); CbE27.setCurrentAddSet(CbEdPanel); $reached = 1;",
    [](CallbackDeletionTest&) { dragWithEditor("CbE27", kOnPanel, Point2I(25, 25)); }, "CbE27", "CbEdB1 CbEdB2", nullptr},
   {"editor Delete key onTrashSelection deleting the editor",
    CB_EDITOR_SCREEN "function CbE28::onTrashSelection(%this, %set) { %this.delete(); }"
                     "function CbE28::onDelete(%this) { $result = reached; }"
                     "new GuiEditCtrl(CbE28); CbE28.setRoot(CbEdRoot); CbE28.select(CbEdB1); $reached = 1;",
    [](CallbackDeletionTest&) { pressDelete("CbE28"); }, "CbE28", "CbEdB1", ""},
   // The inspector: its own parts shown in it, and the editor's inspect hooks deleting what is written.
   {"inspector inspect of its own group",
    "$reached = 1;",
    [](CallbackDeletionTest&) {
       // Object 0 of the inspector is a group it made for the control it shows. Inspecting that
       // would mean replacing the rows in order to show one of them, so the row expects the call
       // to leave CbInspected as the inspected object.
       runWithCanvas(CB_INSPECTOR_SCREEN "CbInsp.inspect(CbInsp.getObject(0));"
                                         "$result = CbInsp.getInspectObject() == CbInspected.getId();");
    },
    "", "CbInsp CbInspected", "1"},
   {"inspector inspect of its own row and edit control",
    "$reached = 1;",
    [](CallbackDeletionTest&) {
       // The macro finds the position edit control by its generated name and takes the parent as
       // %row. Both the row and its first child are tried, and after the two calls the inspector
       // must still show the text control.
       runWithCanvas(CB_INSPECTOR_SCREEN "CbInsp.inspect(%row); CbInsp.inspect(%row.getObject(0));"
                                         "$result = CbInsp.getInspectObject() == CbInspected.getId();");
    },
    "", "CbInsp CbInspected", "1"},
   {"inspector onControlInspectPreApply deleting the control",
    CB_EDITOR_SCREEN "function CbE29::onControlInspectPreApply(%this, %id) { %id.delete(); }"
                     "new GuiEditCtrl(CbE29); $reached = 1;",
    [](CallbackDeletionTest&) {
       // CbE29 gets no root and no selection; being woken is all that happens to it before the
       // write below raises its inspect hook.
       awaken("CbE29");
       // apply writes the position through the row. The hook deletes CbInspected before the value
       // is set, so the write has no target left, and the inspector must report no object, which
       // reads as an empty string.
       runWithCanvas(CB_INSPECTOR_SCREEN "%row.apply(\"5 5\"); $result = CbInsp.getInspectObject();");
    },
    "CbInspected", "CbE29 CbInsp", ""},
   {"inspector onControlInspectPostApply deleting the control",
    CB_EDITOR_SCREEN "function CbE30::onControlInspectPostApply(%this, %id) { %id.delete(); }"
                     "new GuiEditCtrl(CbE30); $reached = 1;",
    [](CallbackDeletionTest&) {
       awaken("CbE30");
       // Here the hook comes after the write, so whatever apply still does afterwards has to
       // manage without the control. No value is compared; the row asks that the editor and the
       // inspector live on.
       runWithCanvas(CB_INSPECTOR_SCREEN "%row.apply(\"5 5\");");
    },
    "CbInspected", "CbE30 CbInsp", nullptr},
   {"inspector onControlInspectPreApply deleting the inspector and its rows",
    CB_EDITOR_SCREEN "function CbE31::onControlInspectPreApply(%this, %id) { CbInsp.delete(); }"
                     "new GuiEditCtrl(CbE31); $reached = 1;",
    [](CallbackDeletionTest&) {
       awaken("CbE31");
       // The row whose apply is running belongs to the inspector, so it is deleted under its own
       // method. The write still has to reach CbInspected, whose position reads 5 5 afterwards.
       runWithCanvas(CB_INSPECTOR_SCREEN "%row.apply(\"5 5\"); $result = CbInspected.position;");
    },
    "CbInsp", "CbE31 CbInspected", "5 5"},
};

/// "CbScroll" awake, its wheel turned down once over its first child.
void turnWheel()
{
   // CbMouse is 100 by 400 in a scroller of 100 by 100, so there is something to scroll, and the
   // point (10, 10) lies on it. That makes it the child whose onMouseMove the wheel raises.
   awaken("CbScroll");
   GuiEvent event;
   event.mousePoint = Point2I(10, 10);
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(scriptObject("CbScroll")))
      scroll->onMouseWheelDown(event);
}

/// "CbCanvas" while it lives.
GuiCanvas* cbCanvas()
{
   // Looked up by name on each call, so the helpers below do nothing once a callback has deleted
   // the canvas, and they reach the new canvas after onCanvas has made it.
   return dynamic_cast<GuiCanvas*>(scriptObject("CbCanvas"));
}

/// The pointer moved to a point of "CbCanvas", as the platform reports it, while the canvas lives.
void pointerTo(const Point2I& point)
{
   // The event is handed to the canvas directly and is not posted to a queue, so a step can rely
   // on the order of its calls.
   MouseMoveEvent event;
   event.xPos = point.x;
   event.yPos = point.y;
   if (GuiCanvas* canvas = cbCanvas())
      canvas->processMouseMoveEvent(&event);
}

/// The left button pressed (SI_MAKE) or let go (SI_BREAK) over "CbCanvas", while it lives.
void leftButton(U8 action)
{
   // No position is passed with the button, so a press counts where the last pointerTo put the
   // pointer. Steps therefore move first and press afterwards.
   const InputEvent event = mouseButtonEvent(0x100, action);
   if (GuiCanvas* canvas = cbCanvas())
      canvas->processInputEvent(&event);
}

/// Runs script with a canvas "CbCanvas" standing as the canvas, then the input step when given;
/// the script must run to its last line. The game goes on afterwards: a canvas made then (when
/// the script or the input deleted this one) takes a content, answers for it, and follows the
/// pointer over it.
void onCanvas(const char* script, const std::function<void()>& input = nullptr)
{
   GuiCanvas* canvas = new GuiCanvas();
   // An ASSERT in a helper leaves just the helper: the step that called it goes on, and the checks
   // at the end of the test still run.
   ASSERT_TRUE(canvas->registerObject("CbCanvas"));
   GuiCanvas::setCanvas(canvas);
   // The same size as the 400 by 300 screens, so the named points of both screens lie inside the
   // canvas.
   canvas->resize(Point2I(0, 0), Point2I(400, 300));
   // A flag of its own is needed, since the row's script has already set $reached to 1 before this
   // step. Set to 0 first and to 1 last, it proves that a callback deleting the canvas did not cut
   // the script short.
   runScript(std::string("$canvasReached = 0;") + script + " $canvasReached = 1;");
   EXPECT_EQ(runScript("return $canvasReached;"), "1") << "the script stopped before its last line";
   if (input)
      input();
   Sim::advanceTime(0);
   // A row that left the canvas alone ends here and keeps it, so its final checks see the original
   // canvas.
   if (runScript("return isObject(CbCanvas);") == "1")
      return;
   // Deleting the canvas must also clear the current-canvas pointer; one left behind would lead
   // the next caller to freed memory.
   EXPECT_EQ(GuiCanvas::getCanvas(), nullptr);
   // The new canvas takes the old name, and the rows rely on it: those that delete the canvas
   // still list CbCanvas among the names alive. Using it also brings out state that the deleted
   // one may have left behind, such as a control thought to be under the pointer.
   GuiCanvas* next = new GuiCanvas();
   ASSERT_TRUE(next->registerObject("CbCanvas"));
   GuiCanvas::setCanvas(next);
   next->resize(Point2I(0, 0), Point2I(400, 300));
   // The profile is modal so that the screen catches the mouse, which the pointer check below
   // needs. The comparison returns 1 when the canvas names the new screen as its content.
   EXPECT_EQ(runScript("new GuiControlProfile(CbAfterProfile) { modal = true; };"
                       "new GuiControl(CbAfterScreen) { profile = CbAfterProfile; extent = \"400 300\"; };"
                       "CbCanvas.setContent(CbAfterScreen); return CbCanvas.getContent() == CbAfterScreen.getId();"),
             "1");
   // The point lies on CbAfterScreen, which covers the whole canvas and has no children, so no
   // other control can be the one under the pointer.
   pointerTo(Point2I(7, 9));
   EXPECT_EQ(next->getMouseControl(), scriptObject("CbAfterScreen")) << "the new canvas follows the pointer";
   // TearDown's list has no entry for CbAfterProfile, so it is deleted here, after the screen that
   // uses it. The new canvas stays for the row's check and goes in TearDown.
   runScript("CbAfterScreen.delete(); CbAfterProfile.delete();");
}

// The pointer screen: a button and a mouse-event control that takes the mouse while pressed, each
// with its own script class for the row, on a screen all of whose parts catch the mouse; the
// canvas shows it. A second button sits below the first.
#define CB_POINTER_SCREEN(n)                                                                                            \
   "if (!isObject(CbModal)) new GuiControlProfile(CbModal) { modal = true; };"                                          \
   "new GuiControl(CbScreen1) { profile = CbModal; extent = \"400 300\";"                                              \
   " new GuiButtonCtrl(CbButton) { profile = CbModal; position = \"10 10\"; extent = \"100 40\";"                     \
   "  useMouseEvents = true; class = CbButtonLog" n "; };"                                                              \
   " new GuiButtonCtrl(CbButton2) { profile = CbModal; position = \"10 100\"; extent = \"100 40\";"                   \
   "  useMouseEvents = true; class = CbButtonTwoLog" n "; };"                                                           \
   " new GuiMouseEventCtrl(CbArea) { profile = CbModal; position = \"200 10\"; extent = \"100 100\"; lockMouse = true;" \
   "  class = CbAreaLog" n "; }; }; $reached = 1;"
// The middle of CbButton, which covers 10 to 110 across and 10 to 50 down.
const Point2I kOnButton(60, 30);
// CbButton2 has the same columns but covers 100 to 140 down, so a move here from kOnButton goes
// from one button to the other with no stop on the screen between.
const Point2I kOnButton2(60, 120);
// The middle of CbArea, which covers 200 to 300 across and 10 to 110 down. Its lockMouse field
// makes it hold the mouse from the press to the release.
const Point2I kOnArea(250, 60);
// Clear of the two buttons and CbArea but still inside the 400 by 300 screen, so the pointer is
// over CbScreen1 here and has not left the canvas.
const Point2I kOnNothing(350, 250);

// The focus screen: two text edits, a button and a notify control that all take the key focus,
// each text edit's and the notify control's focus loss scripted per row.
#define CB_FOCUS_SCREEN(n)                                                                                              \
   "if (!isObject(CbFocus)) new GuiControlProfile(CbFocus) { modal = true; canKeyFocus = true; };"                      \
   "new GuiControl(CbScreen1) { profile = CbFocus; extent = \"400 300\";"                                              \
   " new GuiTextEditCtrl(CbEdit) { profile = CbFocus; position = \"10 10\"; extent = \"100 20\"; class = CbEditLog" n "; };" \
   " new GuiTextEditCtrl(CbTaker) { profile = CbFocus; position = \"10 50\"; extent = \"100 20\"; };"                 \
   " new GuiButtonCtrl(CbButton) { profile = CbFocus; position = \"10 100\"; extent = \"100 40\"; };"                 \
   " new GuiScriptNotifyCtrl(CbFocusNotify) { profile = CbFocus; position = \"200 10\"; extent = \"50 50\";"          \
   "  onLoseFirstResponder = true; class = CbFocusNotifyLog" n "; }; }; $reached = 1;"
// CbTaker covers 10 to 110 across and 50 to 70 down. CbEdit, which has the focus at first, ends at
// 30 and is not hit.
const Point2I kOnTaker(60, 60);
// The button covers 100 to 140 down on this screen, lower than CbButton on the pointer screen, so
// the two sets of points are not interchangeable.
const Point2I kOnFocusButton(60, 120);

// The tree rows select their items first and define onUnSelect afterwards, so nothing is deleted
// before the call under test. Rows that count in $cbCalls let the first resize pass and delete on
// the second, the one that puts the child in its place. Script classes are numbered because CbSn
// and CbMouse come back in many rows, and an old handler would otherwise answer. In the partners
// row "ba" records the order: b is removed first, then a, once each although each deletes the
// other.
const Case kCases[] = {
   // Registration: the creator gets 0 and nothing touches the object again.
   {"GuiControl onAdd", "function CbA1::onAdd(%this) { %this.delete(); } $result = new GuiControl(CbA1); $reached = 1;",
    nullptr, "CbA1", "", "0"},
   {"GuiTextCtrl onAdd",
    "function CbA2::onAdd(%this) { %this.delete(); } $result = new GuiTextCtrl(CbA2) { text = \"freed?\"; }; $reached = 1;",
    nullptr, "CbA2", "", "0"},
   {"GuiMLTextCtrl onAdd",
    "function CbA3::onAdd(%this) { %this.delete(); } $result = new GuiMLTextCtrl(CbA3) { text = \"<b>x\"; }; $reached = 1;",
    nullptr, "CbA3", "", "0"},
   {"GuiPopUpMenuCtrl onAdd",
    "function CbA4::onAdd(%this) { %this.delete(); } $result = new GuiPopUpMenuCtrl(CbA4); $reached = 1;", nullptr,
    "CbA4", "", "0"},
   {"a child's onAdd inside its parent's block",
    "function CbA5::onAdd(%this) { %this.delete(); }"
    "new GuiControl(CbHolder) { new GuiTextCtrl(CbA5); new GuiControl(CbA5b); }; $result = CbHolder.getCount(); $reached = 1;",
    nullptr, "CbA5", "CbHolder CbA5b", "1"},
   {"a child's onAdd deleting its parent",
    "function CbA6::onAdd(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiControl(CbA6); }; $reached = 1;",
    nullptr, "CbHolder", "", nullptr},
   // Waking and sleeping.
   {"onWake deleting itself",
    "function CbW1::onWake(%this) { %this.delete(); } new GuiControl(CbHolder) { new GuiControl(CbW1); new GuiControl(CbW1b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awaken("CbHolder"); }, "CbW1", "CbHolder CbW1b", nullptr},
   {"onWake deleting its parent",
    "function CbW2::onWake(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiTextCtrl(CbW2); new GuiControl(CbW2b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awaken("CbHolder"); }, "CbHolder CbW2 CbW2b", "", nullptr},
   {"onWake deleting the next sibling",
    "function CbW3::onWake(%this) { CbW3b.delete(); } new GuiControl(CbHolder) { new GuiControl(CbW3); new GuiControl(CbW3b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awaken("CbHolder"); }, "CbW3b", "CbHolder CbW3", nullptr},
   {"onSleep deleting itself",
    "function CbS1::onSleep(%this) { %this.delete(); } new GuiControl(CbHolder) { new GuiTextCtrl(CbS1); new GuiControl(CbS1b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awakenAndSleep("CbHolder"); }, "CbS1", "CbHolder CbS1b", nullptr},
   {"onSleep deleting its parent",
    "function CbS2::onSleep(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiControl(CbS2); new GuiControl(CbS2b); }; $reached = 1;",
    [](CallbackDeletionTest&) { awakenAndSleep("CbHolder"); }, "CbHolder CbS2 CbS2b", "", nullptr},
   {"onRemove deleting its parent",
    "function CbRm1::onRemove(%this) { CbHolder.delete(); } new GuiControl(CbHolder) { new GuiControl(CbRm1); new GuiControl(CbRm1b); };"
    "CbRm1.delete(); $reached = 1;",
    nullptr, "CbHolder CbRm1 CbRm1b", "", nullptr},
   // Resizing.
   {"onResize of a resized control deleting it",
    "function CbNotify::onResize(%this) { %this.delete(); } new GuiScriptNotifyCtrl(CbNotify) { onResize = 1; };"
    "CbNotify.resize(0, 0, 50, 60); $reached = 1;",
    nullptr, "CbNotify", "", nullptr},
   {"a child's onParentResized deleting the resized parent",
    "function CbR2::onParentResized(%this) { CbHolder.delete(); }"
    "new GuiControl(CbHolder) { extent = \"100 100\"; new GuiScriptNotifyCtrl(CbR2) { onParentResized = 1; horizSizing = \"width\"; };"
    "  new GuiControl(CbR2b) { horizSizing = \"width\"; }; };"
    "CbHolder.resize(0, 0, 300, 300); $reached = 1;",
    nullptr, "CbHolder CbR2 CbR2b", "", nullptr},
   // Selections.
   {"list box onSelect in setCurSelRange",
    "new GuiListBoxCtrl(CbList); CbList.setMultipleSelection(true); CbList.addItem(a); CbList.addItem(b); CbList.addItem(c);"
    "function CbList::onSelect(%this, %i, %t) { $result = $result @ %i; %this.delete(); }"
    "$result = \"\"; CbList.setCurSelRange(0, 2); $reached = 1;",
    nullptr, "CbList", "", "0"},
   {"text list onSelect",
    "new GuiTextListCtrl(CbTl1); CbTl1.addRow(7, \"seven\"); CbTl1.addRow(8, \"eight\");"
    "function CbTl1::onSelect(%this, %id, %text) { $result = %id; %this.delete(); } CbTl1.setSelectedRow(1); $reached = 1;",
    nullptr, "CbTl1", "", "8"},
   {"text list command after onSelect",
    "new GuiTextListCtrl(CbTl2) { command = \"CbTl2.delete();\"; }; CbTl2.addRow(7, \"seven\");"
    "CbTl2.setSelectedRow(0); $reached = 1;",
    nullptr, "CbTl2", "", nullptr},
   {"tree onSelect",
    "new GuiTreeViewCtrl(CbTree1); $a = CbTree1.insertItem(0, \"a\");"
    "function CbTree1::onSelect(%this, %id) { %this.delete(); } CbTree1.selectItem($a); $reached = 1;",
    nullptr, "CbTree1", "", nullptr},
   {"tree onInspect after onSelect",
    "new GuiTreeViewCtrl(CbTree2); $a = CbTree2.insertItem(0, \"a\");"
    "function CbTree2::onInspect(%this, %id) { %this.delete(); } CbTree2.selectItem($a); $reached = 1;",
    nullptr, "CbTree2", "", nullptr},
   {"tree onUnSelect in clearSelection",
    "new GuiTreeViewCtrl(CbTree3) { MultipleSelections = 1; }; $a = CbTree3.insertItem(0, \"a\"); $b = CbTree3.insertItem(0, \"b\");"
    "CbTree3.selectItem($a); CbTree3.selectItem($b);"
    "function CbTree3::onUnSelect(%this, %id) { %this.delete(); } CbTree3.clearSelection(); $reached = 1;",
    nullptr, "CbTree3", "", nullptr},
   {"tree onUnSelect in deleteSelection",
    "new GuiTreeViewCtrl(CbTree4) { MultipleSelections = 1; }; $a = CbTree4.insertItem(0, \"a\"); $b = CbTree4.insertItem($a, \"b\");"
    "$c = CbTree4.insertItem($a, \"c\"); CbTree4.selectItem($b); CbTree4.selectItem($c);"
    "function CbTree4::onUnSelect(%this, %id) { %this.delete(); } CbTree4.deleteSelection(); $reached = 1;",
    nullptr, "CbTree4", "", nullptr},
   {"tree onDeleteSelection",
    "new GuiTreeViewCtrl(CbTree5); $a = CbTree5.insertItem(0, \"a\"); $b = CbTree5.insertItem($a, \"b\"); CbTree5.selectItem($b);"
    "function CbTree5::onDeleteSelection(%this) { %this.delete(); } CbTree5.deleteSelection(); $reached = 1;",
    nullptr, "CbTree5", "", nullptr},
   // The mark-up text's reflow, reached by drawing.
   {"mark-up onResize while drawing",
    "function CbMl::onResize(%this, %w, %h) { %this.delete(); }"
    "new GuiControl(CbHolder) { extent = \"200 200\"; new GuiMLTextCtrl(CbMl) { extent = \"100 10\"; }; };"
    "CbMl.setText(\"<b>one\\ntwo\"); $reached = 1;",
    [](CallbackDeletionTest&) { drawMarkup(); }, "CbMl", "CbHolder", nullptr},
   {"mark-up onResize deleting its parent while drawing",
    "function CbMl::onResize(%this, %w, %h) { CbHolder.delete(); }"
    "new GuiControl(CbHolder) { extent = \"200 200\"; new GuiMLTextCtrl(CbMl) { extent = \"100 10\"; }; };"
    "CbMl.setText(\"three\"); $reached = 1;",
    [](CallbackDeletionTest&) { drawMarkup(); }, "CbMl CbHolder", "", nullptr},
   {"mark-up onResize deleting the parent drawing it",
    "function CbMl::onResize(%this, %w, %h) { CbHolder.delete(); }"
    "new GuiControl(CbHolder) { extent = \"200 200\"; new GuiMLTextCtrl(CbMl) { extent = \"100 10\"; }; new GuiControl(CbMlb); };"
    "CbMl.setText(\"four\"); $reached = 1;",
    [](CallbackDeletionTest&) {
       // Unlike drawMarkup, this draws the holder, which draws its children in turn. The first
       // child deletes the holder during that walk, so the walk must stop before CbMlb, which went
       // along with it.
       awaken("CbHolder");
       if (GuiControl* holder = dynamic_cast<GuiControl*>(scriptObject("CbHolder")))
          holder->onRender(Point2I(0, 0), RectI(0, 0, 200, 200));
    },
    "CbMl CbHolder CbMlb", "", nullptr},
   // Controls the GUI makes for itself.
   {"a tab page's onAdd in addPage",
    "function GuiTabPageCtrl::onAdd(%this) { if ($cbDeletePage) %this.delete(); }"
    "new GuiTabBookCtrl(CbBook); $cbDeletePage = 1; CbBook.addPage(); $cbDeletePage = 0;"
    "$result = CbBook.getCount(); $reached = 1;",
    nullptr, "", "CbBook", "0"},
   {"a tab page's onAdd deleting the book",
    "function GuiTabPageCtrl::onAdd(%this) { if ($cbDeleteBook) CbBook.delete(); }"
    "new GuiTabBookCtrl(CbBook); $cbDeleteBook = 1; CbBook.addPage(); $cbDeleteBook = 0; $reached = 1;",
    nullptr, "CbBook", "", nullptr},
   {"a console text's expression",
    "new GuiConsoleTextCtrl(CbCon) { expression = \"CbCon.delete()\"; }; $reached = 1;",
    [](CallbackDeletionTest&) {
       // onPreRender evaluates the expression, which deletes the very control whose method is
       // running. Nothing is done with the pointer after the call.
       if (GuiControl* control = dynamic_cast<GuiControl*>(scriptObject("CbCon")))
          control->onPreRender();
    },
    "CbCon", "", nullptr},
   // Layout containers resizing their children, where a child's resize callback deletes a later
   // sibling or the container (each row names its own script class: a callback outlasts its row).
#define CB_LAID_OUT(container, fields, n)                                                                               \
   "new " container " { " fields " new GuiScriptNotifyCtrl(CbSn) { class = CbSnLog" n "; onResize = 1; extent = \"40 20\"; };" \
   " new GuiControl(CbHud) { extent = \"40 20\"; }; };"
   {"stack child onResize deleting a later sibling",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\";", "1")
    "function CbSnLog1::onResize(%this) { CbHud.delete(); } CbStack.updateStack(); $result = CbStack.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbStack CbSn", "1"},
   {"stack child onResize deleting and adding back the bar below it",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\";", "2")
    "function CbSnLog2::onResize(%this) { if (!$cbOnce) { $cbOnce = 1; CbHud.delete(); CbStack.add(new GuiControl(CbHud) { extent = \"40 20\"; }); } }"
    "$cbOnce = 0; CbStack.updateStack(); $result = CbStack.getCount() SPC getWord(CbHud.getPosition(), 1); $reached = 1;",
    nullptr, "", "CbStack CbSn CbHud", "2 20"},
   {"stack child onResize deleting the stack",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\";", "3")
    "function CbSnLog3::onResize(%this) { CbStack.delete(); } CbStack.updateStack(); $reached = 1;",
    nullptr, "CbStack CbSn CbHud", "", nullptr},
   {"horizontal stack child onResize deleting a later sibling",
    CB_LAID_OUT("GuiStackControl(CbStack)", "extent = \"100 100\"; StackingType = \"Horizontal\";", "4")
    "function CbSnLog4::onResize(%this) { CbHud.delete(); } CbStack.updateStack(); $result = CbStack.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbStack CbSn", "1"},
   {"dynamic array child onResize deleting a later sibling",
    CB_LAID_OUT("GuiDynamicCtrlArrayControl(CbDyn)", "extent = \"200 100\"; colSize = 50; rowSize = 20;", "5")
    "function CbSnLog5::onResize(%this) { CbHud.delete(); } CbDyn.refresh(); $result = CbDyn.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbDyn CbSn", "1"},
   {"dynamic array child onResize deleting the array",
    CB_LAID_OUT("GuiDynamicCtrlArrayControl(CbDyn)", "extent = \"200 100\"; colSize = 50; rowSize = 20;", "6")
    "function CbSnLog6::onResize(%this) { CbDyn.delete(); } CbDyn.refresh(); $reached = 1;",
    nullptr, "CbDyn CbSn CbHud", "", nullptr},
   // The control array resizes its children twice: by their sizing rules, then into their cells.
   {"control array child onResize deleting a later sibling while placed",
    CB_LAID_OUT("GuiControlArrayControl(CbArr)", "extent = \"200 100\"; colCount = 1; colSizes = \"-1\"; rowSize = 20;", "7")
    "function CbSnLog7::onResize(%this) { $cbCalls = $cbCalls + 1; if ($cbCalls == 2) CbHud.delete(); }"
    "$cbCalls = 0; CbArr.resize(0, 0, 300, 100); $result = CbArr.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbArr CbSn", "1"},
   {"control array child onResize deleting the array",
    CB_LAID_OUT("GuiControlArrayControl(CbArr)", "extent = \"200 100\"; colCount = 1; colSizes = \"-1\"; rowSize = 20;", "8")
    "function CbSnLog8::onResize(%this) { CbArr.delete(); } CbArr.resize(0, 0, 300, 100); $reached = 1;",
    nullptr, "CbArr CbSn CbHud", "", nullptr},
   {"frame set child onResize deleting a later sibling while placed",
    CB_LAID_OUT("GuiFrameSetCtrl(CbFrames)", "extent = \"200 100\"; columns = \"0 100\";", "11")
    "function CbSnLog11::onResize(%this) { $cbCalls = $cbCalls + 1; if ($cbCalls == 2) CbHud.delete(); }"
    "$cbCalls = 0; CbFrames.resize(0, 0, 300, 100); $result = CbFrames.getCount(); $reached = 1;",
    nullptr, "CbHud", "CbFrames CbSn", "1"},
   {"frame set child onResize deleting the set",
    CB_LAID_OUT("GuiFrameSetCtrl(CbFrames)", "extent = \"200 100\"; columns = \"0 100\";", "12")
    "function CbSnLog12::onResize(%this) { CbFrames.delete(); } CbFrames.resize(0, 0, 300, 100); $reached = 1;",
    nullptr, "CbFrames CbSn CbHud", "", nullptr},
   {"auto scroll child onResize deleting the scroller while placed",
    CB_LAID_OUT("GuiAutoScrollCtrl(CbAuto)", "extent = \"200 100\";", "13")
    "function CbSnLog13::onResize(%this) { $cbCalls = $cbCalls + 1; if ($cbCalls == 2) CbAuto.delete(); }"
    "$cbCalls = 0; CbAuto.resize(0, 0, 300, 100); $reached = 1;",
    nullptr, "CbAuto CbSn CbHud", "", nullptr},
   {"rollout content onParentResized deleting the rollout",
    "new GuiRolloutCtrl(CbRoll) { extent = \"200 100\"; new GuiScriptNotifyCtrl(CbSn) { class = CbSnLog14; onParentResized = 1; }; };"
    "function CbSnLog14::onParentResized(%this) { CbRoll.delete(); } CbRoll.resize(0, 0, 300, 150); $reached = 1;",
    nullptr, "CbRoll CbSn", "", nullptr},
#undef CB_LAID_OUT
#define CB_PAGES(n)                                                                                                    \
   "new GuiTabBookCtrl(CbBook) { extent = \"200 200\"; new GuiTabPageCtrl(CbPage1) {"                                \
   " new GuiScriptNotifyCtrl(CbSn) { class = CbSnLog" n "; onParentResized = 1; }; }; new GuiTabPageCtrl(CbPage2); };"
   {"tab page child onParentResized deleting a later page",
    CB_PAGES("9") "function CbSnLog9::onParentResized(%this) { CbPage2.delete(); } CbBook.resize(0, 0, 300, 300);"
                  "$result = CbBook.getCount(); $reached = 1;",
    nullptr, "CbPage2", "CbBook CbPage1 CbSn", "1"},
   {"tab page child onParentResized deleting the book",
    CB_PAGES("10") "function CbSnLog10::onParentResized(%this) { CbBook.delete(); } CbBook.resize(0, 0, 300, 300); $reached = 1;",
    nullptr, "CbBook CbPage1 CbPage2 CbSn", "", nullptr},
#undef CB_PAGES
   // The scroll control moves its children under the pointer after its wheel turned.
#define CB_WHEEL(n)                                                                                                    \
   "new GuiScrollCtrl(CbScroll) { extent = \"100 100\"; new GuiMouseEventCtrl(CbMouse) { class = CbMouseLog" n ";"    \
   " extent = \"100 400\"; }; new GuiControl(CbHud); };"
   {"scroll wheel child onMouseMove deleting a later sibling",
    CB_WHEEL("1") "function CbMouseLog1::onMouseMove(%this) { if (isObject(CbHud)) CbHud.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { turnWheel(); }, "CbHud", "CbScroll CbMouse", nullptr},
   {"scroll wheel child onMouseMove deleting the scroll control",
    CB_WHEEL("2") "function CbMouseLog2::onMouseMove(%this) { CbScroll.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { turnWheel(); }, "CbScroll CbMouse CbHud", "", nullptr},
#undef CB_WHEEL
   // The canvas: screens and dialogs whose callbacks delete another dialog or the canvas itself.
   {"setContent when the old screen's onSleep deletes a dialog over it",
    "new GuiControl(CbScreen1) { class = CbScreenLog1; }; new GuiControl(CbScreen2); new GuiControl(CbDialog);"
    "function CbScreenLog1::onSleep(%this) { if (isObject(CbDialog)) CbDialog.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) {
       // The second setContent puts CbScreen1 to sleep, and its onSleep deletes the dialog lying
       // over it on the canvas. The change must still be carried through, with CbScreen2 as the
       // content and both screens alive.
       onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog); CbCanvas.setContent(CbScreen2);"
                "$result = CbCanvas.getContent() == CbScreen2.getId();");
    },
    "CbDialog", "CbCanvas CbScreen1 CbScreen2", "1"},
   {"setContent when the old screen's onSleep deletes the canvas",
    "new GuiControl(CbScreen1) { class = CbScreenLog2; }; new GuiControl(CbScreen2); new GuiControl(CbDialog);"
    "function CbScreenLog2::onSleep(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog, 1); CbCanvas.setContent(CbScreen2);"); },
    "CbScreen1 CbDialog", "CbCanvas CbScreen2", nullptr},
   {"pushDialog when onDialogPush deletes the canvas",
    "new GuiControl(CbScreen1); new GuiControl(CbDialog) { class = CbDialogLog3; };"
    "function CbDialogLog3::onDialogPush(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog);"); },
    "CbScreen1 CbDialog", "CbCanvas", nullptr},
   {"pushDialog when the dialog's onWake deletes the canvas",
    "new GuiControl(CbScreen1); new GuiControl(CbDialog) { class = CbDialogLog4; };"
    "function CbDialogLog4::onWake(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog);"); },
    "CbScreen1 CbDialog", "CbCanvas", nullptr},
   {"popDialog when onDialogPop deletes the canvas",
    "new GuiControl(CbScreen1); new GuiControl(CbDialog) { class = CbDialogLog5; };"
    "function CbDialogLog5::onDialogPop(%this) { CbCanvas.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) { onCanvas("CbCanvas.setContent(CbScreen1); CbCanvas.pushDialog(CbDialog); CbCanvas.popDialog(CbDialog);"); },
    "CbScreen1 CbDialog", "CbCanvas", nullptr},
   // The pointer's enter and leave callbacks deleting the canvas: on a plain move, in a drag while
   // a control holds the mouse, and on the release that gives the mouse back.
   {"button onMouseEnter deleting the canvas on a plain move",
    CB_POINTER_SCREEN("1") "function CbButtonLog1::onMouseEnter(%this) { CbCanvas.delete(); }",
    [](CallbackDeletionTest&) {
       // The pointer starts off the button, so the move onto it is an entry. Deleting the canvas
       // takes the screen along, and with it the button whose callback is still running.
       onCanvas("CbCanvas.setContent(CbScreen1);", [] {
          pointerTo(kOnNothing);
          pointerTo(kOnButton);
       });
    },
    "CbScreen1 CbButton", "CbCanvas", nullptr},
   {"button onMouseLeave deleting the canvas on a plain move",
    CB_POINTER_SCREEN("2") "function CbButtonLog2::onMouseLeave(%this) { CbCanvas.delete(); }",
    [](CallbackDeletionTest&) {
       onCanvas("CbCanvas.setContent(CbScreen1);", [] {
          // The entry has to come first: a button that was not entered has nothing to leave.
          pointerTo(kOnButton);
          // The leave callback runs in the middle of this move, so the canvas is gone before the
          // pointer has been handed to the screen underneath.
          pointerTo(kOnNothing);
       });
    },
    "CbScreen1 CbButton", "CbCanvas", nullptr},
   {"mouse event control onMouseEnter deleting the canvas on a plain move",
    CB_POINTER_SCREEN("3") "function CbAreaLog3::onMouseEnter(%this) { CbCanvas.delete(); }",
    [](CallbackDeletionTest&) {
       // The same path as for the button, but through a control of another class, which raises its
       // enter callback from its own code.
       onCanvas("CbCanvas.setContent(CbScreen1);", [] {
          pointerTo(kOnNothing);
          pointerTo(kOnArea);
       });
    },
    "CbScreen1 CbArea", "CbCanvas", nullptr},
   {"mouse event control onMouseLeave deleting the canvas in a locked drag",
    CB_POINTER_SCREEN("4") "function CbAreaLog4::onMouseLeave(%this) { CbCanvas.delete(); }",
    [](CallbackDeletionTest&) {
       onCanvas("CbCanvas.setContent(CbScreen1);", [] {
          pointerTo(kOnArea);
          // The press makes CbArea hold the mouse. From here on the moves go to it, wherever the
          // pointer is.
          leftButton(SI_MAKE);
          // The pointer leaves the control's bounds but not its hold on the mouse, so onMouseLeave
          // is raised out of the drag and not by a plain change of the control under the pointer.
          pointerTo(kOnNothing);
          // The canvas is gone by now. leftButton finds nothing under the name and sends no event,
          // so the step can be written as a full drag.
          leftButton(SI_BREAK);
       });
    },
    "CbScreen1 CbArea", "CbCanvas", nullptr},
   {"held button onMouseLeave deleting the canvas in a locked drag",
    CB_POINTER_SCREEN("5") "function CbButtonLog5::onMouseLeave(%this) { if (isObject(CbCanvas)) CbCanvas.delete(); }",
    [](CallbackDeletionTest&) {
       // A pressed button holds the mouse without a field asking for it. This row's handler tests
       // isObject(CbCanvas) first, so a leave raised once the canvas is gone does nothing.
       onCanvas("CbCanvas.setContent(CbScreen1);", [] {
          pointerTo(kOnButton);
          leftButton(SI_MAKE);
          pointerTo(kOnNothing);
          leftButton(SI_BREAK);
       });
    },
    "CbScreen1 CbButton", "CbCanvas", nullptr},
   {"onMouseEnter deleting the canvas on the release that unlocks a mouse event control",
    CB_POINTER_SCREEN("6") "function CbButtonLog6::onMouseEnter(%this) { CbCanvas.delete(); }"
                           "function CbAreaLog6::onMouseUp(%this) { $result = \"released\"; }",
    [](CallbackDeletionTest&) {
       onCanvas("CbCanvas.setContent(CbScreen1);", [] {
          pointerTo(kOnArea);
          leftButton(SI_MAKE);
          // CbArea still holds the mouse, so the button now under the pointer is not entered yet;
          // its turn comes when the release gives the mouse back.
          pointerTo(kOnButton);
          // Giving the mouse back raises the button's onMouseEnter, which deletes the canvas and
          // CbArea too. CbArea's onMouseUp would write released, so the empty result shows that it
          // was not raised on a deleted control.
          leftButton(SI_BREAK);
       });
    },
    "CbScreen1 CbArea CbButton", "CbCanvas", ""},
   {"onMouseEnter deleting the canvas on the release that unlocks a held button",
    CB_POINTER_SCREEN("7") "function CbButtonTwoLog7::onMouseEnter(%this) { CbCanvas.delete(); }"
                           "function CbButton::onAction(%this) { $result = \"clicked\"; }",
    [](CallbackDeletionTest&) {
       onCanvas("CbCanvas.setContent(CbScreen1);", [] {
          pointerTo(kOnButton);
          leftButton(SI_MAKE);
          // The first button still holds the mouse, so the second one waits for the release before
          // it is entered.
          pointerTo(kOnButton2);
          // The enter callback of CbButton2 deletes the canvas while the release is still being
          // handled for CbButton. Both buttons go with the screen, and the empty result shows that
          // no click came after it.
          leftButton(SI_BREAK);
       });
    },
    "CbScreen1 CbButton CbButton2", "CbCanvas", ""},
   // The control losing the key focus ("onValidate" of a text edit, "onLoseFirstResponder")
   // deleting the control that takes it, its screen or the canvas; by script and by a click.
   {"onValidate deleting the control taking the focus",
    CB_FOCUS_SCREEN("1") "function CbEditLog1::onValidate(%this) { if ($cbArmed) { $cbArmed = 0; CbTaker.delete(); } }",
    [](CallbackDeletionTest&) {
       // The flag is armed after CbEdit has the focus, so nothing fires during set-up. When
       // CbTaker asks for the focus, CbEdit validates and deletes it. The focus has then left
       // CbEdit and found no taker, so isFirstResponder gives 0: it does not fall back to the old
       // control.
       onCanvas("CbCanvas.setContent(CbScreen1); CbEdit.makeFirstResponder(true); $cbArmed = 1;"
                "CbTaker.makeFirstResponder(true); $result = CbEdit.isFirstResponder();");
    },
    "CbTaker", "CbCanvas CbEdit", "0"},
   {"onLoseFirstResponder deleting the control taking the focus",
    CB_FOCUS_SCREEN("2") "function CbFocusNotifyLog2::onLoseFirstResponder(%this) { if ($cbArmed) { $cbArmed = 0; CbTaker.delete(); } }",
    [](CallbackDeletionTest&) {
       // The same passing-on with other parts: a notify control reports the loss through its own
       // callback, and the taker asks by setFirstResponder. The control that lost the focus must
       // still exist.
       onCanvas("CbCanvas.setContent(CbScreen1); CbFocusNotify.makeFirstResponder(true); $cbArmed = 1;"
                "CbTaker.setFirstResponder(); $result = isObject(CbFocusNotify);");
    },
    "CbTaker", "CbCanvas CbFocusNotify", "1"},
   {"onValidate deleting the screen of the control taking the focus",
    CB_FOCUS_SCREEN("3") "function CbEditLog3::onValidate(%this) { if ($cbArmed) { $cbArmed = 0; CbScreen1.delete(); } }",
    [](CallbackDeletionTest&) {
       // Both text edits are on the deleted screen, so CbEdit is freed in its own callback and
       // CbTaker in the middle of its call. The canvas lives on with no content, for which
       // getContent gives -1.
       onCanvas("CbCanvas.setContent(CbScreen1); CbEdit.makeFirstResponder(true); $cbArmed = 1;"
                "CbTaker.makeFirstResponder(true); $result = CbCanvas.getContent();");
    },
    "CbScreen1 CbEdit CbTaker", "CbCanvas", "-1"},
   {"onValidate deleting the canvas while a control takes the focus",
    CB_FOCUS_SCREEN("4") "function CbEditLog4::onValidate(%this) { if ($cbArmed) { $cbArmed = 0; CbCanvas.delete(); } }",
    [](CallbackDeletionTest&) {
       // The canvas goes while CbTaker's call is still running, and the screen with both text
       // edits goes with it. The script must run on to the end, and onCanvas then checks that a
       // new canvas starts clean.
       onCanvas("CbCanvas.setContent(CbScreen1); CbEdit.makeFirstResponder(true); $cbArmed = 1;"
                "CbTaker.makeFirstResponder(true);");
    },
    "CbScreen1 CbTaker", "CbCanvas", nullptr},
   {"onValidate deleting the button a click gives the focus",
    CB_FOCUS_SCREEN("5") "function CbEditLog5::onValidate(%this) { if ($cbArmed) { $cbArmed = 0; CbButton.delete(); } }"
                         "function CbButton::onAction(%this) { $result = \"clicked\"; }",
    [](CallbackDeletionTest&) {
       // The focus is passed by a click here and not by a script call, so the input comes as the
       // second argument, after the script has armed the flag.
       onCanvas("CbCanvas.setContent(CbScreen1); CbEdit.makeFirstResponder(true); $cbArmed = 1;", [] {
          pointerTo(kOnFocusButton);
          // The press would give the button the focus. CbEdit loses it first, and its onValidate
          // deletes the button, so the rest of the press has no button to work on.
          leftButton(SI_MAKE);
          // The canvas still exists in this row, so the release really is delivered. No button is
          // left to act on it, and clicked must not appear in $result.
          leftButton(SI_BREAK);
       });
    },
    "CbButton", "CbCanvas CbScreen1 CbEdit", ""},
   {"onValidate deleting the text edit a click gives the focus",
    CB_FOCUS_SCREEN("6") "function CbEditLog6::onValidate(%this) { if ($cbArmed) { $cbArmed = 0; CbTaker.delete(); } }",
    [](CallbackDeletionTest&) {
       // Here the click falls on the other text edit, which is deleted while its own press is
       // being handled. The release then reaches a canvas that no longer has CbTaker on it.
       onCanvas("CbCanvas.setContent(CbScreen1); CbEdit.makeFirstResponder(true); $cbArmed = 1;", [] {
          pointerTo(kOnTaker);
          leftButton(SI_MAKE);
          leftButton(SI_BREAK);
       });
    },
    "CbTaker", "CbCanvas CbScreen1 CbEdit", nullptr},
   // A group taking an awake control from its GUI parent puts it to sleep first.
#define CB_MOVED(n)                                                                                                    \
   "new GuiControl(CbHolder) { new GuiControl(CbMoved) { class = CbMovedLog" n "; }; }; new SimGroup(CbGroup);"
   {"group add onSleep of the moved control deleting it",
    CB_MOVED("1") "function CbMovedLog1::onSleep(%this) { if ($cbArmed) %this.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) {
       // The holder is woken so that CbMoved is awake too; a sleeping control would raise no
       // onSleep when the group takes it.
       awaken("CbHolder");
       // The sum is 0 when neither the group nor the holder counts the deleted control. The flag
       // is dropped in the same script, so the clean-up does not set off the handler.
       runScript("$cbArmed = 1; CbGroup.add(CbMoved); $cbArmed = 0; $result = CbGroup.getCount() + CbHolder.getCount();");
    },
    "CbMoved", "CbHolder CbGroup", "0"},
   {"group add onSleep of the moved control deleting the group",
    CB_MOVED("2") "function CbMovedLog2::onSleep(%this) { if ($cbArmed) CbGroup.delete(); } $reached = 1;",
    [](CallbackDeletionTest&) {
       awaken("CbHolder");
       // CbMoved has left the holder by the time the group is gone, so it ends with no parent at
       // all: getGroup gives -1 and the holder counts 0, which reads -1/0.
       runScript("$cbArmed = 1; CbGroup.add(CbMoved); $cbArmed = 0; $result = CbMoved.getGroup() @ \"/\" @ CbHolder.getCount();");
    },
    "CbGroup", "CbHolder CbMoved", "-1/0"},
#undef CB_MOVED
   // A set's add and remove walk their arguments: a callback that deletes the set ends the walk.
   {"set add onChildAdded deleting the set",
    "function CbNotify::onChildAdded(%this, %child) { %this.delete(); }"
    "new GuiScriptNotifyCtrl(CbNotify) { onChildAdded = 1; }; new GuiControl(CbSetC1); new GuiControl(CbSetC2);"
    "CbNotify.add(CbSetC1, CbSetC2); $reached = 1;",
    nullptr, "CbNotify CbSetC1", "CbSetC2", nullptr},
   {"set add a child's onWake deleting the set",
    "function CbSetW::onWake(%this) { if ($cbArmed) CbHolder.delete(); }"
    "new GuiControl(CbHolder); new GuiControl(CbSetC1) { class = CbSetW; }; new GuiControl(CbSetC2); $reached = 1;",
    [](CallbackDeletionTest&) {
       // The holder has to be awake, because joining an awake parent is what wakes CbSetC1 and
       // raises its onWake.
       awaken("CbHolder");
       // CbSetC1 is already in the holder when its onWake deletes the holder, so both go. The walk
       // over the arguments ends there, and CbSetC2 stays outside and alive.
       runScript("$cbArmed = 1; CbHolder.add(CbSetC1, CbSetC2); $cbArmed = 0;");
    },
    "CbHolder CbSetC1", "CbSetC2", nullptr},
   {"set remove a child's onSleep deleting the set",
    "function CbSetS::onSleep(%this) { if ($cbArmed) CbHolder.delete(); }"
    "new GuiControl(CbHolder) { new GuiControl(CbSetC1) { class = CbSetS; }; new GuiControl(CbSetC2); }; $reached = 1;",
    [](CallbackDeletionTest&) {
       awaken("CbHolder");
       // CbSetC1 still belongs to the holder when its onSleep is raised, so deleting the holder
       // takes it along, and CbSetC2 as well, before either has been removed.
       runScript("$cbArmed = 1; CbHolder.remove(CbSetC1, CbSetC2); $cbArmed = 0;");
    },
    "CbHolder CbSetC1 CbSetC2", "", nullptr},
   // A parent being deleted walks its children; their "onRemove" delete themselves or partners.
   {"a child's onRemove deleting itself while its parent goes",
    "function CbRm2::onRemove(%this) { %this.delete(); $result = $result @ r; }"
    "new GuiControl(CbHolder) { new GuiControl(CbRm2); new GuiControl(CbRm2b); }; CbHolder.delete(); $reached = 1;",
    nullptr, "CbHolder CbRm2 CbRm2b", "", "r"},
   {"partners' onRemove deleting each other while their parent goes",
    "function CbRmP::onRemove(%this) { $result = $result @ %this.tag; if (isObject(%this.partner)) %this.partner.delete(); }"
    "new GuiControl(CbHolder) { new GuiControl(CbRm3) { class = CbRmP; tag = a; partner = CbRm3b; };"
    "  new GuiControl(CbRm3b) { class = CbRmP; tag = b; partner = CbRm3; }; }; CbHolder.delete(); $reached = 1;",
    nullptr, "CbHolder CbRm3 CbRm3b", "", "ba"},
   {"a child's onRemove deleting its parent and a sibling",
    "function CbRm4::onRemove(%this) { CbRm4b.delete(); CbHolder.delete(); $result = isObject(CbRm4c); }"
    "new GuiControl(CbHolder) { new GuiControl(CbRm4); new GuiControl(CbRm4b); new GuiControl(CbRm4c); };"
    "CbRm4.delete(); $reached = 1;",
    nullptr, "CbHolder CbRm4 CbRm4b CbRm4c", "", "0"},
};

// Adds the row parameter to the fixture. The tables get the same clean-up this way, while the
// pop-up and sound tests below use the fixture with no parameter.
class CallbackDeletionTable : public CallbackDeletionTest, public ::testing::WithParamInterface<Case>
{
};

} // namespace

TEST_P(CallbackDeletionTable, NothingTouchesWhatTheCallbackDeleted)
{
   const Case& c = GetParam();
   // Script globals outlast a row, so without this a row whose script stopped early could pass on
   // the values of the row before it.
   runScript("$reached = 0; $result = \"\";");
   runScript(c.script);
   // A callback that deletes the object under a running method must not end the calling script, so
   // the statement after that call has to be reached.
   EXPECT_EQ(runScript("return $reached;"), "1") << "the script stopped before its last line";
   // An empty std::function converts to false, so a row given nullptr goes straight to the final
   // checks.
   if (c.step)
   {
      // Native steps run inside a pass of the main loop, as the game's own do.
      const Sim::ReclamationScope pass;
      c.step(*this);
   }
   // The block above has ended by now and the pass with it, so the names are judged after the pass
   // is over and not in the middle of it.
   expectGoneAliveAndResult(c.gone, c.alive, c.result);
}

static std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
   // GoogleTest accepts letters, digits and underscores in a parameter's name and wants each name
   // once per instantiation, so the row's free text goes through caseNameOf first.
   return caseNameOf(info.param.what);
}

// Both tables run through the one test body. The prefixes Gui and GuiEditor keep their test names
// apart and let a filter pick one table.
INSTANTIATE_TEST_SUITE_P(Gui, CallbackDeletionTable, ::testing::ValuesIn(kCases), caseName);
INSTANTIATE_TEST_SUITE_P(GuiEditor, CallbackDeletionTable, ::testing::ValuesIn(kEditorCases), caseName);

TEST_F(CallbackDeletionTest, APopUpListsCompanionsDeletedByTheirOnAdd)
{
   // The open list is three controls the menu makes and registers itself; a class-wide "onAdd"
   // may delete one of them, or the menu. The list then does not open, and nothing is left over.
   struct Row
   {
      const char* what;
      // Pasted into the body of GuiScrollCtrl::onAdd, where %this is the companion being
      // registered.
      const char* handler;
      // Compared with what isObject returns to the test, so 1 and 0 are text here.
      const char* menuAlive;
   };
   const Row rows[] = {
      {"a companion deletes itself", "%this.delete();", "1"},
      {"a companion deletes the menu", "CbMenu.delete();", "0"},
   };
   GuiCanvas* canvas = new GuiCanvas();
   // Registered without a name, unlike the canvas in onCanvas, since the scripts of this test do
   // not refer to it.
   ASSERT_TRUE(canvas->registerObject());
   GuiCanvas::setCanvas(canvas);
   canvas->resize(Point2I(0, 0), Point2I(400, 300));
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.what);
      // The handler sits on the class, so it is called for each GuiScrollCtrl made from now on,
      // and the flag limits it to the moment the list opens. The second row's definition replaces
      // that of the first.
      runScript("new GuiControl(CbScreen) { extent = \"400 300\"; new GuiPopUpMenuCtrl(CbMenu) { position = \"10 10\"; extent = \"100 20\"; }; };"
                "CbMenu.add(one, 1); CbMenu.add(two, 2);"
                "function GuiScrollCtrl::onAdd(%this) { if ($cbDeleteCompanion) { " + std::string(row.handler) + " } }");
      canvas->setContent(control("CbScreen"));
      // Counts the canvas's direct children with the screen already shown. An open list would be
      // pushed as one more, so the same count afterwards means that none was.
      const U32 before = canvas->size();
      // forceOnAction makes the menu open its list. The flag is on for this one call, and $reached
      // shows that the script got past it even when the menu was deleted inside it.
      runScript("$reached = 0; $cbDeleteCompanion = 1; if (isObject(CbMenu)) CbMenu.forceOnAction(); $cbDeleteCompanion = 0; $reached = 1;");
      EXPECT_EQ(runScript("return $reached;"), "1");
      EXPECT_EQ(runScript("return isObject(CbMenu);"), row.menuAlive);
      EXPECT_EQ(canvas->size(), before) << "no list was pushed";
      Sim::advanceTime(0);
      // Takes the menu along in the row where it survived, so the next row can use both names
      // again.
      runScript("if (isObject(CbScreen)) CbScreen.delete();");
   }
   runScript("$cbDeleteCompanion = 0;");
   // The canvas is registered, so it goes through deleteObject; the screens it showed were deleted
   // at the end of each row.
   canvas->deleteObject();
   Sim::advanceTime(0);
}

namespace
{
/// A second of a quiet 16-bit mono tone at 8 kHz, as a WAV file.
std::string beepWav()
{
   // Writes a number with its lowest byte first, the order a WAV file uses: 8000 is 0x1F40, so
   // le(8000, 4) gives the bytes 40 1F 00 00.
   auto le = [](U32 value, int bytes) {
      std::string out;
      for (int i = 0; i < bytes; ++i)
         out += char((value >> (8 * i)) & 0xFF);
      return out;
   };
   std::string samples;
   // Eight samples of 1000 and eight of -1000 make a period of 16, which at 8000 samples a second
   // is a square wave of 500 Hz. The mask keeps the low 16 bits of a negative sample: -1000
   // becomes 0xFC18 and is written as 18 FC.
   for (int i = 0; i < 8000; ++i)
      samples += le(U32(i % 16 < 8 ? 1000 : -1000) & 0xFFFF, 2);
   // In order: PCM, one channel, 8000 samples a second, 16000 bytes a second, 2 bytes per sample
   // frame and 16 bits per sample. The fields add up to 16 bytes, which is the length written in
   // front of them below.
   const std::string format = le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2);
   // 8000 samples of 2 bytes make 16000 bytes of data. With the 16 bytes of format and two chunk
   // headers of 8 bytes each, chunks is 16032 bytes long. A change to the format or the samples
   // has to keep these lengths in step.
   const std::string chunks = "fmt " + le(16, 4) + format + "data" + le(U32(samples.size()), 4) + samples;
   // The size after RIFF counts what follows it: the four letters of WAVE and the chunks, here 4 +
   // 16032 = 16036.
   return "RIFF" + le(U32(4 + chunks.size()), 4) + "WAVE" + chunks;
}

/// A button's sounds as the sound layer starts them on the audio tests' fake OpenAL, where each
/// started sound is counted.
class ButtonSoundDeletionTest : public CallbackDeletionTest
{
protected:
   void SetUp() override
   {
      CallbackDeletionTest::SetUp();
      // The file is written before its folder is added to the resource paths below, so the sound
      // is in place by the time it can be looked for.
      dir.writeFile("sounds/beep.wav", beepWav());
      AudioBuffer::registerResourceTypes();
      ResourceManager::addPath("sounds");
      // A device that did not open would let the rows expecting 0 sounds pass for the wrong
      // reason, so a failure ends the test here.
      ASSERT_TRUE(Audio::openDevice());
   }
   void TearDown() override
   {
      // Users go before what they use: the button, its control profile, the two sounds, and last
      // the description the sounds share. Each is tested first, because a row may have deleted
      // some of them or stopped half-way.
      runScript("if (isObject(CbSoundButton)) CbSoundButton.delete(); if (isObject(CbSoundProfile)) CbSoundProfile.delete();"
                "if (isObject(CbOverSound)) CbOverSound.delete(); if (isObject(CbDownSound)) CbDownSound.delete();"
                "if (isObject(CbSoundLook)) CbSoundLook.delete();");
      // Closed after the objects that use sounds are gone and while the fake is still there, since
      // al is destroyed with the fixture, after TearDown.
      Audio::closeDevice();
      CallbackDeletionTest::TearDown();
   }
   int soundsStarted() const
   {
      // Adds up the plays of all sources, so it does not matter which source a sound was given.
      // The total keeps growing through a test, so rows compare it before and after.
      int plays = 0;
      for (const auto& [id, source] : al.sources)
         plays += source.plays;
      return plays;
   }

   // As a member it exists before SetUp opens the device and lasts until TearDown has closed it.
   FakeOpenAL al;
};
} // namespace

TEST_F(ButtonSoundDeletionTest, AButtonWhoseSoundProfileWasDeletedPlaysNothing)
{
   // Each row: what the script does before the button is entered or pressed, whether it is
   // pressed (else entered), and how many sounds start. The live rows show the count works.
   struct Row
   {
      const char* what;
      // Runs with the button already made, so a deletion here leaves a control profile that was
      // set up with a sound that is now gone.
      const char* script;
      bool press;
      int sounds;
   };
   // The first two rows differ from the others in the deletion alone, so a 0 further down cannot
   // come from a sound that would not have started anyway.
   const Row rows[] = {
      {"a live over sound plays on entering", "", false, 1},
      {"a live down sound plays on the press", "", true, 1},
      {"the over sound deleted before entering", "CbOverSound.delete();", false, 0},
      {"the over sound deleted by onMouseEnter", "function CbSoundLog::onMouseEnter(%this) { CbOverSound.delete(); }", false, 0},
      {"the down sound deleted before the press", "CbDownSound.delete();", true, 0},
   };
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.what);
      // The description is made once and kept for all rows, hence the check; the sounds, the
      // profile and the button are made anew, as each row ends by deleting them. Both sounds share
      // one file, so they are told apart by the event and not by what is played.
      runScript("if (!isObject(CbSoundLook)) datablock AudioDescription(CbSoundLook) { volume = 1.0; };"
                "datablock AudioProfile(CbOverSound) { filename = \"sounds/beep.wav\"; description = CbSoundLook; };"
                "datablock AudioProfile(CbDownSound) { filename = \"sounds/beep.wav\"; description = CbSoundLook; };"
                "new GuiControlProfile(CbSoundProfile) { soundButtonOver = CbOverSound; soundButtonDown = CbDownSound; };"
                "new GuiButtonCtrl(CbSoundButton) { profile = CbSoundProfile; useMouseEvents = true; class = CbSoundLog; };");
      runScript(row.script);
      // Taken after the row's script, so that just the one entry or press below is counted.
      const int before = soundsStarted();
      GuiButtonCtrl* button = control<GuiButtonCtrl>("CbSoundButton");
      ASSERT_NE(button, nullptr);
      // The script callback has to come before the sound on entering: in the fourth row
      // onMouseEnter deletes the over sound, and the expected count of 0 holds because it had not
      // started yet.
      if (row.press)
         button->onMouseDown(mouse());
      else
         button->onMouseEnter(mouse());
      EXPECT_EQ(soundsStarted() - before, row.sounds);
      // A deleted sound reads as none in the profile's fields.
      const char* field = row.press ? "soundButtonDown" : "soundButtonOver";
      const std::string shown = runScript(std::string("return CbSoundProfile.") + field + ";");
      // The field must be empty exactly when no sound was expected; in the live rows it still
      // names the sound. The message prints what was read, so a stale name shows up in the
      // failure.
      EXPECT_EQ(shown.empty(), row.sounds == 0) << shown;
      // The game goes on: the button is pressed and let go once more.
      button->onMouseDown(mouse());
      // In the rows that pressed, the button was still held from the check above; this release
      // ends that press too, and the button then goes while it is idle.
      button->onMouseUp(mouse());
      // CbSoundLook stays for the next row. The empty onMouseEnter replaces the one the fourth row
      // defined, which would otherwise delete the over sound in later rows as well.
      runScript("CbSoundButton.delete(); CbSoundProfile.delete(); if (isObject(CbOverSound)) CbOverSound.delete();"
                "if (isObject(CbDownSound)) CbDownSound.delete(); function CbSoundLog::onMouseEnter(%this) {}");
   }
}
