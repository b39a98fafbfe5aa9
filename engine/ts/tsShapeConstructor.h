#pragma once
// A datablock that attaches extra animation to a shape: a base ".dts" file and up to 127 sequence
// files (each optionally followed by blanks and a new name for the sequence it adds). Preloading
// imports them into the loaded shape once; anything that later loads the same shape gets them.

#include "sim/simDataBlock.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "ts/tsShape.h"

class TSShapeConstructor : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   enum : S32
   {
      MaxSequences = 127,
   };

   TSShapeConstructor();
   DECLARE_CONOBJECT(TSShapeConstructor);
   static void registerPersistentFields();

   bool preload(bool server, char* errorBuffer) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   InternedString mShape = nullptr;
   InternedString mSequence[MaxSequences];
   Resource<TSShape> hShape;
};
