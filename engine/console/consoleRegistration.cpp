// Static registration records of native functions, methods and documentation markers.

#include "console/console.h"
#include "console/consoleInternal.h"

namespace
{
   // Function-local statics: records are built by static initialisers of other files, which may
   // run before this file's own.
   ConsoleRegistration*& listHead()
   {
      static ConsoleRegistration* head = nullptr;
      return head;
   }
   // Holds the usage text of the latest group marker that brought one, so that a marker built with
   // a null usage can repeat it.
   const char*& lastGroupUsage()
   {
      static const char* usage = nullptr;
      return usage;
   }
}

// Resets the record to carry no callback and no marker flag, then puts it at the front of the
// list. Callers must set their own slot or flag after this returns, since anything set earlier is
// wiped here. The full reset matters because setupAll works out what a record is from the first
// callback or flag that is set.
void ConsoleRegistration::init(const char* className_, const char* functionName_, const char* usage_,
                               S32 minArgs_, S32 maxArgs_, bool toolsOnly_)
{
   stringCallback = nullptr;
   intCallback = nullptr;
   floatCallback = nullptr;
   voidCallback = nullptr;
   boolCallback = nullptr;
   group = 0;
   overload = 0;
   namespaceUsage = 0;
   className = className_;
   functionName = functionName_;
   usage = usage_;
   minArgs = minArgs_;
   maxArgs = maxArgs_;
   // Every function is available in this build: there is no separate tools build.
   (void)toolsOnly_;
   toolsOnly = 0;
   // Pushing at the front reverses the order: records constructed as A, B, C are walked as C, B,
   // A.
   next = listHead();
   listHead() = this;
}

// Each use generates a named method and a constructor that forwards to it. The type of the
// callback picks the constructor, and so the one slot that is filled.
#define REGISTRATION_FROM(CallbackType, method, slot)                                                         \
   void ConsoleRegistration::method(const char* className_, const char* functionName_, CallbackType callback, \
                                    const char* usage_, S32 minArgs_, S32 maxArgs_, bool toolsOnly_)          \
   {                                                                                                           \
      init(className_, functionName_, usage_, minArgs_, maxArgs_, toolsOnly_);                                 \
      slot = callback;                                                                                         \
   }                                                                                                           \
   ConsoleRegistration::ConsoleRegistration(const char* className_, const char* functionName_,               \
                                            CallbackType callback, const char* usage_, S32 minArgs_,          \
                                            S32 maxArgs_, bool toolsOnly_)                                    \
   {                                                                                                           \
      method(className_, functionName_, callback, usage_, minArgs_, maxArgs_, toolsOnly_);                    \
   }
REGISTRATION_FROM(StringCallback, fromStringCallback, stringCallback)
REGISTRATION_FROM(IntCallback, fromIntCallback, intCallback)
REGISTRATION_FROM(FloatCallback, fromFloatCallback, floatCallback)
REGISTRATION_FROM(VoidCallback, fromVoidCallback, voidCallback)
REGISTRATION_FROM(BoolCallback, fromBoolCallback, boolCallback)
#undef REGISTRATION_FROM

void ConsoleRegistration::groupMarker(const char* className_, const char* groupName, const char* usage_)
{
   // A null usage leaves the remembered text alone and borrows it below. This relies on the marker
   // with the text being constructed before the one without.
   if (usage_)
      lastGroupUsage() = usage_;
   // The minimum of -1 lies above the maximum of -2, so no argument count fits the range. For
   // markers setupAll passes neither number on.
   init(className_, groupName, usage_ ? usage_ : lastGroupUsage(), -1, -2, false);
   group = 1;
}

// The group and overload constructors take the same three strings, so only the unnamed tag type
// tells them apart.
ConsoleRegistration::ConsoleRegistration(GroupMarkerTag, const char* className_, const char* groupName,
                                         const char* usage_)
{
   groupMarker(className_, groupName, usage_);
}

ConsoleRegistration::ConsoleRegistration(OverloadMarkerTag, const char* className_, const char* name,
                                         const char* usage_)
{
   init(className_, name, usage_, -1, -2, false);
   overload = 1;
}

// Documents a whole namespace, so there is no function name; setupAll uses just the class name and
// the usage of such a record.
ConsoleRegistration::ConsoleRegistration(NamespaceUsageTag, const char* className_, const char* usage_)
{
   init(className_, nullptr, usage_, 0, 0, false);
   namespaceUsage = 1;
}

// Gives the newest record, or null when none has been constructed; following next leads to the
// older ones.
ConsoleRegistration* ConsoleRegistration::getFirst()
{
   return listHead();
}

// Hands the records to the console, and sees only those constructed by the time it runs. As the
// walk is newest first, a marker constructed after the functions of its group is met before them,
// which is why it must carry the usage text itself.
void ConsoleRegistration::setupAll()
{
   // The list runs newest first, and a later entry of the same name replaces an earlier one: of
   // two records for one function, the one constructed first wins.
   for (ConsoleRegistration* r = listHead(); r; r = r->next)
   {
      // The static type of the callback selects the matching addCommand overload. Callbacks are
      // tested before marker flags, and a record with neither adds nothing.
      if (r->stringCallback)
         Con::addCommand(r->className, r->functionName, r->stringCallback, r->usage, r->minArgs, r->maxArgs,
                         r->toolsOnly);
      else if (r->intCallback)
         Con::addCommand(r->className, r->functionName, r->intCallback, r->usage, r->minArgs, r->maxArgs,
                         r->toolsOnly);
      else if (r->floatCallback)
         Con::addCommand(r->className, r->functionName, r->floatCallback, r->usage, r->minArgs, r->maxArgs,
                         r->toolsOnly);
      else if (r->voidCallback)
         Con::addCommand(r->className, r->functionName, r->voidCallback, r->usage, r->minArgs, r->maxArgs,
                         r->toolsOnly);
      else if (r->boolCallback)
         Con::addCommand(r->className, r->functionName, r->boolCallback, r->usage, r->minArgs, r->maxArgs,
                         r->toolsOnly);
      else if (r->group)
         Con::openFunctionGroup(r->className, r->functionName, r->usage);
      else if (r->overload)
         Con::addUsageOverload(r->className, r->functionName, r->usage);
      else if (r->namespaceUsage)
         Con::findNamespace(r->className)->setUsage(r->usage);
   }
}
