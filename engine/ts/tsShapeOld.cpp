// Shape files of version 18 and below: a plain stream of counted arrays, converted into the three
// buffers of the current layout (with the version switches of a version-21 file that has skins),
// which the assembly then reads like any other. The buffers grow with what is actually read: every
// count is bounded by the bytes the stream still holds.

#include "console/console.h"
#include "core/stream.h"
#include "ts/tsKeyframeOrder.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

#include <algorithm>
#include <cstring>

namespace
{
   /// The three growing buffers and their guard ordinals.
   struct OldBuffers
   {
      std::vector<U32> w32;
      std::vector<U16> w16;
      std::vector<U8> w8;
      U32 guards = 0;

      void put32(U32 value) { w32.push_back(value); }
      void putS32(S32 value) { w32.push_back(U32(value)); }
      void guard()
      {
         w32.push_back(guards);
         w16.push_back(U16(guards));
         w8.push_back(U8(guards));
         guards++;
      }
   };

   class OldReader
   {
   public:
      OldReader(Stream& stream, OldBuffers& out) : mStream(stream), mOut(out) {}

      bool failed() const { return mFailed; }
      U32 left() { return mStream.getStreamSize() - mStream.getPosition(); }

      U32 get32()
      {
         U32 value = 0;
         if (!mFailed && !mStream.read(&value))
            mFailed = true;
         return mFailed ? 0 : value;
      }
      /// A count whose entries take at least bytesEach bytes each in what is left.
      U32 count(U32 bytesEach)
      {
         const U32 n = get32();
         if (mFailed || (bytesEach && n > left() / bytesEach))
         {
            mFailed = true;
            return 0;
         }
         return n;
      }
      /// Copies n 32-bit words to the 32-bit buffer.
      void copy32(U32 n)
      {
         for (U32 i = 0; i < n && !mFailed; i++)
            mOut.put32(get32());
      }
      void copy16(U32 n)
      {
         for (U32 i = 0; i < n && !mFailed; i++)
         {
            U16 value = 0;
            if (!mStream.read(&value))
               mFailed = true;
            mOut.w16.push_back(value);
         }
      }
      /// Reads n 32-bit words that have no place in the current layout.
      void skip32(U32 n)
      {
         for (U32 i = 0; i < n && !mFailed; i++)
            get32();
      }
      U8 get8()
      {
         U8 value = 0;
         if (!mFailed && !mStream.read(&value))
            mFailed = true;
         return value;
      }

      void readMesh(U32 type, S32 version);

   private:
      Stream& mStream;
      OldBuffers& mOut;
      bool mFailed = false;
   };

   void OldReader::readMesh(U32 type, S32 version)
   {
      if (type == 4)
         return;
      if (type > TSMesh::SortedMeshType)
      {
         mFailed = true;
         return;
      }
      // A decal draws on its target's vertices: the current layout has room for no vertex data of
      // its own (its reader skips exactly the header and two zero counts), so any it carries is
      // read and dropped.
      const bool decal = type == TSMesh::DecalMeshType;
      mOut.guard();
      copy32(2); // frames and texture-coordinate frames
      mOut.putS32(-1);
      for (U32 i = 0; i < 10; i++)
         mOut.put32(0); // bounds, centre and radius: computed when the mesh is read
      const U32 verts = count(12);
      mOut.put32(decal ? 0 : verts);
      decal ? skip32(verts * 3) : copy32(verts * 3);
      const U32 tverts = count(8);
      mOut.put32(decal ? 0 : tverts);
      decal ? skip32(tverts * 2) : copy32(tverts * 2);
      // The normals follow their vertices one for one in the current layout.
      if (count(12) != verts)
      {
         mFailed = true;
         return;
      }
      decal ? skip32(verts * 3) : copy32(verts * 3);

      const U32 primitives = count(version >= 18 ? 8 : 12);
      mOut.put32(primitives);
      std::vector<U32> materials;
      for (U32 i = 0; i < primitives && !mFailed; i++)
      {
         if (version >= 18)
            copy16(2);
         else
         {
            mOut.w16.push_back(U16(get32()));
            mOut.w16.push_back(U16(get32()));
         }
         materials.push_back(get32());
      }
      for (U32 material : materials)
         mOut.put32(material);
      const U32 indices = count(version >= 18 ? 2 : 4);
      mOut.put32(indices);
      if (version >= 18)
         copy16(indices);
      else
         for (U32 i = 0; i < indices && !mFailed; i++)
            mOut.w16.push_back(U16(get32()));
      mOut.put32(0); // no merge indices
      copy32(2);     // vertices per frame, flags
      mOut.guard();

      if (type == TSMesh::SkinMeshType)
      {
         const U32 initial = count(12);
         mOut.put32(initial);
         copy32(initial * 3);
         if (count(12) != initial)
         {
            mFailed = true;
            return;
         }
         copy32(initial * 3);
         const U32 transforms = count(64);
         mOut.put32(transforms);
         copy32(transforms * 16);
         const U32 weights = count(12);
         mOut.put32(weights);
         copy32(weights);
         if (count(4) != weights)
         {
            mFailed = true;
            return;
         }
         copy32(weights);
         // The node indexes come before the weights in the stream and after them in the buffer.
         const U32 nodes = count(4);
         std::vector<U32> nodeIndexes;
         for (U32 i = 0; i < nodes && !mFailed; i++)
            nodeIndexes.push_back(get32());
         if (count(4) != weights)
         {
            mFailed = true;
            return;
         }
         copy32(weights);
         mOut.put32(nodes);
         for (U32 node : nodeIndexes)
            mOut.put32(node);
         mOut.guard();
      }
      else if (type == TSMesh::SortedMeshType)
      {
         const U32 clusters = count(32);
         mOut.put32(clusters);
         copy32(clusters * 8);
         for (U32 array = 0; array < 4 && !mFailed; array++)
         {
            const U32 n = count(4);
            mOut.put32(n);
            copy32(n);
         }
         mOut.put32(get8() ? 1 : 0);
         mOut.guard();
      }
      else if (decal)
      {
         const U32 frames = count(4);
         mOut.put32(frames); // the first primitive of each decal frame
         copy32(frames);
         // Two runs of words, each ending at a 0 word, that the current layout has no use for.
         if (version >= 17)
            for (U32 run = 0; run < 2; run++)
               while (!mFailed && get32() != 0)
                  ;
         copy32(1); // material index
         mOut.guard();
      }
   }
}

bool TSShape::readOldShape(Stream& stream, std::vector<U32>& buffer, S32& size32, S32& size16, S32& size8)
{
   const S32 version = readVersion;
   OldBuffers out;
   OldReader in(stream, out);
   enum Header
   {
      Nodes,
      Objects,
      Decals,
      SubShapes,
      IflMaterials,
      NodeStates,
      ObjectStates,
      DecalStates,
      Triggers,
      Details,
      Meshes,
      Skins,
      Names,
      SmallestSize,
      SmallestDetail,
      HeaderWords
   };
   out.w32.resize(HeaderWords, 0);
   out.guard();

   in.copy32(11); // radius, tube radius, centre, bounds
   out.guard();

   const U32 nodes = in.count(version < 17 ? 9 : 8);
   out.w32[Nodes] = nodes;
   for (U32 i = 0; i < nodes && !in.failed(); i++)
   {
      in.copy32(2);
      if (version < 17)
         in.get8();
      for (U32 k = 0; k < 3; k++)
         out.putS32(-1);
   }
   out.guard();

   const U32 objects = in.count(16);
   out.w32[Objects] = objects;
   for (U32 i = 0; i < objects && !in.failed(); i++)
   {
      in.copy32(4);
      out.putS32(-1);
      out.putS32(-1);
   }
   out.guard();
   const U32 decals = in.count(16);
   out.w32[Decals] = decals;
   for (U32 i = 0; i < decals && !in.failed(); i++)
   {
      in.copy32(4);
      out.putS32(-1);
   }
   out.guard();
   const U32 ifls = in.count(8);
   out.w32[IflMaterials] = ifls;
   for (U32 i = 0; i < ifls && !in.failed(); i++)
   {
      in.copy32(2);
      for (U32 k = 0; k < 3; k++)
         out.put32(0);
   }
   out.guard();

   // Subshapes: their first nodes, objects and decals; the counts follow from them.
   const U32 subShapes = in.count(12);
   out.w32[SubShapes] = subShapes;
   std::vector<S32> firsts[3];
   for (U32 array = 0; array < 3 && !in.failed(); array++)
   {
      if (array)
         in.get32();
      for (U32 i = 0; i < subShapes && !in.failed(); i++)
         firsts[array].push_back(S32(in.get32()));
   }
   for (U32 array = 0; array < 3 && !in.failed(); array++)
      for (S32 first : firsts[array])
         out.putS32(first);
   out.guard();
   const U32 totals[3] = {nodes, objects, decals};
   for (U32 array = 0; array < 3 && !in.failed(); array++)
      for (U32 i = 0; i < subShapes; i++)
      {
         // Damaged firsts give nonsense counts that the shape's checks refuse; the arithmetic wraps.
         const U32 next = i + 1 < subShapes ? U32(firsts[array][i + 1]) : totals[array];
         out.put32(next - U32(firsts[array][i]));
      }
   out.guard();

   if (version < 16)
   {
      const U32 entries = in.count(4);
      out.put32(entries);
      in.copy32(entries);
   }
   std::vector<S32> oldKeyframes;
   if (version < 17)
   {
      const U32 keyframes = in.count(12);
      for (U32 i = 0; i < keyframes * 3 && !in.failed(); i++)
         oldKeyframes.push_back(S32(in.get32()));
   }

   // Node states: rotations to the 16-bit buffer, translations to the 32-bit one.
   const U32 states = in.count(20);
   out.w32[NodeStates] = states;
   const size_t rotationsAt = out.w16.size();
   std::vector<U32> translations;
   for (U32 i = 0; i < states && !in.failed(); i++)
   {
      in.copy16(4);
      for (U32 k = 0; k < 3; k++)
         translations.push_back(in.get32());
   }
   const size_t translationsAt = out.w32.size();
   out.w32.insert(out.w32.end(), translations.begin(), translations.end());
   out.guard();

   const U32 objectStates = in.count(12);
   out.w32[ObjectStates] = objectStates;
   const size_t objectStatesAt = out.w32.size();
   in.copy32(objectStates * 3);
   out.guard();
   const U32 decalStates = in.count(4);
   U32 decalStateWords = decalStates;
   if (version < 14)
   {
      for (U32 i = 0; i < decals; i++)
         out.putS32(-1);
      decalStateWords += decals;
   }
   out.w32[DecalStates] = decalStateWords;
   const size_t decalStatesAt = out.w32.size() - (decalStateWords - decalStates);
   in.copy32(decalStates);
   out.guard();
   const U32 triggers = in.count(8);
   out.w32[Triggers] = triggers;
   in.copy32(triggers * 2);
   out.guard();

   const U32 details = in.count(16);
   out.w32[Details] = details;
   for (U32 i = 0; i < details && !in.failed(); i++)
   {
      in.copy32(4);
      F32 size;
      std::memcpy(&size, &out.w32.back(), 4);
      if (size >= 0.0f)
      {
         out.w32[SmallestSize] = U32(S32(std::min(size, 2147483520.0f)));
         out.w32[SmallestDetail] = i;
      }
      const F32 unused = -1.0f;
      U32 bits;
      std::memcpy(&bits, &unused, 4);
      out.put32(bits);
      out.put32(bits);
      out.put32(0);
   }
   out.guard();
   if (in.failed())
      return false;

   const U32 sequenceCount = in.count(16);
   sequences.resize(sequenceCount);
   for (Sequence& sequence : sequences)
      if (in.failed() || !sequence.read(stream))
         return false;

   const U32 meshes = in.count(4);
   out.w32[Meshes] = meshes;
   for (U32 i = 0; i < meshes && !in.failed(); i++)
   {
      const U32 type = in.get32();
      out.put32(type);
      in.readMesh(type, version);
   }
   out.guard();

   const U32 names = in.count(4);
   out.w32[Names] = names;
   for (U32 i = 0; i < names && !in.failed(); i++)
   {
      const U32 length = in.count(1);
      for (U32 k = 0; k < length && !in.failed(); k++)
         out.w8.push_back(in.get8());
      out.w8.push_back(0);
   }
   out.guard();
   if (in.failed())
      return false;

   if (in.get32())
   {
      delete materialList;
      materialList = new TSMaterialList;
      if (!materialList->read(stream))
         return false;
      if (exporterVersion < 116)
         for (U32 i = 0; i < materialList->size(); i++)
         {
            const U32 flags = materialList->getFlags(i);
            if ((flags & TSMaterialList::Translucent) && !(flags & (TSMaterialList::SWrap | TSMaterialList::TWrap)))
               materialList->setFlags(i, flags | TSMaterialList::MipMapZeroBorder);
         }
   }
   if (in.failed())
      return false;

   // Room for each detail's first skin and skin count, filled once they are read.
   const size_t skinTables = out.w32.size();
   out.w32.resize(skinTables + 2 * size_t(details), 0);
   out.guard();
   const U32 skins = in.count(4);
   out.w32[Skins] = skins;
   for (U32 i = 0; i < skins && !in.failed(); i++)
      in.readMesh(TSMesh::SkinMeshType, version);
   out.guard();
   if (skins)
   {
      const U32 total = in.get32();
      std::vector<S32> firstSkin;
      for (U32 i = 0; i < details && !in.failed(); i++)
         firstSkin.push_back(S32(in.get32()));
      for (U32 i = 0; i < details && !in.failed(); i++)
      {
         const U32 next = i + 1 < details ? U32(firstSkin[i + 1]) : total;
         out.w32[skinTables + i] = U32(firstSkin[i]);
         out.w32[skinTables + details + i] = next - U32(firstSkin[i]);
      }
   }
   out.guard();
   if (in.failed())
      return false;

   if (version < 17)
      for (Sequence& sequence : sequences)
      {
         fixupOldSequence(sequence, oldKeyframes);
         const S64 keys = sequence.numKeyframes;
         auto transpose = [&](auto* data, size_t entryWords, S64 base, S64 members, S64 total) {
            if (members == 0 || keys <= 1)
               return true;
            if (base < 0 || base + members * keys > total)
               return false;
            keyframeOrderToMemberOrder(data + size_t(base) * entryWords, entryWords, size_t(members), size_t(keys));
            return true;
         };
         TSIntegerSet objectSet = sequence.visMatters;
         objectSet.overlap(sequence.frameMatters);
         objectSet.overlap(sequence.matFrameMatters);
         const S64 nodeMembers = sequence.rotationMatters.count();
         if (!transpose(out.w16.data() + rotationsAt, 4, sequence.baseRotation, nodeMembers, S64(states)) ||
             !transpose(out.w32.data() + translationsAt, 3, sequence.baseTranslation, nodeMembers, S64(states)) ||
             !transpose(out.w32.data() + objectStatesAt, 3, sequence.baseObjectState, objectSet.count(),
                        S64(objectStates)) ||
             !transpose(out.w32.data() + decalStatesAt, 1, sequence.baseDecalState, sequence.decalMatters.count(),
                        S64(decalStates)))
            return false;
      }

   // One buffer: the 32-bit words, the 16-bit words padded to a whole word, the bytes likewise.
   if (out.w16.size() % 2)
      out.w16.push_back(0);
   while (out.w8.size() % 4)
      out.w8.push_back(0);
   size32 = S32(out.w32.size());
   size16 = S32(out.w16.size());
   size8 = S32(out.w8.size());
   buffer.resize(out.w32.size() + out.w16.size() / 2 + out.w8.size() / 4);
   std::memcpy(buffer.data(), out.w32.data(), out.w32.size() * 4);
   std::memcpy(buffer.data() + out.w32.size(), out.w16.data(), out.w16.size() * 2);
   std::memcpy(buffer.data() + out.w32.size() + out.w16.size() / 2, out.w8.data(), out.w8.size());
   return true;
}

void TSShape::fixupOldSequence(Sequence& sequence, const std::vector<S32>& oldKeyframes)
{
   const S32 keys = sequence.numKeyframes;
   const S32 first = sequence.oldFirstKeyframe;
   if (keys <= 0 || first < 0 || size_t(first) * 3 + 2 >= oldKeyframes.size())
      return;
   const S32 nodeStart = oldKeyframes[size_t(first) * 3];
   const S32 objectStart = oldKeyframes[size_t(first) * 3 + 1];
   const S32 decalStart = oldKeyframes[size_t(first) * 3 + 2];
   TSIntegerSet objectSet = sequence.visMatters;
   objectSet.overlap(sequence.frameMatters);
   objectSet.overlap(sequence.matFrameMatters);
   sequence.baseRotation = sequence.rotationMatters.testAll() ? nodeStart : 0;
   sequence.baseTranslation = sequence.baseRotation;
   if (objectSet.testAll())
      sequence.baseObjectState = objectStart;
   sequence.baseDecalState = sequence.decalMatters.testAll() ? decalStart : 0;
   sequence.oldFirstKeyframe = 0;
}
