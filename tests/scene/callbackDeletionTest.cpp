// A script may delete the scene object a callback is raised on, its graph, or the window showing
// it, from any callback the scene raises: "onAdd" and "onAddToScene" of every kind that adds work
// after them (the creator then gets 0, "new z2dSceneGraph" included when its tile map goes), the
// layers, paths and clones the scene makes for itself (a kind's clone included), a window laid
// out by a stack ("onExtentChange"), an object's removal, the scene's drawing ("onUpdateScene", a
// tile's script) and its tick: "onUpdate", "onUpdateSceneTick", "onSafeDelete", "onCollision" (of
// either side), "onWorldLimit", "onTimer", a trigger's "onEnter", "onStay" and "onLeave", and a
// path's "onReachNode" and "onPathFinished", "onRotationTarget", and a particle effect's
// "onParticleCollision" and "onCollision". Each case does it once; the sanitizer build holds
// the engine to touching nothing freed, and the script that did it runs on to its last line.

#include "scene/window/sceneWindow.h"
#include "sim/simManager.h"
#include "support/callbackDeletionSupport.h"
#include "support/glRecorder.h"
#include "scene/tiles/tileTestFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace
{
// Holds what the rows of the table share. Three script globals carry a case's state: $cbDelete
// arms the class-wide onAdd handlers and the tile script handlers, $reached becomes 1 on a
// script's last line, and $result keeps what the script wants compared. The helpers find objects
// by name instead of keeping pointers, since the callbacks under test delete those objects.
class SceneCallbackDeletionTest : public TileTest
{
protected:
   // Resets all three globals, so that a value left by one case can't satisfy the next: a script
   // that stops early would otherwise still find $reached at 1. Defining the three handlers again
   // also matters, because one row replaces z2dTileMap::onAdd with a version that deletes CbGraph,
   // and that version would otherwise stay for the cases after it.
   void SetUp() override
   {
      // Whatever tile map or layer the base creates here meets the handlers an earlier case left
      // defined, which is why the flag has to be down before this call. TearDown sees to that.
      TileTest::SetUp();
      // Class-wide handlers act only while a case raises the flag, since every later test of
      // this program meets them too.
      runScript("$cbDelete = 0; $reached = 0; $result = \"\";"
                "function z2dTileLayer::onAdd(%this) { if ($cbDelete) %this.delete(); }"
                "function z2dTileMap::onAdd(%this) { if ($cbDelete) %this.delete(); }"
                "function pathAStar2d::onAdd(%this) { if ($cbDelete) %this.delete(); }");
   }
   // Removes by name what a case may have left, then lets the base fixture finish. The next case
   // creates objects under the same names, so a survivor such as CbTick would be found by the
   // wrong test.
   void TearDown() override
   {
      // The flag goes down before the first deletion, so a case that ended with it raised can't
      // have its handlers delete more while the leftovers and the base fixture are taken down.
      std::string script = "$cbDelete = 0;";
      // Builds one guarded statement for each name, for example "if (isObject(CbWin))
      // CbWin.delete();". The guard is needed because many rows exist to make exactly these
      // objects disappear. Objects inside a listed owner need no entry: CbMover, CbWall and
      // CbRider go with CbTick, and CbWinStacked and CbHud go with CbStack. A new row that leaves
      // a graph or window under a new name has to add it here.
      for (const char* name : {"CbWin", "CbWinResized", "CbGraph", "CbGraphSelf", "CbGraph1", "CbGraph2", "CbGraph3", "CbGraph4",
                               "CbGraph5", "CbGraph6", "CbO11", "CbGrid", "CbSource", "CbTick", "CbStack"})
         script += std::string("if (isObject(") + name + ")) " + name + ".delete();";
      // Runs before the base TearDown, so the leftovers are gone by the time the base fixture
      // takes down its own objects.
      runScript(script);
      TileTest::TearDown();
   }

public:
   /// Draws "CbWin" once through the recording GL table.
   void drawWindow()
   {
      // The cast gives null both when no object has this name and when it is of another kind. The
      // assertion then leaves only drawWindow, so the test body still goes on to its checks of
      // what is gone and what remains.
      z2dSceneWindow* window = dynamic_cast<z2dSceneWindow*>(scriptObject("CbWin"));
      ASSERT_TRUE(window);
      GLRecorder gl;
      // This call raises onUpdateScene and the tile script, so the window or its graph may be
      // deleted before it returns. Nothing after it may use the window pointer. The rectangle
      // matches the 64 by 64 extent the rows give CbWin.
      window->onRender(Point2I(0, 0), RectI(0, 0, 64, 64));
   }
   /// The game goes on after a graph was deleted: another graph ticks, and its object moves.
   void tickAnotherScene()
   {
      // The callers are rows whose callback has just deleted CbTick, so the name is free again,
      // and reusing it lets tickScene drive the new graph. The object is given a velocity and no
      // position, so movement shows as a change from 0.
      runScript("new z2dSceneGraph(CbTick); new z2dSceneObject(CbAfter) { scenegraph = CbTick; }; CbAfter.setLinearVelocity(10, 0);");
      // Runs the ordinary tick once more after a graph was deleted in the middle of one, which
      // would bring out state the interrupted tick left behind outside the graph.
      tickScene(3);
      // Asks only that the object moved, not how far, so the check doesn't depend on the length of
      // a tick.
      EXPECT_NE(runScript("return CbAfter.getPositionX();"), "0");
      // The calling row still expects CbTick to be gone when its names are checked after the step,
      // so the replacement graph has to be deleted here.
      runScript("CbTick.delete();");
   }
   /// Ticks "CbTick" up to `ticks` times, the simulation's clock going with it (timers), while
   /// the graph lasts.
   static void tickScene(int ticks)
   {
      // The loop runs its full count even when the graph is deleted early. The remaining rounds
      // then advance the clock alone, which gives events still pending for the deleted objects
      // their chance to come due.
      for (int i = 0; i < ticks; ++i)
      {
         // The clock moves before the graph ticks, so a timer that is due fires first. The rows
         // with setTimerOn(10) come due within the first step of 32, and if onTimer deletes the
         // graph, the lookup below finds nothing to tick.
         Sim::advanceTime(32);
         // The graph is looked up again in each round because a callback in the previous tick, or
         // a timer just now, may have deleted it. A pointer kept across rounds would dangle.
         if (z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CbTick")))
            graph->processTick();
      }
   }
};

/// A row: the script that builds and raises (ending in "$reached = 1;"; "MAP" stands for the
/// global tile map's id), an optional native step after it, the names that must be gone and
/// those that must remain, and what $result must hold when given.
struct Case
{
   // Describes the row, and does two more jobs: the test's name is made from it, so it must differ
   // from the other rows' in what remains after caseNameOf, and the words "tile script" in it make
   // the test body build the scripted tile and CbWin first.
   const char* what;
   // Functions defined here outlast the row, so a handler needs a name or class of its own, or a
   // check of $cbDelete. Every upper-case "MAP" is replaced, even inside a longer word, so those
   // three letters must not appear for another purpose.
   const char* script;
   // Null when the script raises the callback itself, as with onAdd. Set when the callback comes
   // from a draw or a tick, which the script only prepares. The fixture is passed in because some
   // steps call its member functions.
   std::function<void(SceneCallbackDeletionTest&)> step;
   // Names separated by spaces, empty when there are none to check. It also lists what goes along
   // with the deleted object: deleting CbTick has to take CbMover and CbWall too.
   const char* gone;
   // Names separated by spaces, like the list above it. It guards against deleting too much: a
   // mover that deletes itself must leave CbWall and CbTick in place.
   const char* alive;
   // Compared as script text: "0" for a creator whose object was deleted during registration, or a
   // trace such as "m". Null leaves $result unchecked.
   const char* result;
};

// GoogleTest finds this function through the namespace of Case, so it has to stay in the same one.
// Without it, a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
   *out << c.what;
}

/// A 4 x 4 layer of unit tiles in TileScene with a scripted static tile at (1, 1), and "CbWin"
/// showing TileScene.
const char* const kScriptedTileAndWindow =
   "$layer = MAP.createTileLayer(4, 4, 1, 1); $layer.setStaticTile(1, 1, TileSheet, 1); $layer.setTileScript(1, 1, \"boom\");"
   "new z2dSceneWindow(CbWin) { extent = \"64 64\"; }; CbWin.setSceneGraph(TileScene);";

// The CB_ macros paste their number into script class names, so CB_PAIR("3") gives CbMoverLog3 and
// CbWallLog3; a number used twice within one macro would share handlers between rows. In the clone
// rows the source is created while $cbDelete is 0, so $cbAdds counts only the clone's calls. In
// the stack row "2 40" means two children, with the new bar at y 40, right below the window of
// height 40. In the row expecting "m", a later callback would append "w", "u" or a second "m" and
// show itself.
const Case kCases[] = {
   // Registration: the creator gets 0 and nothing touches the object again.
   {"scene object onAdd",
    "function CbO1::onAdd(%this) { %this.delete(); } $result = new z2dSceneObject(CbO1) { scenegraph = TileScene; }; $reached = 1;",
    nullptr, "CbO1", "TileScene", "0"},
   {"scene object onAddToScene",
    "function CbO2::onAddToScene(%this, %graph) { %this.delete(); } $result = new z2dSceneObject(CbO2) { scenegraph = TileScene; }; $reached = 1;",
    nullptr, "CbO2", "TileScene", "0"},
   {"scene object onAdd deleting its graph",
    "function CbO3::onAdd(%this) { TileScene.delete(); } $result = new z2dStaticSprite(CbO3) { scenegraph = TileScene; };"
    "$result = isObject($result); $reached = 1;",
    nullptr, "TileScene", "", nullptr},
   {"trigger onAdd", "function CbO4::onAdd(%this) { %this.delete(); } $result = new z2dTrigger(CbO4) { scenegraph = TileScene; }; $reached = 1;",
    nullptr, "CbO4", "", "0"},
   {"scroller onAdd", "function CbO5::onAdd(%this) { %this.delete(); } $result = new z2dScroller(CbO5) { scenegraph = TileScene; }; $reached = 1;",
    nullptr, "CbO5", "", "0"},
   {"scene window onAdd", "function CbO6::onAdd(%this) { %this.delete(); } $result = new z2dSceneWindow(CbO6); $reached = 1;",
    nullptr, "CbO6", "", "0"},
   {"scene object group onAdd", "function CbO7::onAdd(%this) { %this.delete(); } $result = new z2dSceneObjectGroup(CbO7); $reached = 1;",
    nullptr, "CbO7", "", "0"},
   {"scene graph onAdd", "function CbGraphSelf::onAdd(%this) { %this.delete(); } $result = new z2dSceneGraph(CbGraphSelf); $reached = 1;",
    nullptr, "CbGraphSelf", "", "0"},
   {"a new graph's tile map onAdd",
    "$cbDelete = 1; $made = new z2dSceneGraph(CbGraph); $cbDelete = 0; $result = CbGraph.getGlobalTileMap(); $reached = 1;",
    nullptr, "", "CbGraph", "0"},
   {"a new graph's tile map onAdd deleting the graph",
    "function z2dTileMap::onAdd(%this) { if ($cbDelete) CbGraph.delete(); }"
    "$cbDelete = 1; $result = new z2dSceneGraph(CbGraph); $cbDelete = 0; $reached = 1;",
    nullptr, "CbGraph", "", "0"},
   {"a tile layer's onAdd in createTileLayer", "$cbDelete = 1; $result = MAP.createTileLayer(4, 4, 1, 1); $cbDelete = 0; $reached = 1;",
    nullptr, "", "TileScene", "0"},
   {"a path's onAdd in createPath",
    "$layer = MAP.createTileLayer(4, 4, 1, 1); new pathGrid2d(CbGrid); CbGrid.addToScene(TileScene); CbGrid.setTileLayer($layer);"
    "$cbDelete = 1; $result = CbGrid.createPath(\"0.5 0.5\", \"3.5 0.5\", 0, 0); $cbDelete = 0; $reached = 1;",
    nullptr, "", "CbGrid", "0"},
   {"a clone's onAdd in cloneWithBehaviors",
    "new z2dSceneObject(CbSource) { scenegraph = TileScene; class = CbCloned; };"
    "function CbCloned::onAdd(%this) { if ($cbDelete) %this.delete(); }"
    "$cbDelete = 1; $result = CbSource.cloneWithBehaviors(); $cbDelete = 0; $reached = 1;",
    nullptr, "", "CbSource", "0"},
   {"a clone's onAdd deleting its source",
    "new z2dSceneObject(CbSource) { scenegraph = TileScene; class = CbCloned2; };"
    "function CbCloned2::onAdd(%this) { if ($cbDelete) CbSource.delete(); }"
    "$cbDelete = 1; $result = CbSource.cloneWithBehaviors(); $cbDelete = 0; $reached = 1;",
    nullptr, "CbSource", "", "0"},
   {"a stream clone's onAdd",
    "new z2dSceneObject(CbSource) { scenegraph = TileScene; class = CbCloned3; };"
    "function CbCloned3::onAdd(%this) { if ($cbDelete) %this.delete(); }"
    "$cbDelete = 1; $result = CbSource.clone(true); $cbDelete = 0; $reached = 1;",
    nullptr, "", "CbSource", "0"},
   {"scene object onRemove deleting its graph",
    "new z2dSceneGraph(CbGraph6); new z2dSceneObject(CbO10) { scenegraph = CbGraph6; }; new z2dSceneObject(CbO11) { scenegraph = CbGraph6; };"
    "function CbO10::onRemove(%this) { CbGraph6.delete(); } CbO10.delete(); $reached = 1;",
    nullptr, "CbGraph6 CbO10", "", nullptr},
   // A kind copies its own part after the scene object's, whose "onAdd" (the clone's second, once
   // copied) may delete the clone or its source.
#define CB_KIND_CLONE(kind, n, victim)                                                                                 \
   "new " kind "(CbSource) { scenegraph = TileScene; class = CbKindLog" n "; };"                                       \
   "function CbKindLog" n "::onAdd(%this) { if ($cbDelete) { $cbAdds = $cbAdds + 1; if ($cbAdds == 2) " victim ".delete(); } }" \
   "$cbAdds = 0; $cbDelete = 1; $result = CbSource.cloneWithBehaviors(); $cbDelete = 0; $reached = 1;"
   {"an animated sprite clone's onAdd deleting the clone", CB_KIND_CLONE("z2dAnimatedSprite", "1", "%this"), nullptr, "", "CbSource",
    "0"},
   {"an animated sprite clone's onAdd deleting its source", CB_KIND_CLONE("z2dAnimatedSprite", "2", "CbSource"), nullptr, "CbSource",
    "", nullptr},
   {"a trigger clone's onAdd deleting the clone", CB_KIND_CLONE("z2dTrigger", "3", "%this"), nullptr, "", "CbSource", "0"},
   {"a text object clone's onAdd deleting its source", CB_KIND_CLONE("z2dTextObject", "4", "CbSource"), nullptr, "CbSource", "",
    nullptr},
#undef CB_KIND_CLONE
   // Drawing.
   {"onUpdateScene deleting the graph a window draws",
    "new z2dSceneGraph(CbGraph1); new z2dSceneObject() { scenegraph = CbGraph1; };"
    "new z2dSceneWindow(CbWin) { extent = \"64 64\"; }; CbWin.setSceneGraph(CbGraph1);"
    "function CbGraph1::onUpdateScene(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest& test) { test.drawWindow(); }, "CbGraph1", "CbWin", nullptr},
   {"onUpdateScene deleting the window that draws",
    "new z2dSceneGraph(CbGraph2); new z2dSceneObject() { scenegraph = CbGraph2; };"
    "new z2dSceneWindow(CbWin) { extent = \"64 64\"; }; CbWin.setSceneGraph(CbGraph2);"
    "function CbGraph2::onUpdateScene(%this) { CbWin.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest& test) { test.drawWindow(); }, "CbWin", "CbGraph2", nullptr},
   {"a tile script deleting the window that draws",
    "function z2dTileMap::onTileScript(%this, %layer, %cell, %script) { if ($cbDelete) CbWin.delete(); }"
    "$cbDelete = 1; $reached = 1;",
    [](SceneCallbackDeletionTest& test) { test.drawWindow(); }, "CbWin", "TileScene", nullptr},
   {"a tile script deleting the graph a window draws",
    "function z2dTileMap::onTileScript(%this, %layer, %cell, %script) { if ($cbDelete) TileScene.delete(); }"
    "$cbDelete = 1; $reached = 1;",
    [](SceneCallbackDeletionTest& test) { test.drawWindow(); }, "TileScene", "CbWin", nullptr},
   {"a tile script deleting its layer",
    "function z2dTileMap::onTileScript(%this, %layer, %cell, %script) { if ($cbDelete) %layer.delete(); }"
    "$cbDelete = 1; $reached = 1;",
    [](SceneCallbackDeletionTest& test) { test.drawWindow(); }, "", "CbWin TileScene", nullptr},
   {"onExtentChange deleting the window",
    "new z2dSceneWindow(CbWinResized); function CbWinResized::onExtentChange(%this, %b) { %this.delete(); }"
    "CbWinResized.resize(0, 0, 40, 30); $reached = 1;",
    nullptr, "CbWinResized", "", nullptr},
   // A window laid out by a stack, whose "onExtentChange" deletes the bar below it or the stack.
#define CB_STACKED(n)                                                                                                  \
   "new GuiStackControl(CbStack) { extent = \"100 100\"; new z2dSceneWindow(CbWinStacked) { class = CbWinLog" n ";"   \
   " extent = \"40 40\"; }; new GuiControl(CbHud) { extent = \"40 20\"; }; };"
   {"onExtentChange in a stack deleting and adding back the bar below",
    CB_STACKED("1") "function CbWinLog1::onExtentChange(%this, %b) {"
                    " if (!$cbOnce) { $cbOnce = 1; CbHud.delete(); CbStack.add(new GuiControl(CbHud) { extent = \"40 20\"; }); } }"
                    "$cbOnce = 0; CbStack.updateStack(); $result = CbStack.getCount() SPC getWord(CbHud.getPosition(), 1); $reached = 1;",
    nullptr, "", "CbStack CbWinStacked CbHud", "2 40"},
   {"onExtentChange in a stack deleting the stack",
    CB_STACKED("2") "function CbWinLog2::onExtentChange(%this, %b) { CbStack.delete(); } CbStack.updateStack(); $reached = 1;",
    nullptr, "CbStack CbWinStacked CbHud", "", nullptr},
#undef CB_STACKED
   // The tick.
   {"onUpdate deleting its graph",
    "new z2dSceneGraph(CbGraph3); new z2dSceneObject(CbO8) { scenegraph = CbGraph3; }; new z2dSceneObject() { scenegraph = CbGraph3; };"
    "CbO8.enableUpdateCallback(); function CbO8::onUpdate(%this) { CbGraph3.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // One tick is enough, since onUpdate was switched on for CbO8. The second, unnamed object
       // gives the tick something left to visit after the callback has removed the graph and both
       // objects. The graph pointer must not be used once processTick returns.
       if (z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CbGraph3")))
          graph->processTick();
    },
    "CbGraph3 CbO8", "", nullptr},
   {"onUpdateSceneTick deleting its graph",
    "new z2dSceneGraph(CbGraph4); new z2dSceneObject() { scenegraph = CbGraph4; };"
    "function CbGraph4::onUpdateSceneTick(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // Here the graph deletes itself from a callback raised by its own processTick, so the call
       // has to unwind through an object that has already been deleted. The unnamed object keeps
       // the scene from being empty.
       if (z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CbGraph4")))
          graph->processTick();
    },
    "CbGraph4", "", nullptr},
   {"onSafeDelete deleting its graph",
    "new z2dSceneGraph(CbGraph5); new z2dSceneObject(CbO9) { scenegraph = CbGraph5; }; CbO9.safeDelete();"
    "function CbGraph5::onSafeDelete(%this, %id) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // The script calls safeDelete before it defines onSafeDelete, which works because the
       // deletion waits for this tick. The graph then goes while it is dealing with CbO9, and both
       // names must be gone afterwards.
       if (z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CbGraph5")))
          graph->processTick();
    },
    "CbGraph5 CbO9", "", nullptr},
   // The tick's own callbacks, in a graph "CbTick" ticked a few times; each row names its own
   // script classes, since a callback defined by one row outlasts it. A colliding pair: "CbMover"
   // sends and runs into "CbWall".
#define CB_PAIR(n)                                                                                                     \
   "new z2dSceneGraph(CbTick); new z2dSceneObject(CbMover) { scenegraph = CbTick; class = CbMoverLog" n "; };"         \
   "new z2dSceneObject(CbWall) { scenegraph = CbTick; class = CbWallLog" n "; }; CbWall.setPosition(10.5, 0);"         \
   "CbMover.setCollisionActive(true, false); CbWall.setCollisionActive(false, true);"                                  \
   "CbMover.setCollisionCallback(true); CbWall.setCollisionCallback(true); CbMover.setLinearVelocity(100, 0);"
   {"onCollision deleting its object", CB_PAIR("0") "function CbMoverLog0::onCollision(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(8); }, "CbMover", "CbWall CbTick", nullptr},
   {"onCollision deleting the other object",
    CB_PAIR("1") "function CbMoverLog1::onCollision(%this, %other) { %other.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(8); }, "CbWall", "CbMover CbTick", nullptr},
   {"onCollision deleting its graph", CB_PAIR("2") "function CbMoverLog2::onCollision(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(8); }, "CbTick CbMover CbWall", "", nullptr},
   {"onCollision deleting its graph: nothing more is raised on the removed objects",
    CB_PAIR("5") "function CbMoverLog5::onCollision(%this) { $result = $result @ m; CbTick.delete(); }"
                 "function CbWallLog5::onCollision(%this) { $result = $result @ w; }"
                 "function CbMoverLog5::onUpdate(%this) { $result = $result @ u; } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(8); }, "CbTick CbMover CbWall", "", "m"},
   {"the receiver's onCollision deleting the graph",
    CB_PAIR("3") "function CbWallLog3::onCollision(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(8); }, "CbTick CbMover CbWall", "", nullptr},
   {"onCollision deleting the window whose camera follows it",
    CB_PAIR("4") "new z2dSceneWindow(CbWin) { extent = \"64 64\"; }; CbWin.setSceneGraph(CbTick); CbWin.mount(CbMover);"
            "function CbMoverLog4::onCollision(%this) { CbWin.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // Taking a tick as the 32 ms the clock moves, speed 100 covers 3.2 units a tick. The
       // centres are 10.5 apart, so contact comes by the fourth tick at the latest (12.8), and
       // eight leave room for ticks after the callback.
       SceneCallbackDeletionTest::tickScene(8);
       // Mounting the camera linked the window to CbMover. Deleting the window has to take that
       // link away as well, or the surviving object would keep a reference to a freed window. The
       // list of living names alone wouldn't show this.
       EXPECT_EQ(runScript("return CbMover.getLinkCount();"), "0");
    },
    "CbWin", "CbMover CbTick", nullptr},
#undef CB_PAIR
#define CB_AT_LIMIT(n)                                                                                                 \
   "new z2dSceneGraph(CbTick); new z2dSceneObject(CbLimited) { scenegraph = CbTick; class = CbLimitLog" n "; };"       \
   "CbLimited.setPosition(-2, 0); CbLimited.setWorldLimit(CLAMP, \"0 -50 100 50\", true);"
   {"onWorldLimit deleting its object", CB_AT_LIMIT("5") "function CbLimitLog5::onWorldLimit(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbLimited", "CbTick", nullptr},
   {"onWorldLimit deleting its graph", CB_AT_LIMIT("6") "function CbLimitLog6::onWorldLimit(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbTick CbLimited", "", nullptr},
   {"onWorldLimit deleting the window whose camera follows it",
    CB_AT_LIMIT("7") "new z2dSceneWindow(CbWin) { extent = \"64 64\"; }; CbWin.setSceneGraph(CbTick); CbWin.mount(CbLimited);"
                "function CbLimitLog7::onWorldLimit(%this) { CbWin.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbWin", "CbLimited CbTick", nullptr},
#undef CB_AT_LIMIT
   {"onTimer deleting its object",
    "new z2dSceneGraph(CbTick); new z2dSceneObject(CbTimed) { scenegraph = CbTick; class = CbTimedLog8; };"
    "function CbTimedLog8::onTimer(%this) { %this.delete(); } CbTimed.setTimerOn(10); $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbTimed", "CbTick", nullptr},
   {"onTimer deleting its graph",
    "new z2dSceneGraph(CbTick); new z2dSceneObject(CbTimed) { scenegraph = CbTick; class = CbTimedLog9; };"
    "function CbTimedLog9::onTimer(%this) { CbTick.delete(); } CbTimed.setTimerOn(10); $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbTick CbTimed", "", nullptr},
   // A trigger, all three callbacks on, over a still object; the object enters in the first tick
   // and stays after it.
#define CB_TRIGGER(n)                                                                                                  \
   "new z2dSceneGraph(CbTick); new z2dTrigger(CbTrigger) { scenegraph = CbTick; class = CbTriggerLog" n "; };"         \
   "CbTrigger.setSize(20, 20); new z2dSceneObject(CbVisitor) { scenegraph = CbTick; };"                                \
   "CbVisitor.setCollisionActive(true, false); CbTrigger.setStayCallback(true);"
   {"trigger onEnter deleting the trigger",
    CB_TRIGGER("10") "function CbTriggerLog10::onEnter(%this, %o) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbTrigger", "CbVisitor CbTick", nullptr},
   {"trigger onEnter deleting its graph",
    CB_TRIGGER("11") "function CbTriggerLog11::onEnter(%this, %o) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbTick CbTrigger CbVisitor", "", nullptr},
   {"trigger onEnter deleting the visitor",
    CB_TRIGGER("12") "function CbTriggerLog12::onEnter(%this, %o) { %o.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbVisitor", "CbTrigger CbTick", nullptr},
   {"trigger onStay deleting the trigger",
    CB_TRIGGER("13") "function CbTriggerLog13::onStay(%this, %o) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(4); }, "CbTrigger", "CbVisitor CbTick", nullptr},
   {"trigger onStay deleting its graph",
    CB_TRIGGER("14") "function CbTriggerLog14::onStay(%this, %o) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(4); }, "CbTick CbTrigger CbVisitor", "", nullptr},
   {"trigger onLeave deleting the trigger",
    CB_TRIGGER("15") "function CbTriggerLog15::onEnter(%this, %o) { %o.setPosition(500, 500); }"
               "function CbTriggerLog15::onLeave(%this, %o) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(4); }, "CbTrigger", "CbVisitor CbTick", nullptr},
   {"trigger onLeave deleting its graph",
    CB_TRIGGER("16") "function CbTriggerLog16::onEnter(%this, %o) { %o.setPosition(500, 500); }"
               "function CbTriggerLog16::onLeave(%this, %o) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(4); }, "CbTick CbTrigger CbVisitor", "", nullptr},
   {"trigger onLeave of a deleted visitor deleting the trigger",
    CB_TRIGGER("17") "function CbTriggerLog17::onEnter(%this, %o) { %o.delete(); }"
               "function CbTriggerLog17::onLeave(%this, %o) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(4); }, "CbTrigger CbVisitor", "CbTick", nullptr},
#undef CB_TRIGGER
   // A path of two nodes with one rider, once along it at speed: node 0 is reached in the first
   // tick, the end soon after.
#define CB_PATH(n)                                                                                                     \
   "new z2dSceneGraph(CbTick); new z2dPath(CbPath) { class = CbPathLog" n "; }; CbPath.addToScene(CbTick);"            \
   "CbPath.addNode(\"0 0\"); CbPath.addNode(\"50 0\"); new z2dSceneObject(CbRider) { scenegraph = CbTick; };"          \
   "CbPath.attachObject(CbRider, 2000, 1, 0, 1, WRAP, 1, true);"
   {"path onReachNode deleting the path", CB_PATH("18") "function CbPathLog18::onReachNode(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbPath", "CbRider CbTick", nullptr},
   {"path onReachNode deleting the rider",
    CB_PATH("19") "function CbPathLog19::onReachNode(%this, %o) { %o.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbRider", "CbPath CbTick", nullptr},
   {"path onReachNode deleting its graph", CB_PATH("20") "function CbPathLog20::onReachNode(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(3); }, "CbTick CbPath CbRider", "", nullptr},
   {"path onPathFinished deleting the path",
    CB_PATH("21") "function CbPathLog21::onPathFinished(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(10); }, "CbPath", "CbRider CbTick", nullptr},
   {"path onPathFinished deleting the rider",
    CB_PATH("22") "function CbPathLog22::onPathFinished(%this, %o) { %o.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(10); }, "CbRider", "CbPath CbTick", nullptr},
   {"path onPathFinished deleting its graph",
    CB_PATH("23") "function CbPathLog23::onPathFinished(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) { SceneCallbackDeletionTest::tickScene(10); }, "CbTick CbPath CbRider", "", nullptr},
#undef CB_PATH
   // A spinning object that reaches its rotation target while it also moves: the physics update
   // goes on to the linear step only while the object lives.
#define CB_SPIN(n)                                                                                                     \
   "new z2dSceneGraph(CbTick); new z2dSceneObject(CbSpin) { scenegraph = CbTick; class = CbSpinLog" n "; };"           \
   "new z2dSceneObject(CbOther) { scenegraph = CbTick; }; CbOther.setLinearVelocity(10, 0);"                           \
   "CbSpin.setLinearVelocity(10, 0); CbSpin.setAngularVelocity(3000); CbSpin.setRotationTarget(90, true, true, true);"
   {"onRotationTarget deleting its object",
    CB_SPIN("24") "function CbSpinLog24::onRotationTarget(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // At 3000 degrees a second, a tick of 32 ms turns 96 degrees, so the target of 90 is
       // reached in the first tick. The other three run with CbSpin already gone.
       SceneCallbackDeletionTest::tickScene(4);
       // CbOther shares the graph with the deleted object, so its movement shows that a deletion
       // during the physics update doesn't end the update for the objects that remain.
       EXPECT_NE(runScript("return CbOther.getPositionX();"), "0") << "the rest of the scene moves on";
    },
    "CbSpin", "CbOther CbTick", nullptr},
   {"onRotationTarget deleting its graph",
    CB_SPIN("25") "function CbSpinLog25::onRotationTarget(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest& test) {
       // The target is reached in the first tick and the graph goes with it, so the remaining
       // three rounds only advance the clock.
       SceneCallbackDeletionTest::tickScene(4);
       // Has to follow the ticks above, because it creates its own graph under the name CbTick,
       // which the callback must have freed first.
       test.tickAnotherScene();
    },
    "CbTick CbSpin CbOther", "", nullptr},
   {"onRotationTarget leaving its object moves it on",
    CB_SPIN("26") "function CbSpinLog26::onRotationTarget(%this) { $result = %this.getRotation(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // The callback only reads the rotation here. The expected "90" shows that the object had
       // been set exactly on its target when the callback ran, although a full tick of 32 ms at
       // this speed would have turned it to 96.
       SceneCallbackDeletionTest::tickScene(4);
       // Counterpart of the two deleting rows: they would also pass if the linear step were
       // skipped after every onRotationTarget, and this check rules that out for an object that
       // lives on.
       EXPECT_NE(runScript("return CbSpin.getPositionX();"), "0") << "the linear step follows the target";
    },
    "", "CbSpin CbTick", "90"},
#undef CB_SPIN
   // A playing particle effect whose collision callbacks delete its graph: the effect leaves with
   // the graph at once instead of waiting for its particles off any scene.
#define CB_EFFECT(n, fields)                                                                                           \
   "new z2dSceneGraph(CbTick); new z2dParticleEffect(CbEffect) { class = CbEffectLog" n "; }; CbEffect.addToScene(CbTick);" \
   "%emitter = CbEffect.addEmitter(); %emitter.selectGraph(\"particlelife_base\"); %emitter.setDataKeyValue(0, 2);"      \
   "new z2dSceneObject(CbWall) { scenegraph = CbTick; size = \"50 50\"; }; CbWall.setCollisionActive(false, true);"    \
   fields "CbEffect.setCollisionActive(true, false); CbEffect.playEffect();"
   {"particle effect onParticleCollision deleting its graph",
    CB_EFFECT("27", "CbEffect.setEffectCollisionStatus(false); CbEffect.setPosition(0, -40);")
    "function CbEffectLog27::onParticleCollision(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest& test) {
       // Needs far more ticks than the other rows because the effect stands still at y -40 with
       // its own collision turned off. Its particles have to be emitted first and then cross to
       // the wall, whose size of 50 around the origin puts its near edge at y -25.
       SceneCallbackDeletionTest::tickScene(40);
       // Checks that ticking still works in a new graph after the effect and its live particles
       // went down with the old one.
       test.tickAnotherScene();
    },
    "CbTick CbEffect CbWall", "", nullptr},
   {"particle effect onCollision deleting its graph",
    CB_EFFECT("28", "CbEffect.setCollisionCallback(true); CbEffect.setPosition(-60, 0); CbEffect.setLinearVelocity(400, 0);")
    "function CbEffectLog28::onCollision(%this) { CbTick.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest& test) {
       // Here the effect itself moves. From x -60 to the wall's edge at -25 is 35 units, and speed
       // 400 covers 12.8 units in a tick of 32 ms, so contact comes by the third tick (38.4), well
       // within eight.
       SceneCallbackDeletionTest::tickScene(8);
       // Same follow-up as for onParticleCollision, since a different callback removed the graph
       // this time.
       test.tickAnotherScene();
    },
    "CbTick CbEffect CbWall", "", nullptr},
#undef CB_EFFECT
};

// Adds the row as a test parameter to the fixture. The steps in the table take the plain fixture
// by reference, so they can be written before this class exists; that is also why the helpers they
// call are public.
class SceneCallbackDeletionTable : public SceneCallbackDeletionTest, public ::testing::WithParamInterface<Case>
{
};


// Puts the tile map's id in place of each "MAP", so with the id 1234 "MAP.createTileLayer(4, 4, 1,
// 1)" becomes "1234.createTileLayer(4, 4, 1, 1)". The match is case-sensitive, which leaves names
// like z2dTileMap alone. The script is taken by value, so the table's text stays unchanged, and a
// script without the word comes back as it was.
std::string withMap(std::string script, const std::string& mapId)
{
   // The search resumes behind the inserted id, not at its start, so replaced text is never
   // scanned again.
   for (size_t at = script.find("MAP"); at != std::string::npos; at = script.find("MAP", at + mapId.size()))
      script.replace(at, 3, mapId);
   return script;
}
} // namespace

// Runs one row in a fixed order: build the scene by script, see that the script finished, raise
// the callback natively where the row needs it, lower the flag, then compare names and result. The
// first check comes before the step, because for rows with a step the script has only prepared the
// callback by then.
TEST_P(SceneCallbackDeletionTable, NothingTouchesWhatTheCallbackDeleted)
{
   const Case& c = GetParam();
   // Only the three tile script rows match. Their shared setup must run before the row's own
   // script, which raises $cbDelete: with the flag up, z2dTileLayer::onAdd would delete the new
   // layer before its tile is set.
   if (std::string(c.what).find("tile script") != std::string::npos)
      runScript(withMap(kScriptedTileAndWindow, mapId));
   // For rows without a step, the callback under test is raised and its object deleted inside this
   // call, while the script is still running.
   runScript(withMap(c.script, mapId));
   // Deleting an object must not cut short the script that caused it. The failure is not fatal, so
   // the checks of names and result still report.
   EXPECT_EQ(runScript("return $reached;"), "1") << "the script stopped before its last line";
   if (c.step)
   {
      // Native steps run inside a pass of the main loop, as the game's own do.
      const Sim::ReclamationScope pass;
      // The pass covers the step alone and ends with this block, before the names are checked. A
      // fatal assertion inside a step returns from that step only, so the checks below still run.
      c.step(*this);
   }
   // The tile script rows leave the flag raised, because their callback comes in the step and not
   // in the script. It goes down here so that the handlers stay idle during the checks.
   runScript("$cbDelete = 0;");
   // Compares only after both script and step are over, since a row's deletion may come from
   // either. A null result is passed on for rows that don't compare $result.
   expectGoneAliveAndResult(c.gone, c.alive, c.result);
}

// Makes one test of each row. GoogleTest accepts only distinct names of letters, digits and
// underscores here, so the row's description goes through caseNameOf first.
INSTANTIATE_TEST_SUITE_P(Scene, SceneCallbackDeletionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseNameOf(info.param.what); });
