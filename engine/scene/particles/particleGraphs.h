/*
 * Keeps a table from names to graphs owned elsewhere, plus one current selection, and generates
 * the script methods that work on it. A class registers its graphs with add and hands the table
 * out through getGraphs(). Script then calls selectGraph once, and the generated methods that
 * follow act on that graph until another selectGraph or a clearSelection. Each of them fetches the
 * graph through selectedFor, so a missing selection gives a warning and a neutral result such as
 * -1, false or 0 instead of a null access.
 */
#pragma once
// The named graphs of a particle effect or emitter, and the one a script has selected for editing.
// Both classes expose the same graph methods to script; they differ only in the class name their
// messages carry (and the effect's historical "setDataKey" name for setDataKeyValue's message).

#include "scene/particles/graphField.h"
#include "core/stringTable.h"

#include <vector>

// Holds plain pointers to the graphs and does not own them, so every registered graph must outlive
// this object and stay at its address. A copy of this object would still point at the graphs of
// the original. In the macro below, className is pasted as a bare class name while
// setDataKeyMessage is passed on as a C string. getDataKey asks selectedFor a second time when the
// first answer is null, so without a selection it warns twice, as getDataKeyValue and as
// getDataKeyTime, and returns two zeros as text.
class z2dParticleGraphs
{
public:
   /// className prefixes every message ("z2dParticleEffect" or "z2dParticleEmitter").
   explicit z2dParticleGraphs(const char* className) : mClassName(className) {}

   /// Registers a graph under a name (names are interned; they compare without case).
   void add(const char* name, z2dGraphField& graph) { mList.push_back({StringTable->insert(name), &graph}); }
   // The entries in the order they were registered, as a reference to the live vector. A later add
   // may reallocate it, so iterators and entry references must not be held across one; the graph
   // pointers inside the entries stay good.
   const std::vector<z2dGraphSelection>& list() const { return mList; }
   /// The graph of that name, or null.
   z2dGraphField* find(const char* name) const;

   /// Selects the named graph; an unknown name clears the selection and warns.
   void select(const char* name);
   // Resets pointer and name together and gives no warning, so it may be called with nothing
   // selected. An unknown name passed to select ends in the same state.
   void clearSelection();
   // Null when nothing is selected, and silent about it. Code acting for a script method should
   // use selectedFor, which reports the missing selection under that method's name.
   z2dGraphField* selected() const { return mSelected; }
   // Set by select and reset by clearSelection along with the pointer, so it always belongs to the
   // graph that selected() returns.
   InternedString selectedName() const { return mSelectedName; }

   /// The selected graph, or null after the "No Graph Selected!" warning for this method.
   z2dGraphField* selectedFor(const char* method) const;

   // The pointer given to the constructor, the same prefix that the warnings print before "::".
   const char* className() const { return mClassName; }

private:
   // The pointer is stored and the text is not copied, so the constructor's argument must last as
   // long as this object; a string literal does.
   const char* mClassName;
   // Searched from front to back by find. add does not look for duplicates, so a second graph
   // under a name already in use is listed but cannot be reached by that name.
   std::vector<z2dGraphSelection> mList;
   // Null until a select succeeds. It points at the graph itself and not into mList, so
   // registering more graphs does not disturb the selection.
   z2dGraphField* mSelected = nullptr;
   // Must change together with mSelected; select and clearSelection are the two places that write
   // them.
   InternedString mSelectedName = "";
};

/// Registers the graph script methods (selectGraph, addDataKey, ... getValueScale) on a class whose
/// objects answer getGraphs(). setDataKeyMessage names setDataKeyValue in its warning.
#define Z2D_PARTICLE_GRAPH_METHODS(className, setDataKeyMessage)                                                           \
   CONSOLE_METHOD(className, selectGraph, void, 3, 3, "(graphName) - Selects the graph the graph methods edit.")             \
   {                                                                                                                       \
      object->getGraphs().select(argv[2]);                                                                                 \
   }                                                                                                                       \
   CONSOLE_METHOD(className, addDataKey, S32, 4, 4, "(time, value) - Adds or revalues a key; its index, or -1.")             \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("addDataKey");                                                \
      return graph ? graph->addDataKey(Str::toFloat(argv[2]), Str::toFloat(argv[3])) : -1;                                 \
   }                                                                                                                       \
   CONSOLE_METHOD(className, removeDataKey, bool, 3, 3, "(keyIndex) - Removes a key (never the first).")                    \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("removeDataKey");                                             \
      return graph && graph->removeDataKey(U32(Str::toInt(argv[2])));                                                      \
   }                                                                                                                       \
   CONSOLE_METHOD(className, clearDataKeys, bool, 2, 2, "() - Leaves only the graph's default key.")                        \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("clearDataKeys");                                             \
      if (graph)                                                                                                           \
         graph->clearDataKeys();                                                                                           \
      return graph != nullptr;                                                                                             \
   }                                                                                                                       \
   CONSOLE_METHOD(className, setDataKeyValue, bool, 4, 4, "(keyIndex, value) - Revalues a key.")                            \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor(setDataKeyMessage);                                           \
      return graph && graph->setDataKeyValue(U32(Str::toInt(argv[2])), Str::toFloat(argv[3]));                             \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getDataKey, const char*, 3, 3, "(keyIndex) - \"time value\" of a key.")                       \
   {                                                                                                                       \
      const U32 index = U32(Str::toInt(argv[2]));                                                                          \
      z2dGraphField* timeGraph = object->getGraphs().selectedFor("getDataKeyValue");                                      \
      z2dGraphField* valueGraph = timeGraph ? timeGraph : object->getGraphs().selectedFor("getDataKeyTime");               \
      char* buffer = Con::allocReturnBuffer(64);                                                                           \
      std::snprintf(buffer, 64, "%f %f", valueGraph ? valueGraph->getDataKeyTime(index) : 0.0f,                            \
                    valueGraph ? valueGraph->getDataKeyValue(index) : 0.0f);                                               \
      return buffer;                                                                                                       \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getDataKeyCount, S32, 2, 2, "() - Number of keys of the graph.")                               \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getDataKeyCount");                                           \
      return graph ? S32(graph->getDataKeyCount()) : 0;                                                                    \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getMinValue, F32, 2, 2, "() - Lower value bound of the graph.")                                \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getMinValue");                                               \
      return graph ? graph->getMinValue() : 0.0f;                                                                          \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getMaxValue, F32, 2, 2, "() - Upper value bound of the graph.")                                \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getMaxValue");                                               \
      return graph ? graph->getMaxValue() : 0.0f;                                                                          \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getMinTime, F32, 2, 2, "() - Start of the graph's time range (always 0).")                     \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getMinTime");                                                \
      return graph ? graph->getMinTime() : 0.0f;                                                                           \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getMaxTime, F32, 2, 2, "() - End of the graph's time range.")                                  \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getMaxTime");                                                \
      return graph ? graph->getMaxTime() : 0.0f;                                                                           \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getGraphValue, F32, 3, 3, "(time) - The graph sampled at a time.")                             \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getGraphValue");                                             \
      return graph ? graph->getGraphValue(Str::toFloat(argv[2])) : 0.0f;                                                   \
   }                                                                                                                       \
   CONSOLE_METHOD(className, setTimeRepeat, bool, 3, 3, "(repeat) - Plays the curve repeat + 1 times over its range.")      \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("setTimeRepeat");                                             \
      return graph && graph->setTimeRepeat(Str::toFloat(argv[2]));                                                         \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getTimeRepeat, F32, 2, 2, "() - The graph's repeat count.")                                    \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getTimeRepeat");                                             \
      return graph ? graph->getTimeRepeat() : 0.0f;                                                                        \
   }                                                                                                                       \
   CONSOLE_METHOD(className, setValueScale, bool, 3, 3, "(scale) - Multiplies every sample of the graph.")                  \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("setValueScale");                                             \
      return graph && graph->setValueScale(Str::toFloat(argv[2]));                                                         \
   }                                                                                                                       \
   CONSOLE_METHOD(className, getValueScale, F32, 2, 2, "() - The graph's value scale.")                                     \
   {                                                                                                                       \
      z2dGraphField* graph = object->getGraphs().selectedFor("getValueScale");                                             \
      return graph ? graph->getValueScale() : 0.0f;                                                                        \
   }
