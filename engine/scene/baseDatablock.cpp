/*
 * Keeps registered 2D datablocks in one shared SimSet and handles the flag that tells whether
 * set-up succeeded. The onAdd method lets the parent class register first, then joins the set
 * through datablockSetForJoining, which builds it on demand, and raises mValid last. Asking
 * through getZ2DDatablockSet creates nothing, so callers have to handle null.
 */
#include "scene/baseDatablock.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

IMPLEMENT_CO_DATABLOCK_V1(z2dBaseDatablock);

namespace
{
   /// Registered by the first 2D datablock. Watched: shutting the simulation down deletes it with
   /// the root group, and a later start builds a new one.
   WatchedObjectPtr<SimSet> gDatablockSet;

   SimSet* datablockSetForJoining()
   {
      // The same test serves the first call and a call after the old set was deleted, so a restart
      // needs no separate reset.
      if (gDatablockSet.isNull())
      {
         SimSet* set = new SimSet;
         set->registerObject();
         set->setEngineOwned(true);
         if (SimGroup* root = Sim::getRootGroup())
            root->addObject(set);
         gDatablockSet = set;
      }
      return gDatablockSet;
   }
}

// ---- console type --------------------------------------------------------------------------------

IMPLEMENT_DATABLOCK_POINTER_TYPE(Typez2dBaseDatablockPtr, z2dBaseDatablock)

// ---- the datablock -------------------------------------------------------------------------------

z2dBaseDatablock::z2dBaseDatablock() : mDefaultConfig(StringTable->insert("")) {}

void z2dBaseDatablock::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("defaultConfig", TypeString, Offset(mDefaultConfig, z2dBaseDatablock));
}

bool z2dBaseDatablock::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Joined only once the parent has accepted the object, so a refused datablock is not left in
   // the set.
   datablockSetForJoining()->addObject(this);
   // Overwrites whatever the flag held before. A derived onAdd therefore finishes its own checks
   // before calling this one, or clears the flag afterwards.
   mValid = true;
   return true;
}

void z2dBaseDatablock::setDefaultConfig(const char* name)
{
   // Null is stored as the interned empty string, so mDefaultConfig is not null after this call.
   mDefaultConfig = StringTable->insert(name ? name : "");
}

bool isValidDatablock(const z2dBaseDatablock* datablock)
{
   return datablock && datablock->getIsValid();
}

SimSet* getZ2DDatablockSet()
{
   return gDatablockSet;
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(z2dBaseDatablock, setDefaultConfigDatablock, void, 3, 3, "(configName) - Names the default configuration.")
{
   object->setDefaultConfig(argv[2]);
}

CONSOLE_METHOD(z2dBaseDatablock, getDefaultConfigDatablock, const char*, 2, 2, "() - Returns the default configuration's name.")
{
   return object->getDefaultConfig();
}

CONSOLE_METHOD(z2dBaseDatablock, getDatablockClassName, const char*, 2, 2, "() - Returns the datablock's class name.")
{
   return object->getClassName();
}

CONSOLE_METHOD(z2dBaseDatablock, getIsValid, bool, 2, 2, "() - True when the datablock registered successfully.")
{
   return object->getIsValid();
}

CONSOLE_FUNCTION(getZ2DDatablockSet, S32, 1, 1, "() - Returns the id of the set of all 2D datablocks (0 before the first).")
{
   SimSet* set = getZ2DDatablockSet();
   return set ? S32(set->getId()) : 0;
}
