#pragma once
// The shared, read-only description of one 3D model: the node hierarchy, the objects hung on it
// with one mesh per detail level, the detail levels, the animation sequences with their key-frame
// tables, the names and the material list. It is read from a ".dts" file (versions 19 to 24) by
// the resource manager's loader and shared by every TSShapeInstance made from that resource.
//
// Every table and mesh lives in one memory block laid out by a two-pass assembly: a size pass
// counts, a fill pass copies at the same offsets. File records keep their 32-bit layout; records
// that hold pointers (meshes, the mesh table) take the host's size and alignment.
//
// A shape file can arrive from a server, so the reader refuses any file whose counts, indexes or
// offsets leave their buffers or tables, with "Error: bad shape file.".

#include "core/resManager.h"
#include "core/stringTable.h"
#include "math/mBox.h"
#include "math/mPoint3.h"
#include "platform/types.h"
#include "ts/tsIntegerSet.h"
#include "ts/tsTable.h"
#include "ts/tsTransform.h"

#include <memory>
#include <vector>

class Stream;
class TSMesh;
class TSMaterialList;
class TSShapeAlloc;
class TSLastDetail;
class TSShapeInstance;

class TSShape : public ResourceInstance
{
public:
   enum : S32
   {
      /// The newest file version this reader knows.
      CurrentVersion = 24,
   };

   /// Shape flags.
   enum : U32
   {
      UniformScale = 0x1,
      AlignedScale = 0x2,
      ArbitraryScale = 0x4,
      AnyScale = UniformScale | AlignedScale | ArbitraryScale,
      IflInit = 0x40,
      HasTranslucency = 0x80,
   };

   struct Node
   {
      S32 nameIndex;
      S32 parentIndex;
      S32 firstObject;
      S32 firstChild;
      S32 nextSibling;
   };
   struct Object
   {
      S32 nameIndex;
      S32 numMeshes;
      S32 startMeshIndex;
      S32 nodeIndex;
      S32 nextSibling;
      S32 firstDecal;
   };
   struct Decal
   {
      S32 nameIndex;
      S32 numMeshes;
      S32 startMeshIndex;
      S32 objectIndex;
      S32 nextSibling;
   };
   struct IflMaterial
   {
      S32 nameIndex;
      S32 materialSlot;
      S32 firstFrame;
      S32 firstFrameOffTimeIndex;
      S32 numFrames;
   };
   struct ObjectState
   {
      F32 vis;
      S32 frameIndex;
      S32 matFrameIndex;
   };
   struct Detail
   {
      S32 nameIndex;
      S32 subShapeNum;
      S32 objectDetailNum;
      F32 size;
      F32 averageError;
      F32 maxError;
      S32 polyCount;
   };
   struct Trigger
   {
      enum : U32
      {
         StateOn = 1u << 31,
         InvertOnReverse = 1u << 30,
         StateMask = InvertOnReverse - 1,
      };
      U32 state;
      F32 pos;
   };
   static_assert(sizeof(Node) == 20 && sizeof(Object) == 24 && sizeof(Decal) == 20 && sizeof(IflMaterial) == 20 &&
                    sizeof(ObjectState) == 12 && sizeof(Detail) == 28 && sizeof(Trigger) == 8,
                 "records are copied straight from the file's 32-bit words");

   struct Sequence
   {
      /// Sequence flags.
      enum : U32
      {
         UniformScale = 0x1,
         AlignedScale = 0x2,
         ArbitraryScale = 0x4,
         Blend = 0x8,
         Cyclic = 0x10,
         MakePath = 0x20,
         AnyScale = UniformScale | AlignedScale | ArbitraryScale,
      };
      /// Dirty flags: what playing the sequence changes.
      enum : U32
      {
         TransformDirty = 0x1,
         VisDirty = 0x2,
         FrameDirty = 0x4,
         MatFrameDirty = 0x8,
         DecalDirty = 0x10,
         IflDirty = 0x20,
      };

      S32 nameIndex = 0;
      S32 numKeyframes = 0;
      F32 duration = 0.0f;
      S32 baseRotation = 0;
      S32 baseTranslation = 0;
      S32 baseScale = 0;
      S32 baseObjectState = 0;
      S32 baseDecalState = 0;
      S32 firstGroundFrame = 0;
      S32 numGroundFrames = 0;
      S32 firstTrigger = 0;
      S32 numTriggers = 0;
      F32 toolBegin = 0.0f;
      TSIntegerSet rotationMatters;
      TSIntegerSet translationMatters;
      TSIntegerSet scaleMatters;
      TSIntegerSet visMatters;
      TSIntegerSet frameMatters;
      TSIntegerSet matFrameMatters;
      TSIntegerSet decalMatters;
      TSIntegerSet iflMatters;
      S32 priority = 0;
      U32 flags = 0;
      U32 dirtyFlags = 0;
      /// Files below version 17 give a sequence's first key frame (and its end) instead of a
      /// count: the key-frame record its data starts at.
      S32 oldFirstKeyframe = 0;

      bool testFlags(U32 mask) const { return (flags & mask) != 0; }
      bool isCyclic() const { return testFlags(Cyclic); }
      bool isBlend() const { return testFlags(Blend); }
      bool animatesScale() const { return testFlags(AnyScale); }
      bool animatesUniformScale() const { return testFlags(UniformScale); }
      bool animatesAlignedScale() const { return testFlags(AlignedScale); }
      bool animatesArbitraryScale() const { return testFlags(ArbitraryScale); }

      /// The stream form after the name index (whose presence the caller decides), with the
      /// version switches of the global read version. False for a damaged set or a short stream.
      bool read(Stream& stream, bool readNameIndex = true);
      void write(Stream& stream, bool writeNameIndex = true) const;
      void computeDirtyFlags();
   };

   TSShape();
   ~TSShape() override;

   // ---- loading -------------------------------------------------------------------------------
   /// The resource loader for ".dts": a new shape, or null when the file is refused.
   static ResourceInstance* readShape(Stream& stream);
   bool read(Stream& stream);
   /// The after-read set-up: hierarchy links, fades, polygon counts, merge offsets, translucency.
   void init();
   void initMaterialList();
   /// Reads the image-file-list files of the IFL materials from a directory (once).
   void readIflMaterials(const char* path);
   /// Makes the pictures of every billboard detail with the instance (once).
   void createBillboards(TSShapeInstance* instance);
   /// Adds the sequences of a sequence file, mapping its nodes to this shape's by name. Nothing
   /// is added when the file is refused.
   bool importSequences(Stream& stream);
   /// A U32 length and that many bytes: the index of the equal name (case ignored), or with add
   /// the index of the name appended; -1 for an empty or unreadable name.
   S32 readName(Stream& stream, bool add);
   /// The sequence files a shape constructor already imported into this shape (by file name).
   std::vector<InternedString> importedSequenceFiles;

   // ---- names and look-ups --------------------------------------------------------------------
   const char* getName(S32 index) const { return names[index]; }
   /// The index of the first name equal to the text (case ignored), or -1.
   S32 findName(const char* name) const;
   S32 findNode(S32 nameIndex) const;
   S32 findNode(const char* name) const { return findNode(findName(name)); }
   S32 findObject(S32 nameIndex) const;
   S32 findDetail(S32 nameIndex) const;
   S32 findDetail(const char* name) const { return findDetail(findName(name)); }
   S32 findSequence(S32 nameIndex) const;
   S32 findSequence(const char* name) const { return findSequence(findName(name)); }

   /// The mesh of an object at an object detail, or null.
   TSMesh* getMesh(const Object& object, S32 objectDetail) const;
   bool isTranslucentMaterial(U32 materialWord) const;
   /// Frees the vertex buffer of the vertex-buffer drawing path and forgets what it held.
   void destroyVertexBuffer();

   // ---- the model ----------------------------------------------------------------------------
   TSTable<Node> nodes;
   TSTable<Object> objects;
   TSTable<Decal> decals;
   TSTable<IflMaterial> iflMaterials;
   TSTable<ObjectState> objectStates;
   TSTable<S32> decalStates;
   TSTable<S32> subShapeFirstNode, subShapeFirstObject, subShapeFirstDecal;
   TSTable<S32> subShapeNumNodes, subShapeNumObjects, subShapeNumDecals;
   TSTable<Detail> details;
   TSTable<Quat16> defaultRotations;
   TSTable<Point3F> defaultTranslations;
   TSTable<S32> subShapeFirstTranslucentObject;
   TSTable<TSMesh*> meshes;
   TSTable<F32> alphaIn, alphaOut;

   std::vector<Sequence> sequences;
   std::vector<Quat16> nodeRotations;
   std::vector<Point3F> nodeTranslations;
   std::vector<F32> nodeUniformScales;
   std::vector<Point3F> nodeAlignedScales;
   std::vector<Quat16> nodeArbitraryScaleRots;
   std::vector<Point3F> nodeArbitraryScaleFactors;
   std::vector<Quat16> groundRotations;
   std::vector<Point3F> groundTranslations;
   std::vector<Trigger> triggers;
   std::vector<F32> iflFrameOffTimes;
   std::vector<TSLastDetail*> billboardDetails;
   std::vector<InternedString> names;

   std::unique_ptr<U8[]> memoryBlock;
   size_t memoryBlockSize = 0;
   TSMaterialList* materialList = nullptr;

   F32 radius = 0.0f;
   F32 tubeRadius = 0.0f;
   Point3F center;
   Box3F bounds;
   S32 exporterVersion = 0;
   F32 smallestVisibleSize = 0.0f;
   S32 smallestVisibleDL = 0;
   S32 readVersion = -1;
   U32 flags = 0;
   bool sequencesConstructed = false;
   S32 vertexBuffer = -1;
   S32 textureCallbackKey = -1;
   bool envMapCutoffFromSize = false;
   bool vertexBufferMorphs = false;
   std::vector<S32> objectVBKey;
   S32 mergeBufferSize = 0;

   /// The version of the file being read, which the mesh, sequence and material readers consult.
   static S32 smReadVersion;

private:
   friend class TSShapeReader;
   bool assembleShape(TSShapeAlloc& alloc);
   /// Converts a file of version 18 or below into the three buffers of the current layout (and
   /// reads its sequences and material list); false for a damaged file.
   bool readOldShape(Stream& stream, std::vector<U32>& buffer, S32& size32, S32& size16, S32& size8);
   /// Files below version 17 keep key frames in key-frame order: move them to member order.
   void fixupOldSequence(Sequence& sequence, const std::vector<S32>& oldKeyframes);
   /// The same for a sequence of an old sequence file, whose node states are still the file's
   /// (about to be appended); false when its key frames lie outside the records or those states.
   bool fixupImportedOldSequence(Sequence& sequence, const std::vector<S32>& oldKeyframes,
                                 std::vector<Quat16>& newRotations, std::vector<Point3F>& newTranslations);
   /// Skins of files below version 23 become objects of their own (fill pass).
   bool convertSkins(S32 numMeshes, S32 numSkins, S32 numDetails, const std::vector<S32>& detailFirstSkin,
                     const std::vector<S32>& detailNumSkins);
   /// Refuses tables whose indexes point outside other tables (after assembly and the material
   /// list).
   bool validate() const;
   void destroy();
};

/// Registers the ".dts" loader with the resource manager.
void registerShapeResourceLoader();
