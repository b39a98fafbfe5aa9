#pragma once
// The simulation object model in one include: SimObject, SimSet, SimGroup, SimDataBlock, the events
// and the Sim:: manager functions.

#include "console/simDataBlock.h"
#include "console/simEvent.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "console/simSet.h"

/// The group that holds every datablock (a SimGroup without a class record of its own).
class SimDataBlockGroup : public SimGroup
{
public:
   SimDataBlockGroup() = default;
};
