/*
 * Holds the declared fields of a behaviour and creates instances that start out with each field's
 * default. Fields have to be declared before createInstance is called, because the defaults are
 * copied at that moment and a later declaration does not reach existing instances. Descriptions
 * are heap copies the template owns, made by describe and freed on replacement or destruction; the
 * other texts are interned and not freed here. From onAdd to onRemove the template is also listed
 * in the behaviour set, if there is one.
 */
#include "component/behaviors/behaviorTemplate.h"

#include "component/behaviors/behaviorInstance.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"

#include <cstdlib>
#include <cstring>
#include <string>

IMPLEMENT_CONOBJECT(BehaviorTemplate);

namespace
{
   // The result comes from new[] and must be released with delete[]. The text must not be null;
   // the terminator is copied too, so "abc" takes 4 bytes.
   char* copyText(const char* text)
   {
      const size_t length = std::strlen(text);
      char* copy = new char[length + 1];
      std::memcpy(copy, text, length + 1);
      return copy;
   }
}

// The description starts as a heap copy of "" rather than a literal, because the setter and the
// destructor pass it to delete[].
BehaviorTemplate::BehaviorTemplate()
   : mFriendlyName(StringTable->insert("")), mDescription(copyText("")), mBehaviorType(StringTable->insert(""))
{
}

BehaviorTemplate::~BehaviorTemplate()
{
   // BehaviorField has no destructor, so removing the list would not free these. A null
   // description is harmless to delete[].
   for (BehaviorField& field : mFields)
      delete[] field.description;
   delete[] mDescription;
}

void BehaviorTemplate::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("Behavior");
   addField("friendlyName", TypeCaseString, Offset(mFriendlyName, BehaviorTemplate),
            "Human friendly name of this behavior");
   // The member owns its memory, so assignment goes through a setter that frees the old text
   // first.
   addProtectedField("description", TypeCaseString, Offset(mDescription, BehaviorTemplate), &setDescriptionField,
                     &getDescriptionField, 1, nullptr,
                     "The description of this behavior which can be set to a \"string\" or a fileName\n");
   addField("behaviorType", TypeString, Offset(mBehaviorType, BehaviorTemplate), "?? Organizational keyword ??");
   endFieldGroup("Behavior");
}

// The caller owns the result. An empty value skips the file lookup, and a value that names no
// known file is itself the text.
char* BehaviorTemplate::describe(const char* value)
{
   if (!value)
      return copyText("");
   // Only files of the game's tree: a description never reads anything the game could not.
   if (ResourceObject* file = *value ? ResourceManager::find(value) : nullptr)
   {
      std::string bytes;
      if (!ResourceManager::readWhole(file, bytes))
         return nullptr;
      // The copy is measured up to the first zero byte, so a file containing one is cut there.
      return copyText(bytes.c_str());
   }
   return copyText(value);
}

bool BehaviorTemplate::setDescriptionField(void* object, const char* data)
{
   BehaviorTemplate* self = static_cast<BehaviorTemplate*>(object);
   delete[] self->mDescription;
   self->mDescription = describe(data);
   // False keeps the console from storing the raw data itself, which would overwrite the owned
   // pointer just set.
   return false;
}

const char* BehaviorTemplate::getDescriptionField(void* object, const char* data)
{
   return static_cast<BehaviorTemplate*>(object)->getDescription();
}

bool BehaviorTemplate::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The namespace of the template's name belongs to its instances (their behaviour scripts):
   // the template itself keeps only its class's, so a callback meant for the instances never
   // runs on the template, and the instances reach their own class's methods through it.
   unlinkNamespace();
   mNamespace = getClassRep()->getNameSpace();
   if (SimSet* set = Sim::getBehaviorSet())
      set->addObject(this);
   return true;
}

void BehaviorTemplate::onRemove()
{
   // Leaves the set before the parent's teardown, the reverse of the order in onAdd.
   if (SimSet* set = Sim::getBehaviorSet())
      set->removeObject(this);
   Parent::onRemove();
}

void BehaviorTemplate::addBehaviorField(const char* fieldName, const char* description, const char* type,
                                        const char* defaultValue, const char* userData)
{
   InternedString name = StringTable->insert(fieldName ? fieldName : "");
   // Interned names are equal when their pointers are, so no text is compared. Returning here,
   // before describe allocates, means a repeated name leaks nothing.
   for (const BehaviorField& field : mFields)
      if (field.name == name)
         return;
   BehaviorField field;
   field.name = name;
   field.description = describe(description);
   field.type = StringTable->insert(type ? type : "");
   field.userData = StringTable->insert(userData ? userData : "");
   field.defaultValue = StringTable->insert(defaultValue ? defaultValue : "");
   // The struct is copied together with its raw description pointer, which hands ownership to the
   // list.
   mFields.push_back(field);
}

const BehaviorTemplate::BehaviorField* BehaviorTemplate::getBehaviorField(S32 index) const
{
   // With 3 fields, indices 0 to 2 are valid. The pointer leads into the vector, so don't keep it
   // across addBehaviorField, which may move the elements.
   return index >= 0 && U32(index) < mFields.size() ? &mFields[U32(index)] : nullptr;
}

BehaviorInstance* BehaviorTemplate::createInstance()
{
   BehaviorInstance* instance = new BehaviorInstance(this);
   // Defaults go in before registration, so anything that runs during registration already finds
   // them.
   for (const BehaviorField& field : mFields)
      instance->setFieldValue(field.name, field.defaultValue);
   if (!instance->registerObject())
   {
      // Registration failed, so the instance is still held only here and is deleted directly.
      delete instance;
      return nullptr;
   }
   return instance;
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(BehaviorTemplate, addBehaviorField, void, 5, 7, "(fieldName, desc, type, [defaultValue, userData])\n"
                                                                  "Adds a named BehaviorField to a Behavior Template")
{
   // The script's own arguments start at argv[2]. With argc 6 a default is given but no user data,
   // which is passed as null and stored as "".
   object->addBehaviorField(argv[2], argv[3], argv[4], argc > 5 ? argv[5] : nullptr, argc > 6 ? argv[6] : nullptr);
}

CONSOLE_METHOD(BehaviorTemplate, getBehaviorFieldCount, S32, 2, 2,
               "() - Get the number of BehaviorField's on this object")
{
   return S32(object->getBehaviorFieldCount());
}

CONSOLE_METHOD(BehaviorTemplate, getBehaviorField, const char*, 3, 3,
               "(int index) - Gets a Tab-Delimited list of information about a BehaviorField specified by Index")
{
   // atoi gives 0 for text that is not a number, so "abc" selects the first field.
   const BehaviorTemplate::BehaviorField* field = object->getBehaviorField(std::atoi(argv[2]));
   if (!field)
      return "";
   // The record is returned after this function ends, so it needs the console's return buffer
   // rather than a local array.
   char* buffer = Con::allocReturnBuffer(1024);
   Str::format(buffer, 1024, "%s\t%s\t%s", field->name, field->type, field->defaultValue);
   return buffer;
}

CONSOLE_METHOD(BehaviorTemplate, getBehaviorFieldUserData, const char*, 3, 3,
               "(int index) - Gets the UserData associated with a field by index in the field list")
{
   const BehaviorTemplate::BehaviorField* field = object->getBehaviorField(std::atoi(argv[2]));
   return field && field->userData ? field->userData : "";
}

CONSOLE_METHOD(BehaviorTemplate, getBehaviorFieldDescription, const char*, 3, 3,
               "(int index) - Gets a field description by index")
{
   const BehaviorTemplate::BehaviorField* field = object->getBehaviorField(std::atoi(argv[2]));
   return field && field->description ? field->description : "";
}

CONSOLE_METHOD(BehaviorTemplate, createInstance, S32, 2, 2, "() - Create an instance of this behavior")
{
   BehaviorInstance* instance = object->createInstance();
   // Scripts get 0, which is no object's id, when registration failed.
   return instance ? S32(instance->getId()) : 0;
}
