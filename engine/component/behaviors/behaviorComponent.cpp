#include "component/behaviors/behaviorComponent.h"

#include "component/behaviors/behaviorTemplate.h"
#include "component/methodLookup.h"
#include "component/routedCall.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "script/stringStack.h"
#include "platform/platformAssert.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

IMPLEMENT_CONOBJECT(BehaviorComponent);

// ---- the published interface ---------------------------------------------------------------------

BehaviorComponent* BehaviorInterface::component() const
{
   return dynamic_cast<BehaviorComponent*>(getOwner());
}

bool BehaviorInterface::addBehavior(BehaviorInstance* instance)
{
   BehaviorComponent* owner = component();
   return owner && owner->addBehavior(instance);
}

bool BehaviorInterface::removeBehavior(BehaviorInstance* instance)
{
   BehaviorComponent* owner = component();
   return owner && owner->removeBehavior(instance, true);
}

const SimSet* BehaviorInterface::getBehaviorList()
{
   BehaviorComponent* owner = component();
   return owner ? &owner->getBehaviorList() : nullptr;
}

BehaviorInstance* BehaviorInterface::getBehaviorByIndex(S32 index)
{
   BehaviorComponent* owner = component();
   return owner ? owner->getBehaviorByIndex(index) : nullptr;
}

BehaviorInstance* BehaviorInterface::getBehavior(const char* templateName)
{
   BehaviorComponent* owner = component();
   return owner ? owner->getBehavior(templateName) : nullptr;
}

void BehaviorInterface::clearBehaviors()
{
   if (BehaviorComponent* owner = component())
      owner->clearBehaviors();
}

bool BehaviorInterface::reOrder(BehaviorInstance* instance, U32 index)
{
   BehaviorComponent* owner = component();
   return owner && owner->reOrder(instance, S32(index));
}

U32 BehaviorInterface::getBehaviorCount()
{
   BehaviorComponent* owner = component();
   return owner ? owner->getBehaviorCount() : 0;
}

const char* BehaviorInterface::callMethodOnComponents(S32 argc, const char** argv)
{
   BehaviorComponent* owner = component();
   return owner ? owner->callMethodOnComponents(argc, argv, false) : "";
}

// ---- the behaviour list --------------------------------------------------------------------------

BehaviorComponent::BehaviorComponent() = default;

bool BehaviorComponent::addBehavior(BehaviorInstance* instance)
{
   if (!instance || !instance->isProperlyAdded())
      return false;
   mBehaviors.pushObject(instance);
   instance->setBehaviorOwner(this);
   if (instance->isMethod("onBehaviorAdd"))
      Con::executeArgs(instance, 1, "onBehaviorAdd");
   return true;
}

bool BehaviorComponent::removeBehavior(BehaviorInstance* instance, bool deleteIt)
{
   if (!instance || !mBehaviors.isMember(instance))
      return false;
   mBehaviors.removeObject(instance);
   SimObjectPtr watched(instance);
   if (instance->isMethod("onBehaviorRemove"))
      Con::executeArgs(instance, 1, "onBehaviorRemove");
   if (deleteIt && !watched.isNull())
      instance->deleteObject();
   return true;
}

BehaviorInstance* BehaviorComponent::getBehaviorByIndex(S32 index)
{
   if (index < 0 || U32(index) >= mBehaviors.size())
      return nullptr;
   return static_cast<BehaviorInstance*>(mBehaviors.at(U32(index)));
}

BehaviorInstance* BehaviorComponent::getBehavior(const char* templateName)
{
   InternedString name = StringTable->insert(templateName ? templateName : "");
   for (SimObject* member : mBehaviors)
   {
      BehaviorInstance* instance = static_cast<BehaviorInstance*>(member);
      BehaviorTemplate* behaviorTemplate = instance->getTemplate();
      if (behaviorTemplate && behaviorTemplate->getName() == name)
         return instance;
   }
   return nullptr;
}

void BehaviorComponent::clearBehaviors()
{
   // Each pass deletes the first instance, which leaves the list whatever its scripts do; the
   // bound keeps a script that adds one back on every removal from holding the loop forever. An
   // "onBehaviorRemove" that deletes this object ends the walk: its own removal cleared the rest.
   const CheckedObjectPtr self(this);
   for (U32 guard = 0; self && !mBehaviors.empty() && guard < 65536; guard++)
      removeBehavior(static_cast<BehaviorInstance*>(mBehaviors.first()), true);
}

bool BehaviorComponent::reOrder(BehaviorInstance* instance, S32 index)
{
   if (!instance || index < 0 || U32(index) > mBehaviors.size())
      return false;
   SimObject* target = U32(index) == mBehaviors.size() ? nullptr : mBehaviors.at(U32(index));
   return mBehaviors.reorderObject(instance, target);
}

void BehaviorComponent::registerInterfaces(SimComponent* owner)
{
   owner->registerCachedInterface(nullptr, "behaviors", this, &mBehaviorInterface);
}

// ---- registration and saving ---------------------------------------------------------------------

bool BehaviorComponent::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (suppressBehaviorLoad())
      return true;
   // A behaviour's callbacks may delete the object: then it failed to add.
   const CheckedObjectPtr self(this);
   addBehaviors();
   return self.isAlive();
}

void BehaviorComponent::onRemove()
{
   clearBehaviors();
   Parent::onRemove();
}

void BehaviorComponent::addBehaviors()
{
   SimObjectPtr self(this);
   char fieldName[32];
   for (U32 n = 0; !self.isNull(); n++)
   {
      Str::format(fieldName, sizeof(fieldName), "_behavior%u", n);
      const char* saved = getFieldValue(StringTable->insert(fieldName));
      if (!saved || !*saved)
         break;
      // The units are tab-separated: the template's name, then field names and values in turns.
      std::vector<std::string> units;
      for (const char* start = saved;;)
      {
         const char* tab = std::strchr(start, '\t');
         units.emplace_back(start, tab ? size_t(tab - start) : std::strlen(start));
         if (!tab)
            break;
         start = tab + 1;
      }
      const char* templateName = StringTable->insert(units[0].c_str());
      BehaviorTemplate* behaviorTemplate = dynamic_cast<BehaviorTemplate*>(Sim::findObject(templateName));
      if (behaviorTemplate)
      {
         if (BehaviorInstance* instance = behaviorTemplate->createInstance())
         {
            for (size_t unit = 1; unit + 1 < units.size(); unit += 2)
               instance->setFieldValue(StringTable->insert(units[unit].c_str()), units[unit + 1].c_str());
            addBehavior(instance);
         }
      }
      else if (isMethod("onBehaviorMissing"))
         Con::executeArgs(this, 2, "onBehaviorMissing", templateName);
      else
         Con::warn("BehaviorComponent::addBehaviors - Missing Behavior %s", templateName);
      if (self.isNull())
         break;
      setFieldValue(StringTable->insert(fieldName), "");
   }
}

void BehaviorComponent::writeContents(Stream& stream, U32 depth, U32 flags)
{
   char head[48];
   for (U32 i = 0; i < mBehaviors.size(); i++)
   {
      writeIndent(stream, depth + 1);
      const U32 length = Str::format(head, sizeof(head), "_behavior%u = \"", i);
      stream.write(length, head);
      static_cast<BehaviorInstance*>(mBehaviors.at(i))->writeBehavior(stream, depth + 1, flags);
      stream.write(4, "\";\r\n");
   }
}

// ---- calls on the behaviours ---------------------------------------------------------------------

namespace
{
   /// "delete" in any case; every routed call asks, so most names are told apart by their first
   /// letter.
   bool isDeleteMethod(const char* name)
   {
      return (name[0] | 0x20) == 'd' && Str::compareNoCase(name, "delete") == 0;
   }

   /// The method name interned. A script's routed call passes the interned name already, the same
   /// one call after call: the last answer is given again for its own pointer, which the table
   /// answers with itself for as long as the table lives (a name's first entry never changes).
   InternedString internedMethodName(const char* name)
   {
      static thread_local InternedString lastInterned = nullptr;
      static thread_local U32 lastTable = 0;
      if (name != lastInterned || lastTable != _StringTable::generation())
      {
         lastInterned = StringTable->insert(name);
         lastTable = _StringTable::generation();
      }
      return lastInterned;
   }
}

template <class Visit>
bool BehaviorComponent::callBehaviors(InternedString methodName, S32 argc, const char** argv, Visit visit)
{
   // Behaviour scripts may add, remove or delete behaviours (or this object) while the walk runs:
   // it visits the list as it stood, skipping instances that are gone or no longer in it. A
   // listed instance is alive (the set drops deleted members), so the walk asks the list first
   // and only then reads the instance. The list changes on the main thread alone (the script
   // methods, and deletions, which run scripts), where the walk runs too, since it runs scripts:
   // its membership is read without the set's lock.
   AssertFatal(Con::isMainThread(), "BehaviorComponent - behaviours are called on the main thread only");
   const MemberAddresses listed(mBehaviors);
   const CheckedObjectPtr self(this);
   for (U32 i = 0; i < listed.size() && self.isAlive(); i++)
   {
      SimObject* const instance = listed.address(i);
      if (!mBehaviors.isMemberOnMainThread(instance) || !listed.isSameObject(i, instance))
         continue;
      // The entry found is the one run: the name is not looked up again on the way.
      Namespace::Entry* const entry = findMethodOf(instance, methodName);
      if (!entry)
         continue;
      argv[0] = methodName;
      if (!visit(argc < 2 ? "" : entry->executeOn(instance, argc, argv)))
         return false;
   }
   return true;
}

const char* BehaviorComponent::callMethodOnComponents(S32 argc, const char** argv, bool callThis)
{
   if (argc < 1 || mBehaviors.empty())
      return Parent::callMethodOnComponents(argc, argv, callThis);
   const InternedString methodName = internedMethodName(argv[0]);
   RoutedArguments arguments(argc, argv);
   const CheckedObjectPtr self(this);
   // "delete" goes to the object alone: behaviours must not delete themselves on its way.
   if (!isDeleteMethod(methodName))
      callBehaviors(methodName, arguments.argc, arguments.argv, [](const char*) { return true; });
   if (!self.isAlive())
      return "";
   return Parent::callMethodOnComponents(arguments.argc, arguments.argv, callThis);
}

bool BehaviorComponent::routeMethodToComponents(const char* methodName, S32& route)
{
   if (methodName && !isDeleteMethod(methodName))
      for (SimObject* instance : mBehaviors)
         if (findMethodOf(instance, methodName))
         {
            route = -2;
            return true;
         }
   return Parent::routeMethodToComponents(methodName, route);
}

const char* BehaviorComponent::callFirst(S32 argc, const char** argv)
{
   if (argc < 1 || mBehaviors.empty())
      return "";
   const InternedString methodName = internedMethodName(argv[0]);
   RoutedArguments arguments(argc, argv);
   const char* answer = "";
   callBehaviors(methodName, arguments.argc, arguments.argv, [&](const char* result) {
      answer = result;
      return false;
   });
   return answer;
}

const char* BehaviorComponent::callOnBehaviors(S32 argc, const char** argv, S32 aggregation)
{
   if (argc < 1 || mBehaviors.empty())
      return "";
   const InternedString methodName = internedMethodName(argv[0]);
   RoutedArguments arguments(argc, argv);
   char buffer[AggregateBufferSize];
   buffer[0] = 0;
   U32 length = 0;
   callBehaviors(methodName, arguments.argc, arguments.argv, [&](const char* result) {
      const U32 resultLength = U32(std::strlen(result));
      if (length == 0 && aggregation != Discard)
      {
         if (resultLength >= AggregateBufferSize)
            Con::warn("callEveryAggHelper - Return value exceeds maximum length");
         else
         {
            std::memcpy(buffer, result, resultLength + 1);
            length = resultLength;
         }
         return true;
      }
      switch (aggregation)
      {
      case Join:
         // An empty answer adds nothing, not a second blank.
         if (resultLength == 0)
            break;
         if (length + 1 + resultLength < AggregateBufferSize)
         {
            buffer[length++] = ' ';
            std::memcpy(buffer + length, result, resultLength + 1);
            length += resultLength;
         }
         else
            Con::warn("callEveryAggHelper - Return value exceeds maximum length");
         break;
      case LogicalAnd:
         length = Str::format(buffer, sizeof(buffer), "%d", (Str::toBool(buffer) && Str::toBool(result)) ? 1 : 0);
         break;
      case LogicalOr:
         length = Str::format(buffer, sizeof(buffer), "%d", (Str::toBool(buffer) || Str::toBool(result)) ? 1 : 0);
         break;
      default:
         break;
      }
      return true;
   });
   if (length == 0)
      return "";
   // The caller may still hold the behaviours' own answers: the result goes to fresh storage.
   char* answer = Con::allocReturnBuffer(length + 1);
   std::memcpy(answer, buffer, length + 1);
   return answer;
}

// ---- script methods ------------------------------------------------------------------------------

namespace
{
   BehaviorInstance* findInstance(const char* text)
   {
      return dynamic_cast<BehaviorInstance*>(Sim::findObject(text));
   }

   /// The script's arguments with the method name in front: methodName, id slot, the rest.
   struct ScriptCall
   {
      const char* argv[StringStack::MaxArgs + 2];
      S32 argc = 0;
      ScriptCall(S32 count, const char** source)
      {
         argv[0] = source[2];
         argv[1] = source[1];
         argc = 2;
         for (S32 i = 3; i < count && argc < S32(StringStack::MaxArgs + 2); i++)
            argv[argc++] = source[i];
      }
   };
}

CONSOLE_METHOD(BehaviorComponent, addBehavior, bool, 3, 3, "(BehaviorInstance bi) - Add a behavior to the object\n"
                                                            "@param bi The behavior instance to add")
{
   return object->addBehavior(findInstance(argv[2]));
}

CONSOLE_METHOD(BehaviorComponent, removeBehavior, bool, 3, 4, "(BehaviorInstance bi, [bool deleteBehavior = true])\n"
                                                               "Removes a behavior, deleting it unless told not to")
{
   return object->removeBehavior(findInstance(argv[2]), argc > 3 ? Str::toBool(argv[3]) : true);
}

CONSOLE_METHOD(BehaviorComponent, clearBehaviors, void, 2, 2, "() - Clear all behavior instances")
{
   object->clearBehaviors();
}

CONSOLE_METHOD(BehaviorComponent, getBehaviorByIndex, S32, 3, 3, "(int index) - Gets a particular behavior")
{
   BehaviorInstance* instance = object->getBehaviorByIndex(std::atoi(argv[2]));
   return instance ? S32(instance->getId()) : 0;
}

CONSOLE_METHOD(BehaviorComponent, getBehavior, S32, 3, 3, "(string BehaviorTemplateName) - gets a behavior")
{
   BehaviorInstance* instance = object->getBehavior(argv[2]);
   return instance ? S32(instance->getId()) : 0;
}

CONSOLE_METHOD(BehaviorComponent, reOrder, bool, 3, 4, "(BehaviorInstance inst, [int desiredIndex = 0])\n"
                                                        "Moves a behavior in the list")
{
   BehaviorInstance* instance = findInstance(argv[2]);
   return instance && object->reOrder(instance, argc > 3 ? std::atoi(argv[3]) : 0);
}

CONSOLE_METHOD(BehaviorComponent, getBehaviorCount, S32, 2, 2, "() - Get the count of behaviors on an object")
{
   return S32(object->getBehaviorCount());
}

CONSOLE_METHOD(BehaviorComponent, callFirst, const char*, 2, 0,
               "( %args ) - Dynamically call a method on an object's behaviors.\n"
               "Returns the answer of the first behavior that has the method")
{
   if (argc < 3)
      return "";
   ScriptCall call(argc, argv);
   return object->callFirst(call.argc, call.argv);
}

CONSOLE_METHOD(BehaviorComponent, callEvery, const char*, 2, 0,
               "( %args ) - Dynamically call a method on an object's behaviors.\n"
               "The last argument folds the answers: + joins them, & and | combine them as truths, - drops them")
{
   if (argc < 4)
      return "";
   const char* kind = argv[argc - 1];
   S32 aggregation = 0;
   if (std::strcmp(kind, "+") == 0)
      aggregation = BehaviorComponent::Join;
   else if (std::strcmp(kind, "&") == 0)
      aggregation = BehaviorComponent::LogicalAnd;
   else if (std::strcmp(kind, "|") == 0)
      aggregation = BehaviorComponent::LogicalOr;
   else if (std::strcmp(kind, "-") == 0)
      aggregation = BehaviorComponent::Discard;
   else
   {
      Con::warn("BehaviorComponent::callEvery - Invalid aggregation type: %s", kind);
      return "";
   }
   ScriptCall call(argc - 1, argv);
   return object->callOnBehaviors(call.argc, call.argv, aggregation);
}
