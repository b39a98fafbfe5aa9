// Reading ".dts" files: the header, the three buffers, the sequences and the material list, and
// the two-pass assembly of every table and mesh into the shape's memory block.

#include "console/console.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Loads a binary shape from a stream and keeps its animation sequences readable and writable.
// TSShape::read takes the version first and stores it in the static smReadVersion, which the
// sequence reader and assembleShape consult, so it must be set before either runs. The file's
// words then go into one temporary buffer, and assembleShape walks it twice: once to measure, once
// to fill a single memory block. Both walks must make the same requests in the same order. Skins
// of files before version 23 are turned into ordinary objects by convertSkins at the end of the
// fill walk, and validate and init come last.
void resetMeshSharedData();

// Shared by every load, so two shapes cannot be read at the same time. TSShape::read sets it
// before any sequence or table is parsed.
S32 TSShape::smReadVersion = -1;

namespace
{
   void badShapeFile()
   {
      Con::error("Error: bad shape file.");
   }

   // Copies nothing: the table points at memory that someone else owns. The count is in records,
   // not words, and is set even when the memory is null.
   template <typename T>
   void setTable(TSTable<T>& table, void* memory, S32 count)
   {
      table.data = static_cast<T*>(memory);
      table.count = count;
   }
}

// On success the caller receives a shape made with new. On failure the half-read shape is deleted
// here, so TSShape::read may return at any point without undoing its work.
ResourceInstance* TSShape::readShape(Stream& stream)
{
   TSShape* shape = new TSShape;
   if (!shape->read(stream))
   {
      delete shape;
      return nullptr;
   }
   return shape;
}

void registerShapeResourceLoader()
{
   ResourceManager::registerExtension(".dts", TSShape::readShape);
}

// The order of the reads is the file layout, and the version decides which fields are present.
// Reads carry on after a failure and ok remembers it, so fields may hold leftovers when this
// returns false.
bool TSShape::Sequence::read(Stream& stream, bool readNameIndex)
{
   const S32 version = smReadVersion;
   bool ok = true;
   if (readNameIndex)
      ok &= stream.read(&nameIndex);
   // Must start at zero: before version 22 the file has no flags word, and bits are or-ed in from
   // three separate bytes further down.
   flags = 0;
   if (version >= 22)
      ok &= stream.read(&flags);
   if (version > 16)
      ok &= stream.read(&numKeyframes);
   else
   {
      // Files up to version 16 store a first and an end keyframe instead of a count: 10 and 25
      // give 15 keyframes. The unsigned subtraction lets damaged values wrap, where signed
      // overflow would be undefined.
      S32 end = 0;
      ok &= stream.read(&oldFirstKeyframe) && stream.read(&end);
      numKeyframes = S32(U32(end) - U32(oldFirstKeyframe));
   }
   ok &= stream.read(&duration);
   if (version < 22)
   {
      U8 blend = 0, cyclic = 0, makePath = 0;
      ok &= stream.read(&blend) && stream.read(&cyclic) && stream.read(&makePath);
      flags |= (blend ? U32(Blend) : 0u) | (cyclic ? U32(Cyclic) : 0u) | (makePath ? U32(MakePath) : 0u);
   }
   ok &= stream.read(&priority) && stream.read(&firstGroundFrame) && stream.read(&numGroundFrames);
   if (version >= 22)
      ok &= stream.read(&baseRotation) && stream.read(&baseTranslation) && stream.read(&baseScale) &&
            stream.read(&baseObjectState) && stream.read(&baseDecalState);
   else
   {
      ok &= stream.read(&baseRotation) && stream.read(&baseObjectState) && stream.read(&baseDecalState);
      // Older files index rotations and translations through one node-state table, so one base
      // serves both. assembleShape later takes the default entries off both bases.
      baseTranslation = baseRotation;
      baseScale = 0;
   }
   firstTrigger = numTriggers = 0;
   if (version >= 9)
      ok &= stream.read(&firstTrigger) && stream.read(&numTriggers);
   toolBegin = 0.0f;
   if (version >= 8)
      ok &= stream.read(&toolBegin);
   if (!ok)
      return false;

   // Files up to version 16 hold two extra sets at different places. They are read into this
   // throwaway only to move the stream on to the next set.
   TSIntegerSet dropped;
   ok &= rotationMatters.read(stream);
   if (version >= 22)
      ok &= translationMatters.read(stream) && scaleMatters.read(stream);
   else
   {
      // One set covered both kinds of node motion before version 22, and those files have no scale
      // animation.
      translationMatters = rotationMatters;
      scaleMatters.clearAll();
   }
   if (version <= 16)
      ok &= dropped.read(stream);
   decalMatters.clearAll();
   if (version >= 11)
      ok &= decalMatters.read(stream);
   iflMatters.clearAll();
   if (version >= 6)
      ok &= iflMatters.read(stream);
   ok &= visMatters.read(stream) && frameMatters.read(stream) && matFrameMatters.read(stream);
   if (version <= 16)
      ok &= dropped.read(stream);
   // The dirty flags are not in the file, so they have to be derived once the sets are known.
   computeDirtyFlags();
   return ok;
}

// Writes the layout that read expects for version 22 and later, with no version of its own. Any
// change in order must be made in both methods, and writeNameIndex must match the readNameIndex
// used to load the data.
void TSShape::Sequence::write(Stream& stream, bool writeNameIndex) const
{
   if (writeNameIndex)
      stream.write(nameIndex);
   stream.write(flags);
   stream.write(numKeyframes);
   stream.write(duration);
   stream.write(priority);
   stream.write(firstGroundFrame);
   stream.write(numGroundFrames);
   stream.write(baseRotation);
   stream.write(baseTranslation);
   stream.write(baseScale);
   stream.write(baseObjectState);
   stream.write(baseDecalState);
   stream.write(firstTrigger);
   stream.write(numTriggers);
   stream.write(toolBegin);
   rotationMatters.write(stream);
   translationMatters.write(stream);
   scaleMatters.write(stream);
   decalMatters.write(stream);
   iflMatters.write(stream);
   visMatters.write(stream);
   frameMatters.write(stream);
   matFrameMatters.write(stream);
}

// Rebuilds the flags from nothing, so it has to run again whenever one of the sets changes.
// Rotation, translation and scale share a single flag.
void TSShape::Sequence::computeDirtyFlags()
{
   dirtyFlags = 0;
   if (rotationMatters.testAll() || translationMatters.testAll() || scaleMatters.testAll())
      dirtyFlags |= TransformDirty;
   if (visMatters.testAll())
      dirtyFlags |= VisDirty;
   if (frameMatters.testAll())
      dirtyFlags |= FrameDirty;
   if (matFrameMatters.testAll())
      dirtyFlags |= MatFrameDirty;
   if (decalMatters.testAll())
      dirtyFlags |= DecalDirty;
   if (iflMatters.testAll())
      dirtyFlags |= IflDirty;
}

// Returns false as soon as something does not fit, leaving the shape partly filled and fit only
// for deletion. init runs only after both passes and validate have succeeded.
bool TSShape::read(Stream& stream)
{
   U32 versionWord = 0;
   if (!stream.read(&versionWord))
   {
      badShapeFile();
      return false;
   }
   // The low byte is the version and the upper 16 bits are the exporter's: 0x00010018 gives
   // version 24 and exporter version 1. Bits 8 to 15 are ignored.
   const S32 version = S32(versionWord & 0xFF);
   exporterVersion = S16(versionWord >> 16);
   if (version > CurrentVersion)
   {
      Con::error("Error: attempt to load a version %i dts-shape, can currently only load version %i and before.",
                  version, S32(CurrentVersion));
      return false;
   }
   readVersion = version;
   smReadVersion = version;

   std::vector<U32> buffer;
   S32 size32 = 0, size16 = 0, size8 = 0;
   if (version < 19)
   {
      Con::print("... Shape with old version.");
      // readOldShape must leave the buffer in the same form as the newer branch: 32-bit part,
      // 16-bit part, 8-bit part, with each size counted in its own units.
      if (!readOldShape(stream, buffer, size32, size16, size8))
      {
         badShapeFile();
         return false;
      }
   }
   else
   {
      U32 words = 0, start16 = 0, start8 = 0;
      stream.read(&words);
      stream.read(&start16);
      stream.read(&start8);
      if (stream.getStatus() != Stream::Ok)
      {
         badShapeFile();
         return false;
      }
      // The buffer must fit in what the file still holds, and its parts in the buffer.
      const U32 left = stream.getStreamSize() - stream.getPosition();
      // Dividing the bytes left, rather than multiplying words by 4, keeps a huge count from
      // overflowing past the test.
      if (words > left / 4 || start16 > start8 || start8 > words)
      {
         badShapeFile();
         return false;
      }
      buffer.resize(words);
      if (words && !stream.read(words * 4, buffer.data()))
      {
         badShapeFile();
         return false;
      }
      // The header counts in 32-bit words. With 100 words, start16 at 60 and start8 at 80, the
      // parts hold 60 words, 40 halfwords and 80 bytes.
      size32 = S32(start16);
      size16 = S32(start8 - start16) * 2;
      size8 = S32(words - start8) * 4;

      // Sequences and the material list follow the buffer; their counts are bounded by the bytes
      // left (a sequence takes far more than 16 bytes).
      U32 numSequences = 0;
      if (!stream.read(&numSequences) || numSequences > (stream.getStreamSize() - stream.getPosition()) / 16)
      {
         badShapeFile();
         return false;
      }
      sequences.resize(numSequences);
      for (Sequence& sequence : sequences)
         if (!sequence.read(stream))
         {
            badShapeFile();
            return false;
         }
      delete materialList;
      materialList = new TSMaterialList;
      if (!materialList->read(stream))
      {
         badShapeFile();
         return false;
      }
   }

   const U32* buffer32 = buffer.data();
   // Two 16-bit values fill one word, hence size16 / 2 when stepping to the 8-bit part. These
   // pointers look into buffer, which must stay unchanged until both passes are done.
   const U16* buffer16 = reinterpret_cast<const U16*>(buffer.data() + size32);
   const U8* buffer8 = reinterpret_cast<const U8*>(buffer.data() + size32 + size16 / 2);

   // Size pass, then the fill pass into one block of that size.
   TSShapeAlloc alloc;
   // Null memory selects the size pass. The second setRead rewinds to the same source data, this
   // time with a real block.
   alloc.setRead(buffer32, size32, buffer16, size16, buffer8, size8, nullptr, 0);
   // Meshes may share data with earlier ones, so each pass must start with no records from the
   // pass before it.
   resetMeshSharedData();
   const bool counted = assembleShape(alloc);
   // The size pass's tables point into the file buffer, or nowhere: none of them may outlive it.
   meshes = TSTable<TSMesh*>();
   if (!counted)
   {
      resetMeshSharedData();
      badShapeFile();
      return false;
   }
   // At least one byte, so that the block pointer is never null, which would mean a size pass
   // again.
   memoryBlockSize = std::max<size_t>(alloc.size(), 1);
   memoryBlock.reset(new U8[memoryBlockSize]);
   // Some tables are only reserved and never copied from the file, such as alphaIn and alphaOut.
   // Zeroing gives them a defined content.
   std::memset(memoryBlock.get(), 0, memoryBlockSize);
   alloc.setRead(buffer32, size32, buffer16, size16, buffer8, size8, memoryBlock.get(), memoryBlockSize);
   resetMeshSharedData();
   const bool filled = assembleShape(alloc);
   // Done before the result is judged, so that a failed load leaves no shared records behind
   // either.
   resetMeshSharedData();
   if (!filled || !validate())
   {
      badShapeFile();
      return false;
   }
   init();
   return true;
}

// Runs once per pass over the same data. Reads, reservations and alignments must not depend on
// fill, or the measured size would not match what the second pass uses. Work that changes
// sequences or writes through the mesh table is done only when filling.
bool TSShape::assembleShape(TSShapeAlloc& alloc)
{
   const S32 version = smReadVersion;
   const bool fill = !alloc.sizePass();
   // Every record count is bounded by what is left of the 32-bit part (records are at least a
   // word each); the copies below then fail cleanly on anything that does not fit.
   const S32 limit = alloc.left32();
   auto count = [&]() { return alloc.getCount(limit); };

   const S32 numNodes = count();
   const S32 numObjects = count();
   const S32 numDecals = count();
   const S32 numSubShapes = count();
   const S32 numIflMaterials = count();
   S32 numNodeRots, numNodeTrans, numNodeUniformScales, numNodeAlignedScales, numNodeArbitraryScales;
   if (version >= 22)
   {
      numNodeRots = count();
      numNodeTrans = count();
      numNodeUniformScales = count();
      numNodeAlignedScales = count();
      numNodeArbitraryScales = count();
   }
   else
   {
      // Old files keep one node-state table whose first entries are the defaults.
      const S32 numNodeStates = count();
      // With 50 states and 10 nodes, the first 10 are the default pose and 40 are left for
      // animation. Fewer states than nodes gives a negative count and is refused.
      numNodeRots = numNodeTrans = numNodeStates - numNodes;
      numNodeUniformScales = numNodeAlignedScales = numNodeArbitraryScales = 0;
      if (numNodeRots < 0)
         return false;
   }
   const S32 numGroundFrames = version >= 24 ? count() : 0;
   const S32 numObjectStates = count();
   const S32 numDecalStates = count();
   const S32 numTriggers = count();
   const S32 numDetails = count();
   const S32 numMeshes = count();
   const S32 numSkins = version < 23 ? count() : 0;
   const S32 numNames = count();
   smallestVisibleSize = F32(alloc.get32());
   smallestVisibleDL = alloc.get32();
   // Guard words separate the sections, so a section read with the wrong length shows up at the
   // next check instead of shifting everything after it.
   alloc.checkGuard();
   if (alloc.failed())
      return false;

   radius = alloc.getFloat();
   tubeRadius = alloc.getFloat();
   center.x = alloc.getFloat();
   center.y = alloc.getFloat();
   center.z = alloc.getFloat();
   bounds.min.x = alloc.getFloat();
   bounds.min.y = alloc.getFloat();
   bounds.min.z = alloc.getFloat();
   bounds.max.x = alloc.getFloat();
   bounds.max.y = alloc.getFloat();
   bounds.max.z = alloc.getFloat();
   alloc.checkGuard();

   // Counts times record sizes stay far below overflow once each count fits the 32-bit part.
   setTable(nodes, alloc.copyToShape32(numNodes * 5, true), numNodes);
   alloc.checkGuard();
   // Records are copied as raw words, so the structs must match the file word for word. Object has
   // six 32-bit fields, hence the 6.
   setTable(objects, alloc.copyToShape32(numObjects * 6, true), numObjects);
   // Room for skins that become objects. It must directly follow the objects, because convertSkins
   // writes past the current end of that table.
   alloc.reserve32(numSkins * 6);
   alloc.checkGuard();
   setTable(decals, alloc.copyToShape32(numDecals * 5, true), numDecals);
   alloc.checkGuard();
   setTable(iflMaterials, alloc.copyToShape32(numIflMaterials * 5, true), numIflMaterials);
   alloc.checkGuard();
   if (alloc.failed())
      return false;

   setTable(subShapeFirstNode, alloc.copyToShape32(numSubShapes, true), numSubShapes);
   setTable(subShapeFirstObject, alloc.copyToShape32(numSubShapes, true), numSubShapes);
   setTable(subShapeFirstDecal, alloc.copyToShape32(numSubShapes, true), numSubShapes);
   alloc.checkGuard();
   setTable(subShapeNumNodes, alloc.copyToShape32(numSubShapes, true), numSubShapes);
   setTable(subShapeNumObjects, alloc.copyToShape32(numSubShapes, true), numSubShapes);
   setTable(subShapeNumDecals, alloc.copyToShape32(numSubShapes, true), numSubShapes);
   alloc.checkGuard();
   // Not stored in the file, so this is only room of one word per sub-shape.
   setTable(subShapeFirstTranslucentObject, alloc.reserve32(numSubShapes), numSubShapes);

   // Files before version 16 list one index per mesh slot; a negative one marks a slot with no
   // mesh data in the buffer.
   std::vector<S32> oldMeshIndexes;
   if (version < 16)
   {
      const S32 n = alloc.getCount(alloc.left32());
      oldMeshIndexes.resize(size_t(n));
      alloc.copy32(oldMeshIndexes.data(), n);
   }

   // Each node needs four 16-bit and three 32-bit values. Testing by division comes first, so the
   // products below cannot overflow.
   if (numNodes > alloc.left16() / 4 || numNodes > alloc.left32() / 3)
      return false;
   setTable(defaultRotations, alloc.copyToShape16(numNodes * 4, true), numNodes);
   alloc.align32();
   setTable(defaultTranslations, alloc.copyToShape32(numNodes * 3, true), numNodes);

   // Fills a vector that owns its storage, so it takes nothing from the memory block and outlives
   // the file buffer. The test precedes the resize to keep a damaged count from demanding a huge
   // allocation.
   auto copyVector32 = [&](auto& vector, S32 n, S32 wordsEach) {
      if (n > alloc.left32() / wordsEach)
      {
         alloc.fail();
         return;
      }
      vector.resize(size_t(n));
      alloc.copy32(vector.data(), n * wordsEach);
   };
   // The same for 16-bit data: six rotations of four values do not fit in 20 remaining values, as
   // 20 / 4 is 5.
   auto copyVector16 = [&](auto& vector, S32 n, S32 wordsEach) {
      if (n > alloc.left16() / wordsEach)
      {
         alloc.fail();
         return;
      }
      vector.resize(size_t(n));
      alloc.copy16(vector.data(), n * wordsEach);
   };
   copyVector32(nodeTranslations, numNodeTrans, 3);
   copyVector16(nodeRotations, numNodeRots, 4);
   alloc.align32();
   alloc.checkGuard();
   if (version >= 22)
   {
      copyVector32(nodeUniformScales, numNodeUniformScales, 1);
      copyVector32(nodeAlignedScales, numNodeAlignedScales, 3);
      copyVector32(nodeArbitraryScaleFactors, numNodeArbitraryScales, 3);
      copyVector16(nodeArbitraryScaleRots, numNodeArbitraryScales, 4);
      alloc.align32();
      alloc.checkGuard();
   }
   if (alloc.failed())
      return false;

   // Only in the fill pass, because it edits the sequences in place: a second run would subtract
   // numNodes twice.
   if (version < 22 && fill)
   {
      // Ground frames lived among the node states: move them to the ground vectors.
      groundTranslations.clear();
      groundRotations.clear();
      for (Sequence& sequence : sequences)
      {
         // File indexes count the default entries too, while nodeTranslations starts after them:
         // with 10 nodes, frame 35 is entry 25. 64-bit arithmetic keeps damaged values from
         // overflowing before the range test.
         const S64 first = S64(sequence.firstGroundFrame) - numNodes;
         if (sequence.numGroundFrames < 0 ||
             (sequence.numGroundFrames > 0 &&
              (first < 0 || first + sequence.numGroundFrames > S64(nodeTranslations.size()) ||
               first + sequence.numGroundFrames > S64(nodeRotations.size()))))
            return false;
         const S32 start = S32(groundTranslations.size());
         for (S32 i = 0; i < sequence.numGroundFrames; i++)
         {
            groundTranslations.push_back(nodeTranslations[size_t(first + i)]);
            groundRotations.push_back(nodeRotations[size_t(first + i)]);
         }
         // From here on the index refers to the ground vectors, no longer to the node states.
         sequence.firstGroundFrame = start;
         // Damaged bases wrap here and are refused by the shape's checks.
         sequence.baseRotation = S32(U32(sequence.baseRotation) - U32(numNodes));
         sequence.baseTranslation = S32(U32(sequence.baseTranslation) - U32(numNodes));
         sequence.baseScale = 0;
      }
   }
   if (version >= 24)
   {
      copyVector32(groundTranslations, numGroundFrames, 3);
      copyVector16(groundRotations, numGroundFrames, 4);
      alloc.align32();
      alloc.checkGuard();
   }

   setTable(objectStates, alloc.copyToShape32(numObjectStates * 3, true), numObjectStates);
   // Room for one default state per skin, directly behind the states, which convertSkins needs
   // when it shifts them up.
   alloc.reserve32(numSkins * 3);
   alloc.checkGuard();
   setTable(decalStates, alloc.copyToShape32(numDecalStates, true), numDecalStates);
   alloc.checkGuard();
   copyVector32(triggers, numTriggers, 2);
   alloc.checkGuard();
   setTable(details, alloc.copyToShape32(numDetails * 7, true), numDetails);
   alloc.checkGuard();
   if (alloc.failed())
      return false;

   // The mesh table, with room for the objects that skins of older files become.
   // Skins times details is only room, not data: keep it to what real shapes could use.
   if (S64(numSkins) * numDetails > (S64(1) << 22))
      return false;
   // Each object made from skins can have one mesh per detail, so 3 skins, 2 details and 10 meshes
   // reserve 16 pointers.
   const S64 tableSize = S64(numSkins) * numDetails + numMeshes;
   void* tableRoom = alloc.reserveRecord(size_t(tableSize) * sizeof(TSMesh*), alignof(TSMesh*));
   if (alloc.failed())
      return false;
   // The count covers the file's own meshes only; convertSkins raises it when it uses the spare
   // room.
   setTable(meshes, tableRoom, numMeshes);
   if (version >= 16)
   {
      for (S32 i = 0; i < numMeshes; i++)
      {
         const U32 type = U32(alloc.get32());
         // Type 4 is a detail level the object has no mesh at.
         TSMesh* mesh = type == 4 ? nullptr : TSMesh::assembleMesh(alloc, type, i);
         if (alloc.failed())
            return false;
         // The size pass has no table memory to write to, so the mesh is assembled for its size
         // alone.
         if (fill)
            meshes[i] = mesh;
      }
   }
   else
   {
      if (S64(oldMeshIndexes.size()) != numMeshes)
         return false;
      for (S32 i = 0; i < numMeshes; i++)
      {
         TSMesh* mesh = nullptr;
         // A negative index means that not even a type word was stored, so nothing may be read for
         // this slot. Type 4 differs: its type word is there and must be consumed.
         if (oldMeshIndexes[size_t(i)] >= 0)
         {
            const U32 type = U32(alloc.get32());
            mesh = type == 4 ? nullptr : TSMesh::assembleMesh(alloc, type, i);
         }
         if (alloc.failed())
            return false;
         if (fill)
            meshes[i] = mesh;
      }
   }
   alloc.checkGuard();

   // Names: NUL-terminated in the 8-bit part.
   if (numNames > alloc.left8())
      return false;
   // Each name takes at least its NUL byte, so the test above also bounds this allocation.
   names.assign(size_t(numNames), nullptr);
   for (S32 i = 0; i < numNames; i++)
   {
      const S32 left = alloc.left8();
      // Skipping zero bytes returns the current position without moving it.
      const U8* start = alloc.skip8(0);
      // A read that failed before (a guard word out of place) leaves no 8-bit part to scan.
      if (!start)
         return false;
      S32 length = 0;
      while (length < left && start[length])
         length++;
      // The end was reached without a NUL, so the name is cut off.
      if (length == left)
         return false;
      // With a string table the name lives there and takes no room in the block; otherwise it is
      // copied into the block with its NUL. The choice must be the same in both passes.
      if (StringTable)
      {
         alloc.skip8(length + 1);
         if (fill)
            names[size_t(i)] = StringTable->insertN(reinterpret_cast<const char*>(start), U32(length));
      }
      else
         names[size_t(i)] = static_cast<const char*>(alloc.copyToShape8(length + 1, true));
   }
   alloc.align32();
   alloc.checkGuard();
   if (alloc.failed())
      return false;

   if (version < 23)
   {
      // For each detail, the first skin and the number of skins that belong to it.
      std::vector<S32> detailFirstSkin(static_cast<size_t>(numDetails)), detailNumSkins(static_cast<size_t>(numDetails));
      if (!alloc.copy32(detailFirstSkin.data(), numDetails) || !alloc.copy32(detailNumSkins.data(), numDetails))
         return false;
      alloc.checkGuard();
      std::vector<TSMesh*> skins(size_t(numSkins), nullptr);
      for (S32 i = 0; i < numSkins; i++)
      {
         // Skins share data with earlier skins, numbered among themselves.
         if (i == 0)
            resetMeshSharedData();
         skins[size_t(i)] = TSMesh::assembleMesh(alloc, TSMesh::SkinMeshType, i);
         if (alloc.failed())
            return false;
      }
      alloc.checkGuard();
      if (fill)
      {
         // The skins are parked behind the ordinary meshes, where convertSkins picks them up
         // before rearranging that range.
         for (S32 i = 0; i < numSkins; i++)
            meshes.data[numMeshes + i] = skins[size_t(i)];
         if (!convertSkins(numMeshes, numSkins, numDetails, detailFirstSkin, detailNumSkins))
            return false;
      }
   }

   setTable(alphaIn, alloc.reserve32(numDetails), numDetails);
   setTable(alphaOut, alloc.reserve32(numDetails), numDetails);
   // Sized after convertSkins, so that objects made from skins have an entry too.
   objectVBKey.assign(size_t(objects.count), -1);
   envMapCutoffFromSize = version >= 23;
   return !alloc.failed();
}

// Regroups skins, stored by detail, into objects whose meshes lie in detail order. It relies on
// the skins standing behind the first numMeshes entries and on the spare room assembleShape
// reserved after the objects and their states. Returns false when a detail's skin range or the
// tables do not fit.
bool TSShape::convertSkins(S32 numMeshes, S32 numSkins, S32 numDetails, const std::vector<S32>& detailFirstSkin,
                           const std::vector<S32>& detailNumSkins)
{
   if (objects.count == 0 || !meshes.data || numSkins == 0)
      return true;
   for (S32 d = 0; d < numDetails; d++)
      if (detailFirstSkin[size_t(d)] < 0 || detailNumSkins[size_t(d)] < 0 ||
          S64(detailFirstSkin[size_t(d)]) + detailNumSkins[size_t(d)] > numSkins)
         return false;

   std::vector<bool> assigned(size_t(numSkins), false);
   // A copy is needed because the regrouped meshes are written back over the same slots.
   std::vector<TSMesh*> skins(meshes.data + numMeshes, meshes.data + numMeshes + numSkins);
   std::vector<TSMesh*> newMeshes;
   const S32 oldObjectCount = objects.count;
   S32 newObjects = 0;
   for (;;)
   {
      // Each pass makes one object from the first unassigned skin of every detail.
      bool any = false;
      for (S32 s = 0; s < numSkins; s++)
         any |= !assigned[size_t(s)];
      if (!any)
         break;
      // Example: detail 0 has skins 0 and 1, detail 1 has skin 2, and numMeshes is 10. The first
      // pass gives skins 0 and 2, starting at mesh 10; the second gives skin 1 and a null,
      // starting at 12.
      const size_t first = newMeshes.size();
      for (S32 d = 0; d < numDetails; d++)
      {
         TSMesh* chosen = nullptr;
         for (S32 s = detailFirstSkin[size_t(d)]; s < detailFirstSkin[size_t(d)] + detailNumSkins[size_t(d)]; s++)
            if (!assigned[size_t(s)])
            {
               assigned[size_t(s)] = true;
               chosen = skins[size_t(s)];
               break;
            }
         newMeshes.push_back(chosen);
      }
      // Trailing nulls are trimmed, which leaves the second object of the example with one mesh.
      // Nulls in between stay, as a mesh's place within its object is its detail.
      while (newMeshes.size() > first && !newMeshes.back())
         newMeshes.pop_back();
      if (newMeshes.size() == first)
      {
         // Skins outside every detail's range belong to no object.
         for (S32 s = 0; s < numSkins; s++)
            assigned[size_t(s)] = true;
         break;
      }
      // objects.count is raised only after the loop, so newObjects is the offset into the reserved
      // room. Each object uses up at least one skin, so there are never more objects than skins.
      Object& object = objects.data[objects.count + newObjects];
      object.nameIndex = 0;
      object.numMeshes = S32(newMeshes.size() - first);
      object.startMeshIndex = numMeshes + S32(first);
      object.nodeIndex = -1;
      object.nextSibling = -1;
      object.firstDecal = -1;
      newObjects++;
   }
   if (S64(newMeshes.size()) > S64(numSkins) * numDetails)
      return false;
   std::copy(newMeshes.begin(), newMeshes.end(), meshes.data + numMeshes);
   meshes.count = numMeshes + S32(newMeshes.size());
   objects.count += newObjects;
   // The new objects stand at the end of the table, so a single sub-shape takes them in just by
   // growing its count.
   if (subShapeNumObjects.count == 1)
      subShapeNumObjects[0] += newObjects;

   // The new objects' default states go after the old objects' defaults.
   if (objectStates.count < oldObjectCount)
      return false;
   ObjectState* states = objectStates.data;
   // With 4 old objects, 2 new ones and 10 states, entries 4 to 9 move to 6 to 11 and slots 4 and
   // 5 become free. The ranges overlap, which memmove allows and memcpy does not.
   std::memmove(states + oldObjectCount + newObjects, states + oldObjectCount,
                sizeof(ObjectState) * size_t(objectStates.count - oldObjectCount));
   for (S32 i = 0; i < newObjects; i++)
      states[oldObjectCount + i] = ObjectState{1.0f, 0, 0};
   objectStates.count += newObjects;
   // Animated states now lie newObjects entries further on, so in that example a base of 4 becomes
   // 6.
   for (Sequence& sequence : sequences)
      sequence.baseObjectState = S32(U32(sequence.baseObjectState) + U32(newObjects));
   objectVBKey.assign(size_t(objects.count), -1);
   return true;
}
