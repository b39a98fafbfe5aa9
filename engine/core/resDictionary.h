#pragma once
// ResDictionary: the resource manager's hash of objects by (directory, file name). Keys are
// interned strings compared by pointer, so directories are interned in their full form. Objects
// with the same key stay in the order the manager gives them: the first one is what a lookup
// finds.

#include "core/stringTable.h"
#include "platform/types.h"

class ResourceObject;

class ResDictionary
{
public:
   enum
   {
      InitialBucketCount = 1023,
   };

   ResDictionary();
   ~ResDictionary();
   ResDictionary(const ResDictionary&) = delete;
   ResDictionary& operator=(const ResDictionary&) = delete;

   /// The full form of a path with "." components removed, written into buffer.
   static char* makeCanonicalPath(const char* path, char* buffer, U32 size);
   /// The dictionary key of a directory: its canonical full form, interned without case.
   static InternedString internPath(const char* path);

   /// Puts the object (path and name set) at the front of its bucket.
   void insert(ResourceObject* object);
   void remove(ResourceObject* object);
   /// Moves the object in its bucket in front of the first object that has none of the flags.
   void pushBehind(ResourceObject* object, U32 flagMask);

   /// The first object with the key.
   ResourceObject* find(InternedString path, InternedString name) const;
   /// The first object with the key that has none of the flags in excludedFlags.
   ResourceObject* findWithout(InternedString path, InternedString name, U32 excludedFlags) const;
   /// The zip entry of that archive with the key.
   ResourceObject* findZipEntry(InternedString path, InternedString name, InternedString zipPath,
                                InternedString zipName) const;

   U32 getEntryCount() const { return mEntryCount; }
   U32 getBucketCount() const { return mBucketCount; }

private:
   U32 bucketOf(InternedString path, InternedString name) const;
   void grow();

   ResourceObject** mBuckets;
   U32 mBucketCount;
   U32 mEntryCount = 0;
};
