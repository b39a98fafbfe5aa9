#pragma once
// The simulation object model in one include: SimObject, SimSet, SimGroup, SimDataBlock, the events
// and the Sim:: manager functions.

#include "sim/simDataBlock.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "sim/simObject.h"
#include "sim/simSet.h"

/// The group that holds every datablock (a SimGroup without a class record of its own).
class SimDataBlockGroup : public SimGroup
{
public:
   SimDataBlockGroup() = default;
};
