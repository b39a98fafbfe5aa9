#pragma once
// SimDataBlock: a shared definition object (ids 3 to 1026, kept in the DataBlockGroup).

#include "sim/simObject.h"

class BitStream;

class SimDataBlock : public SimObject
{
   typedef SimObject Parent;

public:
   enum : SimObjectId
   {
      FirstDataBlockId = 3,
      LastDataBlockId = 1026,
   };

   SimDataBlock() = default;

   DECLARE_CONOBJECT(SimDataBlock);

   /// Gives the object the next datablock id when its id is outside 3..1026. False (with an error)
   /// when the datablock ids are used up.
   bool assignId();
   S32 getModificationKey() const { return mModificationKey; }

   bool onAdd() override;
   void onStaticModified(const char* fieldName, const char* value) override;

   /// Writes the datablock to a network stream; datablocks that travel override both.
   virtual void packData(BitStream* stream) {}
   virtual void unpackData(BitStream* stream) {}
   /// Prepares the datablock after loading; errorBuffer holds 256 bytes.
   virtual bool preload(bool server, char* errorBuffer) { return true; }

   static SimObjectId getNextDataBlockId() { return sNextDataBlockId; }
   static void resetIds();

private:
   S32 mModificationKey = 0;
   bool mIdRefused = false;
   static SimObjectId sNextDataBlockId;
   static S32 sModificationCounter;
};
