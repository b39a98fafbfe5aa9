#include "ts/tsShapeConstructor.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stream.h"
#include "core/stringFunctions.h"

#include <cstdio>
#include <string>

IMPLEMENT_CO_DATABLOCK_V1(TSShapeConstructor);

TSShapeConstructor::TSShapeConstructor()
{
   for (InternedString& sequence : mSequence)
      sequence = nullptr;
}

void TSShapeConstructor::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("Media");
   addField("baseShape", TypeFilename, Offset(mShape, TSShapeConstructor));
   endFieldGroup("Media");
   beginFieldGroup("Sequences");
   static char names[MaxSequences][16];
   for (S32 i = 0; i < MaxSequences; i++)
   {
      std::snprintf(names[i], sizeof(names[i]), "sequence%i", i);
      addField(names[i], TypeFilename, U32(Offset(mSequence, TSShapeConstructor) + i * sizeof(InternedString)));
   }
   endFieldGroup("Sequences");
}

bool TSShapeConstructor::preload(bool server, char* errorBuffer)
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   hShape = Resource<TSShape>(mShape);
   if (!hShape)
      return false;
   TSShape* shape = hShape;
   if (shape->sequencesConstructed)
      return true;

   bool failed = false;
   for (S32 i = 0; i < MaxSequences && mSequence[i] && *mSequence[i]; i++)
   {
      // The file name ends at the first blank or tab; what follows renames the sequence it adds.
      const std::string field = mSequence[i];
      const size_t cut = field.find_first_of(" \t");
      const std::string file = field.substr(0, cut);
      const InternedString fileName = StringTable->insert(file.c_str());
      // A file a failed preload already imported is not imported twice.
      bool imported = false;
      for (InternedString done : shape->importedSequenceFiles)
         imported |= done == fileName;
      if (imported)
         continue;
      Stream* stream = ResourceManager::openStream(file.c_str());
      if (!stream || stream->getStatus() != Stream::Ok)
      {
         if (stream)
            ResourceManager::closeStream(stream);
         std::snprintf(errorBuffer, 256, "Missing sequence %s for %s", mSequence[i], mShape ? mShape : "");
         failed = true;
         continue;
      }
      const bool ok = shape->importSequences(*stream) && stream->getStatus() == Stream::Ok;
      ResourceManager::closeStream(stream);
      if (!ok)
      {
         std::snprintf(errorBuffer, 256, "Load sequence %s failed for %s", mSequence[i], mShape ? mShape : "");
         return false;
      }
      shape->importedSequenceFiles.push_back(fileName);
      if (cut != std::string::npos && !shape->sequences.empty())
      {
         const size_t start = field.find_first_not_of(" \t", cut);
         if (start != std::string::npos)
         {
            const std::string rename = field.substr(start);
            S32 nameIndex = shape->findName(rename.c_str());
            if (nameIndex < 0)
            {
               shape->names.push_back(StringTable->insert(rename.c_str()));
               nameIndex = S32(shape->names.size()) - 1;
            }
            shape->sequences.back().nameIndex = nameIndex;
         }
      }
   }
   if (failed)
      return false;
   shape->sequencesConstructed = true;
   return true;
}

void TSShapeConstructor::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(mShape ? mShape : "");
   S32 count = 0;
   for (S32 i = 0; i < MaxSequences; i++)
      count += mSequence[i] && *mSequence[i] ? 1 : 0;
   stream->writeInt(count, 7);
   for (S32 i = 0; i < MaxSequences; i++)
      if (mSequence[i] && *mSequence[i])
         stream->writeString(mSequence[i]);
}

void TSShapeConstructor::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char text[256];
   stream->readString(text);
   mShape = StringTable->insert(text);
   const S32 count = stream->readInt(7);
   S32 i = 0;
   for (; i < count && i < MaxSequences; i++)
   {
      stream->readString(text);
      mSequence[i] = StringTable->insert(text);
   }
   for (; i < MaxSequences; i++)
      mSequence[i] = nullptr;
}
