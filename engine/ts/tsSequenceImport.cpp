// Sequence files: the animation of another export of the same model, added to a loaded shape with
// its nodes mapped by name. Everything is read and checked before anything is added, so a refused
// file leaves the shape's animation as it was.

#include "console/console.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "ts/tsShape.h"

#include <cstring>
#include <string>

namespace
{
   U32 bytesLeft(Stream& stream)
   {
      return stream.getStreamSize() - stream.getPosition();
   }

   /// Reads count and then count records of wordsEach 32-bit words, bounded by the bytes left.
   template <typename T>
   bool readArray(Stream& stream, std::vector<T>& out, U32 bytesEach)
   {
      U32 count = 0;
      if (!stream.read(&count) || count > bytesLeft(stream) / bytesEach)
         return false;
      out.resize(count);
      return count == 0 || stream.read(count * U32(sizeof(T)), out.data());
   }

   bool readQuats(Stream& stream, std::vector<Quat16>& out, U32 count)
   {
      if (count > bytesLeft(stream) / 8)
         return false;
      out.resize(count);
      return count == 0 || stream.read(count * 8, out.data());
   }

   bool readPoints(Stream& stream, std::vector<Point3F>& out, U32 count)
   {
      if (count > bytesLeft(stream) / 12)
         return false;
      out.resize(count);
      return count == 0 || stream.read(count * 12, out.data());
   }

   /// Moves a table index by an offset; a damaged index wraps and is refused by the checks after.
   S32 moved(S32 index, S32 offset)
   {
      return S32(U32(index) + U32(offset));
   }

   TSIntegerSet remap(const TSIntegerSet& set, const std::vector<S32>& nodeMap)
   {
      TSIntegerSet mapped;
      for (U32 i = set.start(); i < TSIntegerSet::MaxSize; set.next(i))
         if (i < nodeMap.size())
            mapped.set(U32(nodeMap[i]));
      return mapped;
   }
}

S32 TSShape::readName(Stream& stream, bool add)
{
   U32 length = 0;
   if (!stream.read(&length) || length == 0 || length > bytesLeft(stream) || length > 4096)
      return -1;
   std::string name(length, '\0');
   if (!stream.read(length, name.data()))
      return -1;
   name.resize(std::strlen(name.c_str()));
   const S32 found = findName(name.c_str());
   if (found >= 0 || !add || name.empty())
      return found;
   names.push_back(StringTable->insert(name.c_str()));
   return S32(names.size()) - 1;
}

bool TSShape::importSequences(Stream& stream)
{
   U32 version = 0;
   if (!stream.read(&version))
      return false;
   if (version > U32(CurrentVersion))
   {
      Con::error("Sequence import failed:  shape exporter newer than running executable.");
      return false;
   }
   // Older key-frame layouts are not read from sequence files.
   if (version < 17)
   {
      Con::error("Sequence import failed:  sequence file of version %u is too old.", version);
      return false;
   }
   smReadVersion = S32(version);

   // Names map to nodes: the n-th occurrence of a name to the shape's n-th node of that name.
   U32 nodeCount = 0;
   if (!stream.read(&nodeCount) || nodeCount > bytesLeft(stream) / 4 || nodeCount > TSIntegerSet::MaxSize)
      return false;
   std::vector<S32> nodeMap;
   for (U32 i = 0; i < nodeCount; i++)
   {
      const size_t namesNow = names.size();
      const S32 nameIndex = readName(stream, true);
      S32 seen = 0;
      for (U32 j = 0; j < i; j++)
         if (nodes[nodeMap[j]].nameIndex == nameIndex)
            seen++;
      S32 node = -1;
      for (S32 n = 0, match = 0; n < nodes.count && nameIndex >= 0; n++)
         if (nodes[n].nameIndex == nameIndex && match++ == seen)
         {
            node = n;
            break;
         }
      if (node < 0)
      {
         const char* name = nameIndex >= 0 ? names[size_t(nameIndex)] : "";
         if (nameIndex >= 0 && seen > 0)
            Con::error("Sequence import failed: sequence node \"%s\" duplicated more in sequence than in shape.", name);
         else
            Con::error("Sequence import failed:  sequence node \"%s\" not found in base shape.", name);
         // A name added for this node alone goes again.
         if (names.size() > namesNow)
            names.resize(namesNow);
         return false;
      }
      nodeMap.push_back(node);
   }

   U32 exportedNodes = 0, exportedObjectStates = 0;
   if (!stream.read(&exportedNodes) || !stream.read(&exportedObjectStates))
      return false;

   const S32 m = S32(nodeCount);
   const S32 rotationOffset = S32(nodeRotations.size()) - (version < 22 ? m : 0);
   const S32 translationOffset = S32(nodeTranslations.size()) - (version < 22 ? m : 0);
   const S32 uniformOffset = S32(nodeUniformScales.size());
   const S32 alignedOffset = S32(nodeAlignedScales.size());
   const S32 arbitraryOffset = S32(nodeArbitraryScaleFactors.size());
   const S32 groundOffset = version < 22 ? 0 : S32(groundTranslations.size());
   const S32 triggerOffset = S32(triggers.size());

   std::vector<Quat16> newRotations, newArbitraryRots, newGroundRots;
   std::vector<Point3F> newTranslations, newAligned, newArbitraryFactors, newGroundTranslations;
   std::vector<F32> newUniform;
   if (version < 22)
   {
      U32 count = 0;
      if (!stream.read(&count) || count > bytesLeft(stream) / 20)
         return false;
      newRotations.resize(count);
      newTranslations.resize(count);
      for (U32 i = 0; i < count; i++)
         if (!stream.read(8, &newRotations[i]) || !stream.read(12, &newTranslations[i]))
            return false;
   }
   else
   {
      U32 count = 0;
      if (!stream.read(&count) || !readQuats(stream, newRotations, count) || !readArray(stream, newTranslations, 12) ||
          !readArray(stream, newUniform, 4) || !readArray(stream, newAligned, 12))
         return false;
      if (!stream.read(&count) || !readQuats(stream, newArbitraryRots, count) ||
          !readPoints(stream, newArbitraryFactors, count))
         return false;
      if (!stream.read(&count) || !readPoints(stream, newGroundTranslations, count) ||
          !readQuats(stream, newGroundRots, count))
         return false;
   }

   U32 ignored = 0, sequenceCount = 0;
   if (!stream.read(&ignored) || !stream.read(&sequenceCount) || sequenceCount > bytesLeft(stream) / 16)
      return false;
   std::vector<Sequence> newSequences(sequenceCount);
   for (Sequence& sequence : newSequences)
   {
      sequence.nameIndex = readName(stream, true);
      if (sequence.nameIndex < 0 || !sequence.read(stream, false))
         return false;
      if (version > 16)
      {
         sequence.baseRotation = moved(sequence.baseRotation, rotationOffset);
         sequence.baseTranslation = moved(sequence.baseTranslation, translationOffset);
      }
      if (version >= 22)
      {
         if (sequence.animatesArbitraryScale())
            sequence.baseScale = moved(sequence.baseScale, arbitraryOffset);
         else if (sequence.animatesAlignedScale())
            sequence.baseScale = moved(sequence.baseScale, alignedOffset);
         else if (sequence.animatesUniformScale())
            sequence.baseScale = moved(sequence.baseScale, uniformOffset);
      }
      sequence.rotationMatters = remap(sequence.rotationMatters, nodeMap);
      sequence.translationMatters = remap(sequence.translationMatters, nodeMap);
      sequence.scaleMatters = remap(sequence.scaleMatters, nodeMap);
      sequence.firstTrigger = moved(sequence.firstTrigger, triggerOffset);
      sequence.firstGroundFrame = moved(sequence.firstGroundFrame, groundOffset);
   }
   std::vector<Trigger> newTriggers;
   if (version >= 9 && !readArray(stream, newTriggers, 8))
      return false;

   // Everything read: add it, check it as a whole, and take it back if it does not hold.
   const size_t sizes[] = {nodeRotations.size(), nodeTranslations.size(), nodeUniformScales.size(),
                           nodeAlignedScales.size(), nodeArbitraryScaleRots.size(), nodeArbitraryScaleFactors.size(),
                           groundTranslations.size(), groundRotations.size(), sequences.size(), triggers.size()};
   nodeRotations.insert(nodeRotations.end(), newRotations.begin(), newRotations.end());
   nodeTranslations.insert(nodeTranslations.end(), newTranslations.begin(), newTranslations.end());
   nodeUniformScales.insert(nodeUniformScales.end(), newUniform.begin(), newUniform.end());
   nodeAlignedScales.insert(nodeAlignedScales.end(), newAligned.begin(), newAligned.end());
   nodeArbitraryScaleRots.insert(nodeArbitraryScaleRots.end(), newArbitraryRots.begin(), newArbitraryRots.end());
   nodeArbitraryScaleFactors.insert(nodeArbitraryScaleFactors.end(), newArbitraryFactors.begin(),
                                    newArbitraryFactors.end());
   groundTranslations.insert(groundTranslations.end(), newGroundTranslations.begin(), newGroundTranslations.end());
   groundRotations.insert(groundRotations.end(), newGroundRots.begin(), newGroundRots.end());
   if (version < 22)
      // Ground frames lived among the node states: they move to the ground vectors.
      for (Sequence& sequence : newSequences)
      {
         const S64 first = S64(sequence.firstGroundFrame) + rotationOffset;
         if (sequence.numGroundFrames < 0 ||
             (sequence.numGroundFrames > 0 && (first < 0 || first + sequence.numGroundFrames > S64(nodeRotations.size()))))
            sequence.numGroundFrames = -1;
         else
         {
            const S32 start = S32(groundTranslations.size());
            for (S32 i = 0; i < sequence.numGroundFrames; i++)
            {
               groundTranslations.push_back(nodeTranslations[size_t(first + i)]);
               groundRotations.push_back(nodeRotations[size_t(first + i)]);
            }
            sequence.firstGroundFrame = start;
         }
         sequence.baseScale = 0;
      }
   sequences.insert(sequences.end(), newSequences.begin(), newSequences.end());
   triggers.insert(triggers.end(), newTriggers.begin(), newTriggers.end());
   if (!validate())
   {
      nodeRotations.resize(sizes[0]);
      nodeTranslations.resize(sizes[1]);
      nodeUniformScales.resize(sizes[2]);
      nodeAlignedScales.resize(sizes[3]);
      nodeArbitraryScaleRots.resize(sizes[4]);
      nodeArbitraryScaleFactors.resize(sizes[5]);
      groundTranslations.resize(sizes[6]);
      groundRotations.resize(sizes[7]);
      sequences.resize(sizes[8]);
      triggers.resize(sizes[9]);
      return false;
   }
   init();
   return true;
}
