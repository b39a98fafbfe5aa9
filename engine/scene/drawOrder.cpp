// The draw-order commands: moving an object to the front or back of its layer, or one step, by
// exchanging the serials that order a layer under Normal sorting; and the same across layers.
// The graph's set order follows along, since it is the order members are written to files.
#include "scene/sceneGraph.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <algorithm>
#include <vector>

// Works on the members of the object's own layer, sorted by serial with the backmost first.
// Existing serials only change hands and no new one is made, so other layers keep their order. A
// false answer for a valid object means it could go no further that way, which setSceneDrawOrder
// takes as its cue to change layers.
bool z2dSceneGraph::setLayerDrawOrder(z2dSceneObject* object, S32 command)
{
   if (!object || object->getSceneGraph() != this)
   {
      Con::warn("z2dSceneGraph::setLayerDrawOrder - Selected object is not in specified scene! '%s'.",
                object ? object->getIdString() : "");
      return false;
   }
   if (mObjectCount == 1)
      return false;

   std::vector<z2dSceneObject*> layer;
   for (z2dSceneObject* other = firstObject(); other; other = nextObject(other))
      if (other->mLayer == object->mLayer)
         layer.push_back(other);
   std::sort(layer.begin(), layer.end(),
             [](const z2dSceneObject* a, const z2dSceneObject* b) { return a->mDrawOrder < b->mDrawOrder; });
   const size_t n = layer.size();
   // An object absent from the list would give index n, which wraps to 0; the max keeps the modulo
   // defined for an empty list.
   const size_t i = size_t(std::find(layer.begin(), layer.end(), object) - layer.begin()) % std::max<size_t>(n, 1);

   switch (command)
   {
   case DrawOrderFront:
   {
      if (i + 1 >= n)
         return false;
      const S32 front = layer[n - 1]->mDrawOrder;
      // Runs downwards so that each member takes its neighbour's serial before that one is
      // overwritten. With serials 3, 5, 8, 9 and the object holding 5, the two members above it
      // get 5 and 8, and the object gets 9.
      for (size_t k = n - 1; k > i; --k)
         layer[k]->mDrawOrder = layer[k - 1]->mDrawOrder;
      object->mDrawOrder = front;
      reorderObject(object);
      return true;
   }
   case DrawOrderBack:
   {
      if (i == 0)
         return false;
      const S32 back = layer[0]->mDrawOrder;
      // The mirror case runs upwards: with serials 3, 5, 8 and the object holding 8, the others
      // become 5 and 8 and the object gets 3.
      for (size_t k = 0; k < i; ++k)
         layer[k]->mDrawOrder = layer[k + 1]->mDrawOrder;
      object->mDrawOrder = back;
      if (SimObject* first = this->first())
         reorderObject(object, first);
      return true;
   }
   case DrawOrderForward:
      if (i + 1 >= n)
         return false;
      std::swap(object->mDrawOrder, layer[i + 1]->mDrawOrder);
      // Landing just past layer[i + 1] in the set means going before layer[i + 2], or to the end
      // when there is no such member.
      if (i + 2 < n)
         reorderObject(object, layer[i + 2]);
      else
         reorderObject(object);
      return true;
   case DrawOrderBackward:
      if (i == 0)
         return false;
      std::swap(object->mDrawOrder, layer[i - 1]->mDrawOrder);
      reorderObject(object, layer[i - 1]);
      return true;
   default:
      return true;
   }
}

bool z2dSceneGraph::setSceneDrawOrder(z2dSceneObject* object, S32 command)
{
   if (!object || object->getSceneGraph() != this)
   {
      Con::warn("z2dSceneGraph::setSceneDrawOrder - Selected object is not in specified scene! '%s'.",
                object ? object->getIdString() : "");
      return false;
   }
   const S32 frontLayer = 0;
   const S32 backLayer = z2dSceneObject::MaxLayers - 1;
   switch (command)
   {
   case DrawOrderFront:
   case DrawOrderBack:
   {
      const S32 target = command == DrawOrderFront ? frontLayer : backLayer;
      bool moved = false;
      if (object->getLayer() != target)
      {
         object->setLayer(target);
         moved = true;
      }
      // Comes after the layer change so that it sorts among the new layer's members. It answers
      // false if the object is already at that edge, so a layer change is remembered separately in
      // moved.
      const bool reordered = setLayerDrawOrder(object, command);
      return moved || reordered;
   }
   case DrawOrderForward:
   case DrawOrderBackward:
   {
      const bool forward = command == DrawOrderForward;
      bool moved = false;
      // At most one step per layer: the loop ends at the last layer whatever the commands answer.
      for (;;)
      {
         // A step inside the layer ends the command. Only an object already at the layer's edge
         // goes on to the next layer, and an empty layer is passed through the same way.
         if (setLayerDrawOrder(object, command))
            return true;
         const S32 layer = object->getLayer();
         if (layer == (forward ? frontLayer : backLayer))
            return moved;
         object->setLayer(forward ? layer - 1 : layer + 1);
         moved = true;
         // Enters at the near edge, so the next round steps past just one member. Going forward
         // into a layer holding A behind B, the object is put behind A and then ends between A and
         // B. The answer is ignored because false only means it is at that edge already.
         setLayerDrawOrder(object, forward ? DrawOrderBack : DrawOrderFront);
      }
   }
   default:
      return false;
   }
}

// ---- script interface ----------------------------------------------------------------------------

namespace
{
   // The index of a name is passed on as the command, so this order has to match the values of the
   // DrawOrder constants.
   const char* const gDrawOrderNames[] = {"FRONT", "BACK", "FORWARD", "BACKWARD"};

   /// The command's value ignoring case, -1 when it names none.
   S32 drawOrderCommand(const char* name)
   {
      for (S32 i = 0; i < 4; ++i)
         if (Str::compareNoCase(gDrawOrderNames[i], name) == 0)
            return i;
      return -1;
   }

   bool runDrawOrderMethod(z2dSceneGraph* graph, const char* method, const char** argv,
                           bool (z2dSceneGraph::*run)(z2dSceneObject*, S32))
   {
      // The cast gives null for a null pointer as well as for another kind of object, so one test
      // covers both.
      z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
      if (!sceneObject)
      {
         Con::warn("z2dSceneGraph::%s - Couldn't find/Invalid object '%s'.", method, argv[2]);
         return false;
      }
      const S32 command = drawOrderCommand(argv[3]);
      if (command < 0)
      {
         Con::warn("z2dSceneGraph::%s - Invalid Draw-Order Command! '%s'.", method, argv[3]);
         return false;
      }
      return (graph->*run)(sceneObject, command);
   }
}

CONSOLE_METHOD(z2dSceneGraph, setLayerDrawOrder, bool, 4, 4,
               "(object, FRONT|BACK|FORWARD|BACKWARD) - Moves the object within its layer.")
{
   return runDrawOrderMethod(object, "setLayerDrawOrder", argv, &z2dSceneGraph::setLayerDrawOrder);
}

CONSOLE_METHOD(z2dSceneGraph, setSceneDrawOrder, bool, 4, 4,
               "(object, FRONT|BACK|FORWARD|BACKWARD) - Moves the object within and across layers.")
{
   return runDrawOrderMethod(object, "setSceneDrawOrder", argv, &z2dSceneGraph::setSceneDrawOrder);
}
