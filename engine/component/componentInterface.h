#pragma once
// Interfaces components publish so that other components find a service by type and name without
// knowing its class. An interface remembers the component that published it (a watched pointer,
// so it reads null once that component is deleted). Each component keeps a cache of the
// interfaces published into it by itself and the components below it.

#include "sim/simObject.h"
#include "core/stringTable.h"
#include "core/tVector.h"

class SimComponent;

class ComponentInterface
{
public:
   ComponentInterface() = default;
   virtual ~ComponentInterface() = default;

   /// Whether the interface has been published by a component that still exists.
   virtual bool isValid() { return !mInterfaceOwner.isNull(); }

   SimComponent* getOwner() const;
   void setOwner(SimComponent* owner);

protected:
   WatchedObjectPtr<SimObject> mInterfaceOwner;
};

/// The interface the example components share.
class SimpleComponentInterface : public ComponentInterface
{
};

/// One value of a component that others read and write through the cache, found by name.
template <typename T>
class ComponentProperty : public ComponentInterface
{
public:
   explicit ComponentProperty(const T& value = T()) : mValue(value) {}

   const T& get() const { return mValue; }
   void set(const T& value) { mValue = value; }

private:
   T mValue;
};

typedef ComponentProperty<U32> U32ComponentProperty;

class ComponentInterfaceCache
{
public:
   struct Entry
   {
      ComponentInterface* interface;
      InternedString type; ///< may be null
      InternedString name; ///< may be null
      SimComponent* owner;
   };
   typedef Vector<ComponentInterface*> InterfaceList;

   virtual ~ComponentInterfaceCache() = default;

   /// Appends an entry unless one already matches the type, name and owner; false then.
   virtual bool add(const char* type, const char* name, SimComponent* owner, ComponentInterface* interface);
   virtual void clear();
   /// Counts (and appends to list when given) the interfaces whose owner is owner (every other
   /// owner when notOwner; any owner when none is given) and whose type and name match the
   /// patterns ('*' and '?', without case; a null pattern matches everything).
   virtual U32 enumerate(InterfaceList* list, const char* typePattern, const char* namePattern, SimComponent* owner,
                         bool notOwner) const;

   U32 size() const { return mEntries.size(); }

private:
   Vector<Entry> mEntries;
};
