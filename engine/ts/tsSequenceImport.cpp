// Sequence files: the animation of another export of the same model, added to a loaded shape with
// its nodes mapped by name. Everything is read and checked before anything is added, so a refused
// file leaves the shape's animation as it was.

#include "console/console.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "ts/tsKeyframeOrder.h"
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

   /// A file whose counts or data do not hold: refused before anything is added.
   bool damagedFile()
   {
      Con::error("Sequence import failed:  damaged sequence file.");
      return false;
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

bool TSShape::fixupImportedOldSequence(Sequence& sequence, const std::vector<S32>& oldKeyframes,
                                       std::vector<Quat16>& newRotations, std::vector<Point3F>& newTranslations)
{
   // A sequence with key frames names its first one among the records; one outside them has no
   // states to start from.
   const S64 keys = sequence.numKeyframes;
   const S64 first = sequence.oldFirstKeyframe;
   if (keys > 0 && (first < 0 || first * 3 + 2 >= S64(oldKeyframes.size())))
      return false;
   fixupOldSequence(sequence, oldKeyframes);

   // The node states this file adds go from key-frame order to member order. They must lie
   // among them: reordering the shape's own would break the sequences it already has. The object
   // and decal states an old sequence names are the base shape's, already in member order, and
   // stay as they are.
   const S64 members = sequence.rotationMatters.count();
   if (members == 0 || keys <= 1)
      return true;
   const S64 start = S64(sequence.baseRotation) - S64(nodeRotations.size());
   if (start < 0 || start + members * keys > S64(newRotations.size()))
      return false;
   keyframeOrderToMemberOrder(newRotations.data() + start, 1, size_t(members), size_t(keys));
   keyframeOrderToMemberOrder(newTranslations.data() + start, 1, size_t(members), size_t(keys));
   return true;
}

bool TSShape::importSequences(Stream& stream)
{
   U32 version = 0;
   if (!stream.read(&version))
      return damagedFile();
   if (version > U32(CurrentVersion))
   {
      Con::error("Sequence import failed:  shape exporter newer than running executable.");
      return false;
   }
   smReadVersion = S32(version);

   // Names map to nodes: the n-th occurrence of a name to the shape's n-th node of that name.
   U32 nodeCount = 0;
   if (!stream.read(&nodeCount) || nodeCount > bytesLeft(stream) / 4 || nodeCount > TSIntegerSet::MaxSize)
      return damagedFile();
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
      return damagedFile();

   // Version 16 and below: where each key frame's node, object and decal states start. Node
   // states count in this file's list, which goes after the shape's own; object states count in
   // the exporting shape's table, whose last states are taken to be the base shape's last ones.
   std::vector<S32> oldKeyframes;
   if (version < 17)
   {
      U32 records = 0;
      if (!stream.read(&records) || records > bytesLeft(stream) / 12)
         return damagedFile();
      oldKeyframes.resize(size_t(records) * 3);
      if (records && !stream.read(records * 12, oldKeyframes.data()))
         return damagedFile();
      const S32 objectShift = S32(U32(objectStates.count) - exportedObjectStates);
      for (size_t r = 0; r < records; r++)
      {
         oldKeyframes[3 * r] = moved(oldKeyframes[3 * r], S32(nodeRotations.size()));
         oldKeyframes[3 * r + 1] = moved(oldKeyframes[3 * r + 1], objectShift);
      }
   }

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
         return damagedFile();
      newRotations.resize(count);
      newTranslations.resize(count);
      for (U32 i = 0; i < count; i++)
         if (!stream.read(8, &newRotations[i]) || !stream.read(12, &newTranslations[i]))
            return damagedFile();
   }
   else
   {
      U32 count = 0;
      if (!stream.read(&count) || !readQuats(stream, newRotations, count) || !readArray(stream, newTranslations, 12) ||
          !readArray(stream, newUniform, 4) || !readArray(stream, newAligned, 12))
         return damagedFile();
      if (!stream.read(&count) || !readQuats(stream, newArbitraryRots, count) ||
          !readPoints(stream, newArbitraryFactors, count))
         return damagedFile();
      if (!stream.read(&count) || !readPoints(stream, newGroundTranslations, count) ||
          !readQuats(stream, newGroundRots, count))
         return damagedFile();
   }

   U32 ignored = 0, sequenceCount = 0;
   if (!stream.read(&ignored) || !stream.read(&sequenceCount) || sequenceCount > bytesLeft(stream) / 16)
      return damagedFile();
   std::vector<Sequence> newSequences(sequenceCount);
   for (Sequence& sequence : newSequences)
   {
      sequence.nameIndex = readName(stream, true);
      if (sequence.nameIndex < 0 || !sequence.read(stream, false))
         return damagedFile();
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
      if (version < 17 && !fixupImportedOldSequence(sequence, oldKeyframes, newRotations, newTranslations))
         return damagedFile();
   }
   std::vector<Trigger> newTriggers;
   if (version >= 9 && !readArray(stream, newTriggers, 8))
      return damagedFile();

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
      return damagedFile();
   }
   init();
   return true;
}
