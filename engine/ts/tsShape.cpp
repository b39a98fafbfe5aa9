/*
 * Looks up, checks, links and tears down the tables of a loaded shape. validate tests the stored
 * indices, and init then follows them unchecked to build sibling chains, fade values, polygon
 * counts and merge spans, so validate has to pass first. init ends in initMaterialList, which
 * finds where translucent objects begin; readIflMaterials appends materials to the shared list and
 * runs that step again. init clears what it derives before rebuilding it, which lets
 * importSequences call it after adding animation. destroy releases the meshes before the memory
 * block that holds them.
 */
#include "ts/tsShape.h"

#include "console/console.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

TSShape::TSShape() = default;

TSShape::~TSShape()
{
   destroy();
}

void TSShape::destroy()
{
   delete materialList;
   materialList = nullptr;
   // Meshes live in the block: only their destructors run. Decal meshes go with the block too.
   for (TSMesh*& mesh : meshes)
      if (mesh && mesh->getMeshType() == TSMesh::DecalMeshType)
         mesh = nullptr;
   // Runs after the loop above has cleared the decal entries, so those are skipped here. The block
   // must still exist at this point, which is why it is released at the end of the method.
   for (TSMesh* mesh : meshes)
      if (mesh)
         mesh->~TSMesh();
   // With the count at zero, a second destroy, such as the one from the destructor, finds no
   // meshes to destroy again.
   meshes.count = 0;
   for (TSLastDetail* detail : billboardDetails)
      delete detail;
   billboardDetails.clear();
   destroyVertexBuffer();
   memoryBlock.reset();
}

// Ignores case and returns the first match, or -1 for a null or unknown name. Null entries in the
// table are passed over.
S32 TSShape::findName(const char* name) const
{
   if (!name)
      return -1;
   for (size_t i = 0; i < names.size(); i++)
      if (names[i] && Str::compareNoCase(names[i], name) == 0)
         return S32(i);
   return -1;
}

// Takes an index from findName, not a name. A -1 from a failed findName finds nothing in a
// validated shape, whose name indices are not negative. With duplicate names the lowest node wins.
S32 TSShape::findNode(S32 nameIndex) const
{
   for (S32 i = 0; i < nodes.count; i++)
      if (nodes[i].nameIndex == nameIndex)
         return i;
   return -1;
}

S32 TSShape::findObject(S32 nameIndex) const
{
   for (S32 i = 0; i < objects.count; i++)
      if (objects[i].nameIndex == nameIndex)
         return i;
   return -1;
}

S32 TSShape::findDetail(S32 nameIndex) const
{
   for (S32 i = 0; i < details.count; i++)
      if (details[i].nameIndex == nameIndex)
         return i;
   return -1;
}

S32 TSShape::findSequence(S32 nameIndex) const
{
   for (size_t i = 0; i < sequences.size(); i++)
      if (sequences[i].nameIndex == nameIndex)
         return S32(i);
   return -1;
}

// With startMeshIndex 10 and numMeshes 3, detail 1 gives meshes[11] and detail 3 gives null. A
// slot inside the range can be null as well, so callers test the result in either case.
TSMesh* TSShape::getMesh(const Object& object, S32 objectDetail) const
{
   if (objectDetail < 0 || objectDetail >= object.numMeshes)
      return nullptr;
   return meshes[object.startMeshIndex + objectDetail];
}

// Answers false for a primitive without a material and while there is no material list. Materials
// flagged as auxiliary maps do not count, even if they are also flagged translucent.
bool TSShape::isTranslucentMaterial(U32 materialWord) const
{
   if ((materialWord & TSMesh::Primitive::NoMaterial) || !materialList)
      return false;
   const U32 flags = materialList->getFlags(materialWord & TSMesh::Primitive::MaterialMask);
   return (flags & TSMaterialList::Translucent) && !(flags & TSMaterialList::AuxiliaryMap);
}

void TSShape::init()
{
   // Hierarchy: children and objects in file order.
   for (Node& node : nodes)
      node.firstObject = node.firstChild = node.nextSibling = -1;
   // Holds the last child linked so far for each parent, so a new child is appended without
   // walking the chain. If nodes 1, 2 and 4 have parent 0, then firstChild of 0 is 1 and the
   // siblings run 1, 2, 4.
   std::vector<S32> lastChild(size_t(nodes.count), -1);
   for (S32 i = 0; i < nodes.count; i++)
   {
      const S32 parent = nodes[i].parentIndex;
      // Root nodes are not chained to each other; their nextSibling stays -1.
      if (parent < 0)
         continue;
      if (lastChild[size_t(parent)] < 0)
         nodes[parent].firstChild = i;
      else
         nodes[lastChild[size_t(parent)]].nextSibling = i;
      lastChild[size_t(parent)] = i;
   }
   for (Object& object : objects)
      object.nextSibling = object.firstDecal = -1;
   std::vector<S32> lastObject(size_t(nodes.count), -1);
   for (S32 i = 0; i < objects.count; i++)
   {
      const S32 node = objects[i].nodeIndex;
      if (node < 0)
         continue;
      if (lastObject[size_t(node)] < 0)
         nodes[node].firstObject = i;
      else
         objects[lastObject[size_t(node)]].nextSibling = i;
      lastObject[size_t(node)] = i;
   }
   for (Decal& decal : decals)
      decal.nextSibling = -1;
   std::vector<S32> lastDecal(size_t(objects.count), -1);
   for (S32 i = 0; i < decals.count; i++)
   {
      const S32 object = decals[i].objectIndex;
      // There is no test for a negative index as there is for nodes, because validate refuses a
      // decal without an object.
      if (lastDecal[size_t(object)] < 0)
         objects[object].firstDecal = i;
      else
         decals[lastDecal[size_t(object)]].nextSibling = i;
      lastDecal[size_t(object)] = i;
   }

   // The kind of scale the sequences animate: the largest of their scale values.
   flags &= ~U32(AnyScale);
   for (const Sequence& sequence : sequences)
   {
      const U32 kind = sequence.flags & Sequence::AnyScale;
      // Kinds are compared as raw flag values and the larger replaces the smaller instead of being
      // added to it, so the bits come from a single sequence.
      if (kind > (flags & AnyScale))
         flags = (flags & ~U32(AnyScale)) | kind;
   }

   // Cross-fade parameters.
   for (S32 k = 0; k < details.count; k++)
   {
      // For sizes 200 (mesh), 50 (subShapeNum -1) and -1, the in/out pairs are 0.15/0.1, 0/-1 and
      // 0/0. A mesh detail followed by another mesh detail of non-negative size gets -1/-1.
      if (details[k].size < 0.0f)
         alphaIn[k] = alphaOut[k] = 0.0f;
      else if (k + 1 == details.count || details[k + 1].size < 0.0f)
      {
         alphaIn[k] = 0.0f;
         alphaOut[k] = -1.0f;
      }
      else if (details[k + 1].subShapeNum < 0)
      {
         alphaIn[k] = 0.15f;
         alphaOut[k] = 0.1f;
      }
      else
         alphaIn[k] = alphaOut[k] = -1.0f;
   }

   // Polygon counts of the mesh details.
   for (Detail& detail : details)
   {
      // A negative subShapeNum has no object range to index, so the stored polyCount is left as it
      // is.
      if (detail.subShapeNum < 0)
         continue;
      S32 polys = 0;
      const S32 first = subShapeFirstObject[detail.subShapeNum];
      const S32 end = first + subShapeNumObjects[detail.subShapeNum];
      for (S32 i = first; i < end; i++)
         if (const TSMesh* mesh = getMesh(objects[i], detail.objectDetailNum))
            polys += mesh->getNumPolys();
      detail.polyCount = polys;
   }

   // Merge buffers: every mesh of an object shares its object's span.
   S32 mergeTotal = 0;
   for (const Object& object : objects)
   {
      S32 largest = 0;
      for (S32 d = 0; d < object.numMeshes; d++)
         if (TSMesh* mesh = meshes[object.startMeshIndex + d])
         {
            // If one object's meshes have 12 and 30 merge indices, both start at 0 and the next
            // object starts at 30. If that one needs 8, the total is 38.
            mesh->mergeBufferStart = mergeTotal;
            largest = std::max(largest, mesh->mergeIndices.count);
         }
      mergeTotal += largest;
   }
   mergeBufferSize = mergeTotal;

   initMaterialList();
}

// Also run after the material list changes, so the flag is cleared first and set again only if a
// translucent primitive is found.
void TSShape::initMaterialList()
{
   flags &= ~U32(HasTranslucency);
   for (S32 s = 0; s < subShapeFirstObject.count; s++)
   {
      const S32 first = subShapeFirstObject[s];
      const S32 end = first + subShapeNumObjects[s];
      // The end of the range means none was found: for objects 4 to 6 the value is 7, or 5 if
      // object 5 is the first with a translucent primitive.
      subShapeFirstTranslucentObject[s] = end;
      bool found = false;
      for (S32 i = first; i < end && !found; i++)
         for (S32 d = 0; d < objects[i].numMeshes && !found; d++)
            if (const TSMesh* mesh = meshes[objects[i].startMeshIndex + d])
               for (const TSMesh::Primitive& primitive : mesh->primitives)
                  if (isTranslucentMaterial(primitive.matIndex))
                  {
                     subShapeFirstTranslucentObject[s] = i;
                     flags |= HasTranslucency;
                     found = true;
                     break;
                  }
   }
}

bool TSShape::validate() const
{
   const S32 numNames = S32(names.size());
   // Without a material list the count is 0, so a primitive that names a material is refused, as
   // is an IFL entry.
   const S32 numMaterials = materialList ? S32(materialList->size()) : 0;
   auto inRange = [](S64 index, S64 count) { return index >= 0 && index < count; };
   // Sums are made in 64 bits, so a large first plus count cannot wrap round and pass. An empty
   // span may sit right at the end: first 10, count 0, total 10 fits.
   auto spanFits = [](S64 first, S64 count, S64 total) { return first >= 0 && count >= 0 && first + count <= total; };

   for (S32 i = 0; i < nodes.count; i++)
      if (!inRange(nodes[i].nameIndex, numNames) || nodes[i].parentIndex < -1 || nodes[i].parentIndex == i ||
          nodes[i].parentIndex >= nodes.count)
         return false;
   for (const Object& object : objects)
      if (!inRange(object.nameIndex, numNames) || object.nodeIndex < -1 || object.nodeIndex >= nodes.count ||
          !spanFits(object.startMeshIndex, object.numMeshes, meshes.count))
         return false;
   for (const Decal& decal : decals)
      if (!inRange(decal.nameIndex, numNames) || !inRange(decal.objectIndex, objects.count) ||
          !spanFits(decal.startMeshIndex, decal.numMeshes, meshes.count))
         return false;
   for (const IflMaterial& ifl : iflMaterials)
      if (!inRange(ifl.nameIndex, numNames) || !inRange(ifl.materialSlot, numMaterials))
         return false;
   for (S32 s = 0; s < subShapeFirstNode.count; s++)
      if (!spanFits(subShapeFirstNode[s], subShapeNumNodes[s], nodes.count) ||
          !spanFits(subShapeFirstObject[s], subShapeNumObjects[s], objects.count) ||
          !spanFits(subShapeFirstDecal[s], subShapeNumDecals[s], decals.count))
         return false;
   for (const Detail& detail : details)
      if (!inRange(detail.nameIndex, numNames) || detail.subShapeNum >= subShapeFirstNode.count)
         return false;
   // There must be at least as many states as objects and decals, whatever the sequences use.
   if (objectStates.count < objects.count || decalStates.count < decals.count)
      return false;

   for (const TSMesh* mesh : meshes)
   {
      if (!mesh)
         continue;
      for (const TSMesh::Primitive& primitive : mesh->primitives)
         if (!(primitive.matIndex & TSMesh::Primitive::NoMaterial) &&
             !inRange(primitive.matIndex & TSMesh::Primitive::MaterialMask, numMaterials))
            return false;
      if (mesh->getMeshType() == TSMesh::SkinMeshType)
         for (S32 node : static_cast<const TSSkinMesh*>(mesh)->nodeIndex)
            if (!inRange(node, nodes.count))
               return false;
   }

   for (const Sequence& sequence : sequences)
   {
      // The finite test is needed beside the sign test, because NaN < 0 is false and would slip
      // through.
      if (!inRange(sequence.nameIndex, numNames) || sequence.numKeyframes < 0 || !std::isfinite(sequence.duration) ||
          sequence.duration < 0.0f || !std::isfinite(sequence.toolBegin))
         return false;
      // A sequence without key frames is still checked as if it had one, so each member needs at
      // least one state.
      const S64 keys = std::max(sequence.numKeyframes, 1);
      // With base 40, 3 members and 10 keys the block covers states 40 to 69, so total must be at
      // least 70. With no members the base is not looked at.
      auto blockFits = [&](S32 base, U32 members, size_t total) {
         return members == 0 || spanFits(base, S64(members) * keys, S64(total));
      };
      if (sequence.rotationMatters.end() > U32(nodes.count) || sequence.translationMatters.end() > U32(nodes.count) ||
          sequence.scaleMatters.end() > U32(nodes.count))
         return false;
      if (!blockFits(sequence.baseRotation, sequence.rotationMatters.count(), nodeRotations.size()) ||
          !blockFits(sequence.baseTranslation, sequence.translationMatters.count(), nodeTranslations.size()))
         return false;
      const U32 scaled = sequence.scaleMatters.count();
      // baseScale indexes a different table for each kind of scale, and the arbitrary kind needs
      // its block in both the rotations and the factors.
      if (sequence.animatesArbitraryScale())
      {
         if (!blockFits(sequence.baseScale, scaled, nodeArbitraryScaleRots.size()) ||
             !blockFits(sequence.baseScale, scaled, nodeArbitraryScaleFactors.size()))
            return false;
      }
      else if (sequence.animatesAlignedScale())
      {
         if (!blockFits(sequence.baseScale, scaled, nodeAlignedScales.size()))
            return false;
      }
      else if (sequence.animatesUniformScale() && !blockFits(sequence.baseScale, scaled, nodeUniformScales.size()))
         return false;
      // Visibility, frame and material frame share one block of object states, so its size comes
      // from the union of the sets: {1, 2} and {2, 3} make three members, not four.
      TSIntegerSet objectSet = sequence.visMatters;
      objectSet.overlap(sequence.frameMatters);
      objectSet.overlap(sequence.matFrameMatters);
      if (objectSet.end() > U32(objects.count) || sequence.decalMatters.end() > U32(decals.count) ||
          sequence.iflMatters.end() > U32(iflMaterials.count))
         return false;
      if (!blockFits(sequence.baseObjectState, objectSet.count(), size_t(objectStates.count)) ||
          !blockFits(sequence.baseDecalState, sequence.decalMatters.count(), size_t(decalStates.count)))
         return false;
      // A negative count fails here. importSequences relies on this when it stores -1 for ground
      // frames that lie outside the node states.
      if (!spanFits(sequence.firstGroundFrame, sequence.numGroundFrames, S64(groundTranslations.size())) ||
          !spanFits(sequence.firstGroundFrame, sequence.numGroundFrames, S64(groundRotations.size())) ||
          !spanFits(sequence.firstTrigger, sequence.numTriggers, S64(triggers.size())))
         return false;
   }

   if (materialList)
      for (S32 i = 0; i < numMaterials; i++)
      {
         const S32 maps[3] = {materialList->getReflectanceMapIndex(U32(i)), materialList->getBumpMapIndex(U32(i)),
                              materialList->getDetailMapIndex(U32(i))};
         // -1 is accepted as no map; other values must name a material in the list.
         for (S32 map : maps)
            if (map < -1 || map >= numMaterials)
               return false;
      }
   return true;
}

void TSShape::readIflMaterials(const char* path)
{
   // Runs once per shape, since a second pass would append the same frames to the material list
   // again.
   if (flags & IflInit)
      return;
   flags |= IflInit;
   if (!materialList)
      return;
   for (IflMaterial& ifl : iflMaterials)
   {
      // Frames are appended, so those of one entry are consecutive, starting at the present end of
      // the list. The off times start in the same way in their own table.
      ifl.firstFrame = S32(materialList->size());
      ifl.firstFrameOffTimeIndex = S32(iflFrameOffTimes.size());
      ifl.numFrames = 0;

      std::string fileName = std::string(path ? path : "") + "/" + getName(ifl.nameIndex);
      std::replace(fileName.begin(), fileName.end(), '\\', '/');
      Stream* stream = ResourceManager::openStream(fileName.c_str());
      if (!stream || stream->getStatus() != Stream::Ok)
      {
         if (stream)
            ResourceManager::closeStream(stream);
         // Without its list the slot keeps showing its own texture.
         ifl.firstFrame = ifl.materialSlot;
         continue;
      }
      S64 totalTime = 0;
      char line[513];
      // The status is tested before each read and not after it, so the line that reaches the end
      // of the stream is still handled.
      while (stream->getStatus() == Stream::Ok)
      {
         stream->readLine(line, sizeof(line));
         // A line longer than the buffer is cut there: the rest of it is skipped, not read as a
         // line of its own.
         if (std::strlen(line) == sizeof(line) - 1)
         {
            char rest[513];
            do
               stream->readLine(rest, sizeof(rest));
            while (std::strlen(rest) == sizeof(rest) - 1 && stream->getStatus() == Stream::Ok);
         }
         for (char* c = line; *c; ++c)
            if (*c == '\t')
               *c = ' ';
         char* name = line;
         while (*name == ' ')
            ++name;
         char* end = name;
         while (*end && *end != ' ')
            ++end;
         // Worked out before the terminator overwrites the space. For "metal01.png 5" the name
         // becomes "metal01", cut at its first dot, and rest points at "5"; without a space, rest
         // is the empty end of the line.
         char* rest = *end ? end + 1 : end;
         *end = 0;
         if (char* dot = std::strchr(name, '.'))
            *dot = 0;
         if (!*name)
            continue;
         while (*rest == ' ')
            ++rest;
         S32 duration = Str::toInt(rest);
         // A missing, zero or negative duration counts as 1, so the off times keep rising.
         if (duration <= 0)
            duration = 1;
         materialList->push(name, TSMaterialList::IflFrame);
         totalTime += duration;
         // Stores the running end time in seconds at 30 units per second: durations 3 and 6 give
         // 0.1 and 0.3. The sum is kept as an integer, so rounding errors do not build up.
         iflFrameOffTimes.push_back(F32(totalTime) / 30.0f);
         ifl.numFrames++;
      }
      ResourceManager::closeStream(stream);
   }
   // The material list may have grown, so the translucency data is worked out again.
   initMaterialList();
}

void TSShape::destroyVertexBuffer()
{
   // -1 means no buffer, and the free call is made only where the extension is present.
   if (vertexBuffer != -1 && OpenGL::gExtensionState.vertexBuffer)
      glFreeVertexBufferEXT(vertexBuffer);
   vertexBuffer = -1;
   // Resets the key of each object, so none still refers to contents of the buffer just given up.
   std::fill(objectVBKey.begin(), objectVBKey.end(), -1);
   if (textureCallbackKey != -1)
   {
      // Ends the texture manager's calls for this shape, which must not go on once the shape is
      // destroyed. Setting the key to -1 keeps a second call from unregistering twice.
      TextureManager::unregisterEventCallback(U32(textureCallbackKey));
      textureCallbackKey = -1;
   }
}
