/*
 * Records published interfaces by type, name and owner, and finds them again by wildcard patterns.
 * Adding runs the same search first to refuse duplicates. The cache holds plain pointers and owns
 * none of the interfaces, so clearing it only forgets them.
 */
#include "component/componentInterface.h"

#include "component/simComponent.h"
#include "core/findMatch.h"

SimComponent* ComponentInterface::getOwner() const
{
   return static_cast<SimComponent*>(mInterfaceOwner.get());
}

void ComponentInterface::setOwner(SimComponent* owner)
{
   mInterfaceOwner = owner;
}

bool ComponentInterfaceCache::add(const char* type, const char* name, SimComponent* owner, ComponentInterface* interface)
{
   // Type and name act as patterns here: a null one matches everything, so adding with both null
   // is refused once this owner has an entry.
   if (!mEntries.empty() && enumerate(nullptr, type, name, owner, false) > 0)
      return false;
   Entry entry;
   entry.interface = interface;
   entry.type = type ? StringTable->insert(type) : nullptr;
   entry.name = name ? StringTable->insert(name) : nullptr;
   entry.owner = owner;
   mEntries.push_back(entry);
   return true;
}

void ComponentInterfaceCache::clear()
{
   mEntries.clear();
}

U32 ComponentInterfaceCache::enumerate(InterfaceList* list, const char* typePattern, const char* namePattern,
                                       SimComponent* owner, bool notOwner) const
{
   U32 count = 0;
   for (const Entry& entry : mEntries)
   {
      // For an entry of the given owner the comparison is true, so it is skipped only when
      // notOwner is true.
      if (owner && (entry.owner == owner) == notOwner)
         continue;
      // An entry without a type or name matches only when no pattern asks for one.
      if (typePattern && (!entry.type || !FindMatch::isMatch(typePattern, entry.type, false)))
         continue;
      if (namePattern && (!entry.name || !FindMatch::isMatch(namePattern, entry.name, false)))
         continue;
      count++;
      if (list)
         list->push_back(entry.interface);
   }
   return count;
}
