/*
 * Looks up registered graphs by interned name and keeps the selected graph and its name in step,
 * warning under the owner's class name when a lookup or a selection is missing.
 */
#include "scene/particles/particleGraphs.h"

#include "console/console.h"

z2dGraphField* z2dParticleGraphs::find(const char* name) const
{
   // Interning first makes the comparison below a plain equality test. If a name was registered
   // twice, the earlier graph is found.
   const InternedString interned = StringTable->insert(name ? name : "");
   for (const z2dGraphSelection& entry : mList)
      if (entry.name == interned)
         return entry.graph;
   return nullptr;
}

void z2dParticleGraphs::select(const char* name)
{
   z2dGraphField* graph = find(name);
   if (!graph)
   {
      // A failed selection drops the old one, so later edits cannot land on the previously
      // selected graph.
      clearSelection();
      Con::warn("%s::selectGraph() - Invalid Graph Selected! (%s)", mClassName, name ? name : "");
      return;
   }
   mSelected = graph;
   mSelectedName = StringTable->insert(name);
}

void z2dParticleGraphs::clearSelection()
{
   mSelected = nullptr;
   mSelectedName = "";
}

z2dGraphField* z2dParticleGraphs::selectedFor(const char* method) const
{
   if (!mSelected)
      Con::warn("%s::%s() - No Graph Selected!", mClassName, method);
   return mSelected;
}
