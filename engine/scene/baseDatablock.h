#pragma once
// z2dBaseDatablock: the base of every datablock of the 2D scene (image maps, animations, object
// and scene configurations, collision materials). It records whether it registered successfully
// (derived datablocks clear the flag when their own set-up fails), names a default configuration
// for the objects that use it, and joins the one global set of 2D datablocks.

#include "console/consoleTypes.h"
#include "sim/datablockPointerType.h"
#include "sim/simDataBlock.h"

class SimSet;

/// A field holding a z2dBaseDatablock weakly (DatablockPtr), set by name or id and shown as the id.
DECLARE_CONSOLE_TYPE(Typez2dBaseDatablockPtr)

class z2dBaseDatablock : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   z2dBaseDatablock();
   z2dBaseDatablock(const z2dBaseDatablock&) = delete;
   z2dBaseDatablock& operator=(const z2dBaseDatablock&) = delete;

   DECLARE_CONOBJECT(z2dBaseDatablock);
   static void registerPersistentFields();

   bool onAdd() override;

   bool getIsValid() const { return mValid; }
   void setIsValid(bool valid) { mValid = valid; }
   const char* getDefaultConfig() const { return mDefaultConfig; }
   /// Stores the interned name, whatever object it names (or none).
   void setDefaultConfig(const char* name);

protected:
   bool mValid = false;
   /// Interned; the empty string when no configuration is named.
   const char* mDefaultConfig;
};

/// True when the datablock exists and registered successfully.
bool isValidDatablock(const z2dBaseDatablock* datablock);

/// The set of every registered 2D datablock; null until the first one registers.
SimSet* getZ2DDatablockSet();
