#pragma once
// A behaviour instance: one use of a behaviour template on an object. Its field values are its
// dynamic fields (one per template field); its script methods are those of the namespace named
// after its template. The template and the owning component are watched: once either is deleted
// the instance reads them as none.

#include "sim/simObject.h"

#include <string>

class BehaviorTemplate;

class BehaviorInstance : public SimObject
{
   typedef SimObject Parent;

public:
   explicit BehaviorInstance(BehaviorTemplate* behaviorTemplate = nullptr);

   DECLARE_CONOBJECT(BehaviorInstance);
   static void registerPersistentFields();

   bool onAdd() override;

   /// Writes the instance's saved text (escaped for a script string) to the stream.
   virtual void writeBehavior(Stream& stream, U32 tabStop, U32 flags);
   /// The saved text before escaping: the template's name and, for every template field whose
   /// value differs from its default, a tab, the field's name, a tab and the value ("0" when
   /// empty). A tab inside a value cannot be told from the separator: it becomes a blank, with a
   /// warning naming the field. Empty without a template.
   std::string getBehaviorText();

   BehaviorTemplate* getTemplate() const;
   const char* getTemplateName() const;
   SimObject* getBehaviorOwner() const { return mOwner.get(); }
   void setBehaviorOwner(SimObject* owner) { mOwner = owner; }

private:
   static bool setOwnerField(void* object, const char* data) { return false; }

   WatchedObjectPtr<SimObject> mTemplate;
   WatchedObjectPtr<SimObject> mOwner;
};
