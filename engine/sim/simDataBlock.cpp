#include "sim/simDataBlock.h"

#include "console/console.h"
#include "sim/simBase.h"

IMPLEMENT_CO_DATABLOCK_V1(SimDataBlock);

SimObjectId SimDataBlock::sNextDataBlockId = SimDataBlock::FirstDataBlockId;
S32 SimDataBlock::sModificationCounter = 0;

void SimDataBlock::resetIds()
{
   sNextDataBlockId = FirstDataBlockId;
   sModificationCounter = 0;
}

bool SimDataBlock::assignId()
{
   if (getId() >= FirstDataBlockId && getId() <= LastDataBlockId)
      return true;
   // Ids past the range would run into the message ids and then the dynamic ids of other objects.
   if (sNextDataBlockId > LastDataBlockId)
   {
      Con::error("SimDataBlock::assignId - No more datablock ids available (%d datablocks at most).",
                 S32(LastDataBlockId - FirstDataBlockId + 1));
      mIdRefused = true;
      return false;
   }
   setId(sNextDataBlockId++);
   return true;
}

bool SimDataBlock::onAdd()
{
   // A datablock refused an id never registers, whoever tries to register it afterwards.
   if (mIdRefused)
      return false;
   if (!Parent::onAdd())
      return false;
   mModificationKey = ++sModificationCounter;
   if (getId() >= FirstDataBlockId && getId() <= LastDataBlockId)
      if (SimGroup* group = Sim::getDataBlockGroup())
         group->addObject(this);
   return true;
}

void SimDataBlock::onStaticModified(const char* fieldName, const char* value)
{
   mModificationKey = sModificationCounter++;
}
