/*
 * Files resource objects in a chained hash table under a pair of interned strings, path and name.
 * Hashing and lookup use the pointers, not the characters, so callers must pass interned pointers;
 * internPath makes one from a canonical path. The chains run through the objects' own nextEntry,
 * and the destructor frees just the bucket array. Chain order matters because the first match
 * wins: insert puts an object in front, pushBehind moves it further back.
 */
#include "core/resDictionary.h"

#include "core/resManager.h"
#include "platform/platformFile.h"

#include <cstdint>
#include <vector>

ResDictionary::ResDictionary() : mBucketCount(InitialBucketCount)
{
   mBuckets = new ResourceObject*[mBucketCount]();
}

ResDictionary::~ResDictionary()
{
   delete[] mBuckets;
}

char* ResDictionary::makeCanonicalPath(const char* path, char* buffer, U32 size)
{
   Platform::makeFullPath(path, buffer, size);
   // Drop "." components that the full form may keep ("/game/." or "/game/./art"), so every
   // spelling of a directory gives one key.
   char* out = buffer;
   // Compacts in place, as out never overtakes in. In "/game/./art" the "/." is skipped and
   // copying resumes at "/art"; a name such as "/.cfg" is kept, since its dot is not a whole
   // component.
   for (const char* in = buffer; *in;)
   {
      if (in[0] == '/' && in[1] == '.' && (in[2] == '/' || in[2] == 0))
      {
         in += 2;
         continue;
      }
      *out++ = *in++;
   }
   *out = 0;
   // A path made of nothing but "/." parts shrinks to empty, so the root is put back.
   if (out == buffer)
   {
      buffer[0] = '/';
      buffer[1] = 0;
   }
   return buffer;
}

InternedString ResDictionary::internPath(const char* path)
{
   char full[1024];
   if (!path)
      return nullptr;
   return StringTable->insert(makeCanonicalPath(path, full, sizeof(full)));
}

U32 ResDictionary::bucketOf(InternedString path, InternedString name) const
{
   const uintptr_t key = reinterpret_cast<uintptr_t>(path) / 4 + reinterpret_cast<uintptr_t>(name) / 4;
   return U32(key % mBucketCount);
}

void ResDictionary::insert(ResourceObject* object)
{
   ResourceObject*& head = mBuckets[bucketOf(object->path, object->name)];
   object->nextEntry = head;
   head = object;
   if (++mEntryCount > mBucketCount)
      grow();
}

void ResDictionary::grow()
{
   // Collect every chain in order and rebuild front to back, so objects with the same key keep
   // their order.
   std::vector<ResourceObject*> all;
   all.reserve(mEntryCount);
   for (U32 i = 0; i < mBucketCount; ++i)
      for (ResourceObject* walk = mBuckets[i]; walk; walk = walk->nextEntry)
         all.push_back(walk);
   delete[] mBuckets;
   // Twice the count less one is odd again: 101 buckets become 201.
   mBucketCount = mBucketCount * 2 - 1;
   mBuckets = new ResourceObject*[mBucketCount]();
   // Goes from last to first because each object is put at the head: with A before B, B is placed
   // first and A then lands in front of it.
   for (size_t i = all.size(); i-- > 0;)
   {
      ResourceObject*& head = mBuckets[bucketOf(all[i]->path, all[i]->name)];
      all[i]->nextEntry = head;
      head = all[i];
   }
}

void ResDictionary::remove(ResourceObject* object)
{
   // The bucket is worked out again from path and name, so neither may change while the object is
   // filed.
   for (ResourceObject** link = &mBuckets[bucketOf(object->path, object->name)]; *link; link = &(*link)->nextEntry)
      if (*link == object)
      {
         *link = object->nextEntry;
         object->nextEntry = nullptr;
         --mEntryCount;
         return;
      }
}

void ResDictionary::pushBehind(ResourceObject* object, U32 flagMask)
{
   remove(object);
   ResourceObject** link = &mBuckets[bucketOf(object->path, object->name)];
   // Passes the leading run of objects with a bit of flagMask, whatever their keys: in a chain of
   // flagged, flagged, plain, the object lands third.
   while (*link && ((*link)->flags & flagMask))
      link = &(*link)->nextEntry;
   object->nextEntry = *link;
   *link = object;
   // Makes up for the one that remove took off the count.
   ++mEntryCount;
}

ResourceObject* ResDictionary::find(InternedString path, InternedString name) const
{
   for (ResourceObject* walk = mBuckets[bucketOf(path, name)]; walk; walk = walk->nextEntry)
      if (walk->path == path && walk->name == name)
         return walk;
   return nullptr;
}

ResourceObject* ResDictionary::findWithout(InternedString path, InternedString name, U32 excludedFlags) const
{
   for (ResourceObject* walk = mBuckets[bucketOf(path, name)]; walk; walk = walk->nextEntry)
      if (walk->path == path && walk->name == name && !(walk->flags & excludedFlags))
         return walk;
   return nullptr;
}

ResourceObject* ResDictionary::findZipEntry(InternedString path, InternedString name, InternedString zipPath,
                                            InternedString zipName) const
{
   for (ResourceObject* walk = mBuckets[bucketOf(path, name)]; walk; walk = walk->nextEntry)
      if (walk->path == path && walk->name == name && walk->zipPath == zipPath && walk->zipName == zipName &&
          (walk->flags & ResourceObject::ZipEntry))
         return walk;
   return nullptr;
}
