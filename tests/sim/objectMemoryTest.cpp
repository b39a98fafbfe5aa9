// What script objects cost in the engine's heap. A scene keeps tens of thousands of objects, each
// usually with a few fields and filed in a global array, so the bytes of one such object (its
// blocks with their headers, its fields, its array element and that element's name) are held to
// a bound: a layout or allocation change that makes every object dearer shows here.

#include "core/stringTable.h"
#include "platform/memoryManager.h"
#include "platform/threadHeapCache.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <set>
#include <string>
#include <thread>
#include <vector>

// The sanitizer builds hand allocations to their runtime, where the manager sees none of them.
#if !defined(ZEMORA_SYSTEM_ALLOCATOR) && !defined(ZEMORA_SANITIZER_OWNS_OPERATOR_NEW)
namespace
{
   /// Bytes of the engine's heap in blocks not free (payloads and headers), once the calling
   /// thread's cache has gone back to the manager, and of the C library's heap in use: variables
   /// keep their text buffers there, so a text each element holds counts too.
   U64 heapBytesInUse()
   {
      ThreadHeapCache::flushCurrentThread();
      const MemoryManager::Stats s = MemoryManager::global().stats();
      U64 bytes = s.pageBytes - s.freeBytes - U64(s.freeBlocks) * MemoryManager::BlockHeaderSize;
#if defined(__GLIBC__)
      bytes += mallinfo2().uordblks;
#endif
      return bytes;
   }

   /// Heap bytes per run of `body` (script text using %i) for `count` values of %i from
   /// firstIndex on. Each call uses indexes of its own, so every run makes a new element. Many
   /// runs, so that a table doubling on the way counts as the few bytes per run it
   /// is.
   double bytesPerRun(const std::string& function, const std::string& body, S32 firstIndex, S32 count)
   {
      runScript("function " + function + "(%from, %to) { for (%i = %from; %i < %to; %i++) { " + body + " } }");
      // A first round settles what the first call of anything allocates once.
      runScript(function + "(" + std::to_string(firstIndex) + ", " + std::to_string(firstIndex + 64) + ");");
      const U64 before = heapBytesInUse();
      runScript(function + "(" + std::to_string(firstIndex + 64) + ", " + std::to_string(firstIndex + 64 + count) +
                ");");
      return double(heapBytesInUse() - before) / count;
   }
}

TEST(ObjectMemory, ScriptObjectsCostWhatTheyHold)
{
   startSimForTests();
   struct Case
   {
      const char* what;
      const char* body;
      double mostBytes;
   };
   // Where the bytes go. The object is 48 bytes, carved from a slab without a block header of
   // its own, plus its place in the root group's list and in the id table; dynamic fields, and
   // behind them a name, its dictionary links, script class names, an internal name and a longer
   // namespace chain, live in a side record made only for the objects that have them (64 bytes
   // with its header, the field dictionary's own block before). An array element is a 48-byte
   // variable record that keeps its index itself (its name is never interned) plus its place in
   // the element buckets, 4 to 8 bytes (from the C heap, as are variables' text buffers); the
   // object's id it holds is a short text kept in the record itself. Three fields add the field
   // dictionary's flat entries.
   // The bounds leave room for what the tables that grow by doubling (the string table's
   // buckets, the root group's list) add per object, and no more: a granule more per object
   // shows.
   const Case cases[] = {
      {"objectAlone", "new ScriptObject();", 84},
      {"arrayElement", "$ObjectMemory::kept[%i] = %i;", 60},
      {"emptyObjectInArray", "$ObjectMemory::kept[%i] = new ScriptObject();", 138},
      {"objectWithThreeFieldsInArray",
       "%o = new ScriptObject(); %o.x = %i; %o.y = %i * 2; %o.label = \"item\" @ %i; $ObjectMemory::kept[%i] = %o;",
       318},
   };
   S32 firstIndex = 0;
   S32 function = 0;
   // Ids go up one by one: whatever the cases made and kept lies above this one.
   const std::string firstId = runScript("%o = new ScriptObject(); %o.delete(); return %o;");
   for (const Case& c : cases)
   {
      const double bytes =
         bytesPerRun("objectMemoryFill" + std::to_string(function++), c.body, firstIndex, 20000);
      testing::Test::RecordProperty(c.what, std::to_string(bytes));
      EXPECT_LE(bytes, c.mostBytes) << c.what;
      firstIndex += 30000;
   }
   runScript("for (%id = " + firstId + "; %id < " + firstId + " + 100000; %id++) if (isObject(%id)) %id.delete();"
             "deleteVariables(\"$ObjectMemory::*\");");
}

// A control that shows a changing value (a score, a timer) is given a new text every frame, and a
// game keeps per-tile state in a cell's custom data, changed every tick: the object keeps one
// text, not every text it was ever given. A million distinct values, each kept, were 53-64 MB;
// here the heap and the string table stay where they were, and the last text reads back whole.
TEST(ObjectMemory, ACaptionReplacedAMillionTimesKeepsOnlyTheLastText)
{
   startSimForTests();
   struct Case
   {
      const char* control;    ///< makes ObjectMemoryCaption
      const char* assignment; ///< sets the caption to the text in %t
      const char* readBack = nullptr; ///< answers the text held (null: the row does not ask)
   };
   const Case cases[] = {
      {"new GuiTextCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.text = %t;"},
      {"new GuiMLTextCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.text = %t;"},
      {"new GuiButtonCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.text = %t;"},
      {"new GuiButtonCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.setText(%t);"},
      {"new GuiFormCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.caption = %t;"},
      {"new GuiFormCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.setCaption(%t);"},
      {"new guiZ2DObjectCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.setCaption(%t);"},
      {"new GuiControl(ObjectMemoryCaption);", "ObjectMemoryCaption.tooltip = %t;", "ObjectMemoryCaption.tooltip"},
      {"new GuiButtonCtrl(ObjectMemoryCaption);", "ObjectMemoryCaption.command = %t;", "ObjectMemoryCaption.command"},
      {"new GuiPaneControl(ObjectMemoryCaption);", "ObjectMemoryCaption.caption = %t;", "ObjectMemoryCaption.caption"},
      {"%graph = new z2dSceneGraph(ObjectMemoryScene);"
       "%layer = %graph.getGlobalTileMap().createTileLayer(\"1 1 1 1\"); %layer.setName(ObjectMemoryCaption);"
       "%layer.setActiveTile(0, 0, z2dActiveTile);",
       "ObjectMemoryCaption.setTileCustomData(0, 0, %t);", "ObjectMemoryCaption.getTileCustomData(0, 0)"},
   };
   constexpr S32 kValues = 1000000;
   S32 function = 0;
   for (const Case& c : cases)
   {
      const std::string what = std::string(c.control) + " " + c.assignment;
      runScript(c.control);
      ASSERT_NE(scriptObject("ObjectMemoryCaption"), nullptr) << what;
      const U32 interned = StringTable->getItemCount();
      // Values of their own for each row: texts an earlier row interned would cost nothing.
      const std::string row = std::to_string(function++);
      const double bytes = bytesPerRun("objectMemoryCaption" + row,
                                       "%t = \"points of row " + row + ": \" @ %i; " + c.assignment, 0, kValues);
      EXPECT_LE(StringTable->getItemCount(), interned + 32) << what;
      // Less than a megabyte over the whole million.
      EXPECT_LT(bytes * kValues, 1024.0 * 1024.0) << what;
      if (c.readBack)
      {
         runScript(std::string("%t = \"the last of them, kept whole\"; ") + c.assignment);
         EXPECT_EQ(runScript(std::string("return ") + c.readBack + ";"), "the last of them, kept whole") << what;
      }
      runScript("ObjectMemoryCaption.delete(); if (isObject(ObjectMemoryScene)) ObjectMemoryScene.delete();");
   }
}

// Objects are made on the main thread but may end on another. A thread that only deleted objects
// must still hand their places on when it ends, or they are lost with it: the next thread that
// needs a place takes them before it cuts a slab of its own.
TEST(ObjectMemory, PlacesFreedOnAThreadThatMadeNoObjectsAreReusedAfterItEnds)
{
   startSimForTests();
   std::vector<SimObject*> objects;
   for (int i = 0; i < 8; i++)
      objects.push_back(new SimObject());
   const std::set<void*> places(objects.begin(), objects.end());
   std::thread([&objects] {
      for (SimObject* object : objects)
         delete object;
   }).join();
   void* reused = nullptr;
   std::thread([&reused] {
      SimObject* object = new SimObject();
      reused = object;
      delete object;
   }).join();
   EXPECT_TRUE(places.count(reused)) << "the places freed on the ended thread were lost";
}
#endif
