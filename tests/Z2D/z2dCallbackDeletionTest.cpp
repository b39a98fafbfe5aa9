// A script may delete the scene object a callback is raised on, its graph, or the window showing
// it, from any callback the scene raises: "onAdd" and "onAddToScene" of every kind that adds work
// after them (the creator then gets 0, "new z2dSceneGraph" included when its tile map goes), the
// layers, paths and clones the scene makes for itself, the scene's drawing ("onUpdateScene", a
// tile's script) and its tick. Each case does it once; the sanitizer build holds the engine to
// touching nothing freed, and the script that did it runs on to its last line.

#include "Z2D/z2dSceneWindow.h"
#include "support/glRecorder.h"
#include "tileTestFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Brackets each case with script set-up and clean-up, so that handlers and named objects of one
// case do not disturb the next. drawWindow is public because the table's steps are lambdas outside
// the class and reach the fixture only through a reference.
class SceneCallbackDeletionTest : public TileTest
{
protected:
   // Runs again for each case, which also clears $reached and $result, so no case can pass on
   // values left by an earlier one, and puts back the z2dTileMap::onAdd that one row redefines.
   void SetUp() override
   {
      TileTest::SetUp();
      // Class-wide handlers act only while a case raises the flag, since every later test of
      // this program meets them too.
      runScript("$cbDelete = 0; $reached = 0; $result = \"\";"
                "function z2dTileLayer::onAdd(%this) { if ($cbDelete) %this.delete(); }"
                "function z2dTileMap::onAdd(%this) { if ($cbDelete) %this.delete(); }"
                "function pathAStar2d::onAdd(%this) { if ($cbDelete) %this.delete(); }");
   }
   void TearDown() override
   {
      // Lowered here too, for a case that ended before lowering the flag itself.
      std::string script = "$cbDelete = 0;";
      // Which of these still exist depends on the case and on whether it failed, so each delete is
      // guarded by isObject and one script serves them all.
      for (const char* name : {"CbWin", "CbWinResized", "CbGraph", "CbGraphSelf", "CbGraph1", "CbGraph2", "CbGraph3", "CbGraph4",
                               "CbGraph5", "CbGrid", "CbSource"})
         script += std::string("if (isObject(") + name + ")) " + name + ".delete();";
      runScript(script);
      TileTest::TearDown();
   }

public:
   /// Draws "CbWin" once through the recording GL table.
   void drawWindow()
   {
      z2dSceneWindow* window = dynamic_cast<z2dSceneWindow*>(scriptObject("CbWin"));
      // A failed assertion returns from this function only; the test body goes on to its own
      // checks.
      ASSERT_TRUE(window);
      GLRecorder gl;
      // The callback may delete the window during this call, so the pointer must not be used after
      // it.
      window->onRender(Point2I(0, 0), RectI(0, 0, 64, 64));
   }
};

/// A row: the script that builds and raises (ending in "$reached = 1;"; "MAP" stands for the
/// global tile map's id), an optional native step after it, the names that must be gone and
/// those that must remain, and what $result must hold when given.
struct Case
{
   // Also becomes the test's name, and a label containing "tile script" makes the test run
   // kScriptedTileAndWindow before the row's own script. Rewording a label can therefore change
   // what the case sets up.
   const char* what;
   // Script functions outlive the case, so handlers that delete unconditionally are tied to names
   // no other row uses, such as CbO1 or CbGraph1.
   const char* script;
   // Given where the callback is raised by drawing or ticking: the script then only installs the
   // handler, and the deletion happens in here.
   std::function<void(SceneCallbackDeletionTest&)> step;
   // Names separated by spaces; an empty string checks nothing. The same holds for alive.
   const char* gone;
   const char* alive;
   // Null skips the check. "0" is what a creator returns when its new object did not survive its
   // own callback.
   const char* result;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Case's namespace. With
// it a failing case is reported by its label and not as raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
   *out << c.what;
}

/// A 4 x 4 layer of unit tiles in TileScene with a scripted static tile at (1, 1), and "CbWin"
/// showing TileScene.
const char* const kScriptedTileAndWindow =
   "$layer = MAP.createTileLayer(4, 4, 1, 1); $layer.setStaticTile(1, 1, TileSheet, 1); $layer.setTileScript(1, 1, \"boom\");"
   "new z2dSceneWindow(CbWin) { extent = \"64 64\"; }; CbWin.setSceneGraph(TileScene);";

// Rows that use the class-wide handlers raise $cbDelete just around the call under test, so that
// objects made while preparing the case survive. The tile script rows leave it raised, because
// their callback comes later, in drawWindow; the test body lowers it afterwards.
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
   // The tick.
   {"onUpdate deleting its graph",
    "new z2dSceneGraph(CbGraph3); new z2dSceneObject(CbO8) { scenegraph = CbGraph3; }; new z2dSceneObject() { scenegraph = CbGraph3; };"
    "CbO8.enableUpdateCallback(); function CbO8::onUpdate(%this) { CbGraph3.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // The tick raises onUpdate on CbO8, whose handler deletes the graph in the middle of its
       // own update. The graph holds a second object, so there can still be one to visit at that
       // moment. CbO8 is expected to go with its graph.
       if (z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CbGraph3")))
          graph->processTick();
    },
    "CbGraph3 CbO8", "", nullptr},
   {"onUpdateSceneTick deleting its graph",
    "new z2dSceneGraph(CbGraph4); new z2dSceneObject() { scenegraph = CbGraph4; };"
    "function CbGraph4::onUpdateSceneTick(%this) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // Here the callback is raised on the graph itself, so processTick returns into an object
       // that is already deleted. The local pointer dangles from then on and is not read again.
       if (z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CbGraph4")))
          graph->processTick();
    },
    "CbGraph4", "", nullptr},
   {"onSafeDelete deleting its graph",
    "new z2dSceneGraph(CbGraph5); new z2dSceneObject(CbO9) { scenegraph = CbGraph5; }; CbO9.safeDelete();"
    "function CbGraph5::onSafeDelete(%this, %id) { %this.delete(); } $reached = 1;",
    [](SceneCallbackDeletionTest&) {
       // The script calls safeDelete before it defines the handler, so the callback this case
       // needs is the one raised by this tick. Both the graph and the object awaiting deletion
       // must be gone afterwards.
       if (z2dSceneGraph* graph = dynamic_cast<z2dSceneGraph*>(scriptObject("CbGraph5")))
          graph->processTick();
    },
    "CbGraph5 CbO9", "", nullptr},
};

// Adds the table row to the fixture, giving the test body both GetParam and the fixture's helpers.
class SceneCallbackDeletionTable : public SceneCallbackDeletionTest, public ::testing::WithParamInterface<Case>
{
};

// Splits at spaces: "CbWin TileScene" gives two names and "" gives none, so the loops over an
// empty column do not run.
std::vector<std::string> words(const char* text)
{
   std::vector<std::string> out;
   std::string word;
   for (const char* p = text;; ++p)
   {
      // The terminating zero counts as a separator, so the last word is stored before the function
      // returns. Repeated spaces add no empty words.
      if (*p && *p != ' ')
         word += *p;
      else
      {
         if (!word.empty())
            out.push_back(word);
         word.clear();
         if (!*p)
            return out;
      }
   }
}

// Replaces every "MAP", even inside a longer word, so scripts must keep those three capitals for
// the map's id. The match is case-sensitive and leaves z2dTileMap alone.
std::string withMap(std::string script, const std::string& mapId)
{
   // The search resumes behind the inserted id, so replaced text is not scanned again: with id
   // 1234, "MAP.createTileLayer" becomes "1234.createTileLayer".
   for (size_t at = script.find("MAP"); at != std::string::npos; at = script.find("MAP", at + mapId.size()))
      script.replace(at, 3, mapId);
   return script;
}
} // namespace

// Runs the row's script, then its native step, and only then asks the script side which objects
// are left. Reading the results through isObject by name avoids holding any pointer to something
// the callback may have freed.
TEST_P(SceneCallbackDeletionTable, NothingTouchesWhatTheCallbackDeleted)
{
   const Case& c = GetParam();
   // Has to come before the row's script, which raises $cbDelete for the draw that follows.
   if (std::string(c.what).find("tile script") != std::string::npos)
      runScript(withMap(kScriptedTileAndWindow, mapId));
   runScript(withMap(c.script, mapId));
   // Where the callback fires inside the script, this shows that execution went on after the
   // deletion. In rows with a step it shows that the set-up was completed.
   EXPECT_EQ(runScript("return $reached;"), "1") << "the script stopped before its last line";
   // An empty std::function tests false; calling one would throw.
   if (c.step)
      c.step(*this);
   // Only after the step, since the tile script handlers test the flag while the window is drawn.
   runScript("$cbDelete = 0;");
   for (const std::string& name : words(c.gone))
      EXPECT_EQ(runScript("return isObject(" + name + ");"), "0") << name;
   for (const std::string& name : words(c.alive))
      EXPECT_EQ(runScript("return isObject(" + name + ");"), "1") << name;
   // Compared as text, because script values come back as strings.
   if (c.result)
      EXPECT_EQ(runScript("return $result;"), c.result);
}

// Test names may hold only letters, digits and underscores, so every other character becomes an
// underscore: "a path's onAdd in createPath" turns into "a_path_s_onAdd_in_createPath". Labels
// must still differ after that, since GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Scene, SceneCallbackDeletionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                            std::string name;
                            // The cast is needed because isalnum is undefined for negative values,
                            // which a plain char can hold.
                            for (const char* p = info.param.what; *p; ++p)
                               name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                            return name;
                         });
