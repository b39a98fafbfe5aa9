#pragma once
// NameHashMap: a hash map from a name to a value pointer, filed under `hashBytes` of the name.
//
// Lookups compare the stored name as well as its hash, so two different names that happen to
// share a hash stay two entries. Inserting never searches for an existing entry: the newest node
// for a name stands first in its chain and is the one found; removing it uncovers the older one.
// Whether the map owns its values is the owner's choice, made when clearing.

#include "core/hashFunction.h"
#include "platform/types.h"

#include <cstring>
#include <string>

template <class T>
class NameHashMap
{
public:
   explicit NameHashMap(U32 bucketCount = 64) : mBucketCount(bucketCount)
   {
      mBuckets = mBucketCount ? new Node*[mBucketCount]() : nullptr;
   }
   ~NameHashMap() { clear(false); }

   NameHashMap(const NameHashMap&) = delete;
   NameHashMap& operator=(const NameHashMap&) = delete;

   /// Case-sensitive maps compare names byte for byte; the others lower A-Z first. Set it before
   /// the first insertion.
   void setCaseSensitive(bool caseSensitive) { mCaseSensitive = caseSensitive; }
   bool isCaseSensitive() const { return mCaseSensitive; }

   void insert(T* value, const char* name)
   {
      if (!mBuckets)
         return;
      Node* node = new Node;
      node->value = value;
      node->key = makeKey(name);
      node->hash = hashBytes(node->key.data(), U32(node->key.size()), 0);
      Node*& head = mBuckets[node->hash % mBucketCount];
      node->next = head;
      head = node;
      ++mCount;
   }

   /// The value of the newest entry for the name, or null.
   T* find(const char* name) const
   {
      Node* const* link = findLink(name);
      return link ? (*link)->value : nullptr;
   }

   /// The value of the newest entry for the name that `accept(value)` takes, or null. Owners that
   /// file values of two kinds under one name pick the kind they need.
   template <class Accept>
   T* findWhere(const char* name, Accept&& accept) const
   {
      if (!mBuckets)
         return nullptr;
      const std::string key = makeKey(name);
      const U32 hash = hashBytes(key.data(), U32(key.size()), 0);
      for (Node* node = mBuckets[hash % mBucketCount]; node; node = node->next)
         if (node->hash == hash && node->key == key && accept(node->value))
            return node->value;
      return nullptr;
   }

   /// Unlinks the newest entry for the name and returns its value (null when there is none).
   T* remove(const char* name)
   {
      Node** link = findLink(name);
      if (!link)
         return nullptr;
      Node* node = *link;
      *link = node->next;
      T* value = node->value;
      delete node;
      --mCount;
      return value;
   }

   /// Unlinks the entry for the name that holds exactly this value; false when there is none.
   /// Owners of several entries with one name use it to drop a particular one.
   bool remove(const char* name, const T* value)
   {
      if (!mBuckets)
         return false;
      const std::string key = makeKey(name);
      const U32 hash = hashBytes(key.data(), U32(key.size()), 0);
      for (Node** link = &mBuckets[hash % mBucketCount]; *link; link = &(*link)->next)
      {
         Node* node = *link;
         if (node->value == value && node->hash == hash && node->key == key)
         {
            *link = node->next;
            delete node;
            --mCount;
            return true;
         }
      }
      return false;
   }

   /// Frees every node (deleting the values too when the map owns them) and the buckets; the
   /// map holds no buckets afterwards.
   void clear(bool deleteValues)
   {
      for (U32 i = 0; i < mBucketCount; ++i)
      {
         Node* node = mBuckets[i];
         while (node)
         {
            Node* next = node->next;
            if (deleteValues)
               delete node->value;
            delete node;
            node = next;
         }
      }
      delete[] mBuckets;
      mBuckets = nullptr;
      mBucketCount = 0;
      mCount = 0;
   }

   U32 size() const { return mCount; }
   U32 getBucketCount() const { return mBucketCount; }

   /// Calls fn(value) for every entry, bucket by bucket.
   template <class Fn>
   void forEach(Fn&& fn) const
   {
      for (U32 i = 0; i < mBucketCount; ++i)
         for (Node* node = mBuckets[i]; node; node = node->next)
            fn(node->value);
   }

private:
   struct Node
   {
      T* value;
      U32 hash;
      std::string key;
      Node* next;
   };

   std::string makeKey(const char* name) const
   {
      std::string key(name ? name : "");
      if (!mCaseSensitive)
         for (char& c : key)
            if (c >= 'A' && c <= 'Z')
               c = char(c - 'A' + 'a');
      return key;
   }

   Node** findLink(const char* name) const
   {
      if (!mBuckets)
         return nullptr;
      const std::string key = makeKey(name);
      const U32 hash = hashBytes(key.data(), U32(key.size()), 0);
      for (Node** link = &mBuckets[hash % mBucketCount]; *link; link = &(*link)->next)
         if ((*link)->hash == hash && (*link)->key == key)
            return link;
      return nullptr;
   }

   U32 mBucketCount;
   Node** mBuckets = nullptr;
   bool mCaseSensitive = false;
   U32 mCount = 0;
};
