#pragma once
// A behaviour template: the declaration of a reusable piece of script logic that objects carry as
// behaviour instances. It names the behaviour for people (friendly name, description, a type
// keyword) and declares the fields each instance carries, with their types, defaults and user
// data. Instances find their script methods in the namespace named after the template. Registered
// templates join the set "BehaviorSet".

#include "sim/simObject.h"
#include "core/stringTable.h"
#include "core/tVector.h"

class BehaviorInstance;

class BehaviorTemplate : public SimObject
{
   typedef SimObject Parent;

public:
   struct BehaviorField
   {
      InternedString name;
      char* description; ///< owned; may be null
      InternedString type;
      InternedString userData;
      InternedString defaultValue;
   };

   BehaviorTemplate();
   ~BehaviorTemplate() override;

   DECLARE_CONOBJECT(BehaviorTemplate);
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;

   /// Declares a field; a name already declared keeps its first declaration.
   void addBehaviorField(const char* fieldName, const char* description, const char* type,
                         const char* defaultValue = nullptr, const char* userData = nullptr);
   U32 getBehaviorFieldCount() const { return mFields.size(); }
   /// The field at index, or null outside the list.
   const BehaviorField* getBehaviorField(S32 index) const;

   const char* getFriendlyName() const { return mFriendlyName; }
   const char* getDescription() const { return mDescription ? mDescription : ""; }
   const char* getBehaviorType() const { return mBehaviorType; }

   /// A registered instance carrying every field's default, or null when registration fails.
   BehaviorInstance* createInstance();

   /// The text of a description value: the contents of the game file it names, else the value.
   /// Null when it names a file that cannot be read.
   static char* describe(const char* value);

private:
   static bool setDescriptionField(void* object, const char* data);
   static const char* getDescriptionField(void* object, const char* data);

   InternedString mFriendlyName;
   char* mDescription;
   InternedString mBehaviorType;
   Vector<BehaviorField> mFields;
};
