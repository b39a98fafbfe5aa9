// The interpreter's out-of-line instructions that declare functions and build objects: a
// function's declaration, `new` and its block (create, add), and the `->` child look-up. Each
// answers the next code position or an exit (see script/interpreterRegisters.h).

#include "script/interpreterRegisters.h"
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace Interp
{
/// Case-insensitive compare of two names (ASCII folding).
bool sameNameNoCase(const char* a, const char* b)
{
   // Two null names count as equal, one null name never matches, and past this test both pointers
   // can be read.
   if (!a || !b)
      return a == b;
   for (;; ++a, ++b)
   {
      // The unsigned cast keeps bytes above 127 positive and outside the folded range. 'F' (70)
      // becomes 102 and so equals 'f'.
      int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
      if (ca >= 'A' && ca <= 'Z')
         ca += 32;
      if (cb >= 'A' && cb <= 'Z')
         cb += 32;
      if (ca != cb)
         return false;
      // Both characters are equal here, so a zero means both names ended together. "Item" against
      // "ItemData" has already failed above, on 0 against 'd'.
      if (!ca)
         return true;
   }
}

// Accepts subclasses as well as the class itself. A null object or a class name that finds no
// class answers false.
bool isObjectOfClass(SimObject* object, const char* className)
{
   AbstractClassRep* wanted = AbstractClassRep::findClassRep(className);
   return wanted && object && AbstractClassRep::isSubclassOf(object->getClassRep(), wanted);
}

// The copy comes from malloc and belongs to the caller; the text must not be null.
char* copyText(const char* text)
{
   size_t len = std::strlen(text) + 1;
   char* copy = static_cast<char*>(std::malloc(len));
   std::memcpy(copy, text, len);
   return copy;
}

// Reads five operand words: name, namespace, package, body flag and the position to go on from.
// That last word is returned even when calls are off, so the declared body is never run as part of
// the surrounding code.
[[gnu::noinline]] U32 execDeclareFunction(ColdRegisters& r, U32 ip)
{
   CodeWord* const code = r.block->code;
   if (!r.noCalls)
   {
      const char* fnName = nameOperand(code[ip]);
      const char* fnNamespace = nameOperand(code[ip + 1]);
      const char* fnPackage = nameOperand(code[ip + 2]);
      const bool hasBody = U32(code[ip + 3]) != 0;
      // Suspending and resuming packages must stay paired, so nothing between here and
      // resumePackages may return early.
      Namespace::suspendPackages();
      Namespace* ns = Namespace::findOrCreate(fnNamespace, fnPackage);
      // A function without a body is recorded with position 0; otherwise the position is that of
      // the first operand, not of the body.
      ns->defineScriptFunction(fnName, r.block, hasBody ? ip : 0, r.docs.functionDoc);
      // insertN gives the interned name, so comparing pointers with ns->name is enough. A class
      // text that belongs to another namespace stays pending for a later declaration.
      if (r.docs.classDoc && r.docs.className &&
          StringTable->insertN(r.docs.className, r.docs.classNameLength) == ns->name)
      {
         ns->setUsage(copyText(r.docs.classDoc));
         ns->ownsUsage = true;
         r.docs.classDoc = nullptr;
         r.docs.className = nullptr;
      }
      Namespace::resumePackages();
      // The text is used up by this one declaration; left set, it would also be given to the next
      // function.
      r.docs.functionDoc = nullptr;
   }
   return U32(code[ip + 4]);
}

/// dynamic_cast for the object kinds `new` asks about, answered from the last dynamic type seen:
/// a script that makes objects makes many of one class, and the full cast walks the class
/// hierarchy each time. The interpreter runs on the main thread only.
template <class Target, class Source>
Target* castLikeLast(Source* object)
{
   // Each pair of Target and Source has its own two statics, so the SimObject casts of `new` and
   // the SimDataBlock casts of the add step don't disturb each other.
   static const std::type_info* lastType = nullptr;
   static bool lastMatched = false;
   // typeid on a dereferenced null pointer throws, so null has to leave first.
   if (!object)
      return nullptr;
   const std::type_info* type = &typeid(*object);
   if (type != lastType)
   {
      lastMatched = dynamic_cast<Target*>(object) != nullptr;
      lastType = type;
   }
   // The static cast is valid because an object of this same dynamic type has already passed the
   // dynamic cast.
   return lastMatched ? static_cast<Target*>(object) : nullptr;
}

CachedInternedName gInstantGroupName("$instantGroup");

// Takes the class from argument 1, the name from argument 2 and constructor arguments from 3 on.
// Success opens a pending block and steps over the five operand words; failure jumps to failJump.
// The object isn't registered yet: execAddObject does that when the block closes.
[[gnu::noinline]] U32 execCreateObject(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip)
{
   CodeWord* const code = r.block->code;
   const char* parentName = nameOperand(code[ip]);
   const bool isDataBlock = U32(code[ip + 1]) != 0;
   const bool isInternal = U32(code[ip + 2]) != 0;
   const bool isMessage = U32(code[ip + 3]) != 0;
   const U32 failJump = U32(code[ip + 4]);
   if (r.noCalls)
      return failJump;

   S32 callArgc;
   const char** callArgv;
   in.strings.getArguments(nullptr, &callArgc, &callArgv, false);
   const char* className = callArgc > 1 ? callArgv[1] : "";
   const char* objectName = callArgc > 2 ? callArgv[2] : "";
   SimObject* newObject = nullptr;
   bool failed = false;

   // Declaring a named data block again under the same class reuses the existing object. Creation,
   // the copy from a parent and argument processing are then all skipped.
   if (isDataBlock && *objectName)
   {
      SimGroup* dataBlocks = Sim::getDataBlockGroup();
      SimObject* existing = dataBlocks ? dataBlocks->findMemberByName(StringTable->insert(objectName)) : nullptr;
      if (existing)
      {
         if (!sameNameNoCase(existing->getClassName(), className))
         {
            Con::error("Cannot re-declare data block %s with a different class.", objectName);
            failed = true;
         }
         else
            newObject = existing;
      }
   }

   if (!newObject && !failed)
   {
      ConsoleObject* created = ConsoleObject::create(className);
      if (!created)
      {
         Con::error("%s: Unable to instantiate non-conobject class %s.", r.block->describeIp(instrIp), className);
         failed = true;
      }
      else if (isDataBlock)
      {
         SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(created);
         if (!dataBlock)
         {
            Con::error("%s: Unable to instantiate non-datablock class %s.", r.block->describeIp(instrIp), className);
            delete created;
            failed = true;
         }
         else if (!dataBlock->assignId())
         {
            // A data block that gets no id is dropped without a message, but still takes the
            // failure exit.
            delete created;
            failed = true;
         }
         else
            newObject = dataBlock;
      }
      else
      {
         newObject = castLikeLast<SimObject>(created);
         if (!newObject)
         {
            Con::error("%s: Unable to instantiate non-SimObject class %s.", r.block->describeIp(instrIp), className);
            delete created;
            failed = true;
         }
      }

      if (newObject)
      {
         // For a message the parent name is a namespace, used further down, and not an object to
         // copy from. A missing parent is only reported: the object is still made, without
         // inherited fields.
         if (!isMessage && parentName && *parentName)
         {
            SimObject* parent = Sim::findObject(parentName);
            if (parent)
               newObject->assignFieldsFrom(parent);
            else
               Con::error("%s: Unable to find parent object %s for %s.", r.block->describeIp(instrIp), parentName,
                          className);
         }
         // The name has three uses: the class namespace of a message, the internal name of an
         // internal object, or else the object's own name.
         if (*objectName)
         {
            if (isMessage)
            {
               if (!isObjectOfClass(newObject, "Message"))
               {
                  Con::error("%s: Attempting to use newmsg on non-message type %s", r.block->describeIp(instrIp),
                             className);
                  delete newObject;
                  // Clearing the pointer makes the two steps below skip the deleted object.
                  newObject = nullptr;
                  failed = true;
               }
               else
               {
                  newObject->setClassNamespace(objectName);
                  newObject->setSuperClassNamespace(parentName);
               }
            }
            else if (isInternal)
               newObject->setInternalName(StringTable->insert(objectName));
            else
               newObject->assignName(objectName);
         }
         // The first three entries are not constructor arguments: with callArgc 5, two are passed
         // on, and with 3 or fewer, none.
         if (newObject && !newObject->processArguments(callArgc > 3 ? callArgc - 3 : 0, callArgv + 3))
         {
            delete newObject;
            newObject = nullptr;
            failed = true;
         }
         if (newObject && !isDataBlock)
         {
            newObject->setModStaticFields(true);
            newObject->setModDynamicFields(true);
         }
      }
   }

   // Success and failure both come through here, so the argument frame is popped once. The class
   // and object names are read from that frame and must not be used after this.
   in.strings.popFrame();
   in.strings.setText("");
   if (failed)
      ip = failJump;
   else
   {
      // Open until its EndObject, or until a failure takes the block's exit.
      r.pending.emplace_back();
      r.pending.back().object = newObject;
      r.pending.back().failJump = failJump;
      ip += 5;
   }
   return in.unwinding ? ExitUnwind : ip;
}

// The operand chooses the placement: 0 puts the object into the one whose id is on top of the
// integer stack, other values into the instant group or else the root. With 1 the new id replaces
// the top of the stack; otherwise it is pushed.
[[gnu::noinline]] U32 execAddObject(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip)
{
   CodeWord* const code = r.block->code;
   r.docs.clear();
   const U32 placeAtRoot = U32(code[ip++]);
   // Only a code stream without its CreateObject gets here with no open block.
   if (r.pending.empty())
      return ExitFinished;
   // Registration, preloading and placement may run script (onAdd and the like) that deletes the
   // object: each step reads the watched pointer again.
   PendingObject& block = r.pending.back();
   const U32 failJump = block.failJump;
   if (!block.object)
   {
      r.pending.pop_back();
      return failJump;
   }
   // A reused data block is already registered and skips this step, but it is still preloaded
   // again below.
   if (!block.object->isProperlyAdded())
   {
      SimObject* object = block.object;
      // Name and class are fetched before registering because the warning needs them when the
      // object may already be gone.
      const char* objectName = object->getName() ? object->getName() : "";
      const char* className = object->getClassName();
      const SimObject::Registration registration = object->tryRegisterObject();
      if (registration != SimObject::Registration::Added)
      {
         Con::warnTyped(ConsoleLogEntry::General, "%s: Register object failed for object %s of class %s.",
                        r.block->describeIp(instrIp), objectName, className);
         // A refused object is unregistered (its watch already cleared) but still ours to free;
         // one its onAdd deleted is gone.
         if (registration == SimObject::Registration::Refused)
            delete object;
         r.pending.pop_back();
         return in.unwinding ? ExitUnwind : failJump;
      }
   }
   if (SimDataBlock* dataBlock = castLikeLast<SimDataBlock>(r.pending.back().object.get()))
   {
      char errorText[256];
      // Starting with an empty text lets a preload that fails without a reason still print a valid
      // string.
      errorText[0] = 0;
      if (!dataBlock->preload(true, errorText))
      {
         errorText[sizeof(errorText) - 1] = 0;
         if (SimObject* failed = r.pending.back().object)
         {
            Con::error("%s: preload failed for %s: %s.", r.block->describeIp(instrIp),
                       failed->getName() ? failed->getName() : "", errorText);
            // The object is registered by now, so it goes through deleteObject and not a plain
            // delete as in the refused case.
            failed->deleteObject();
         }
         r.pending.pop_back();
         return in.unwinding ? ExitUnwind : failJump;
      }
   }
   SimObject* newObject = r.pending.back().object;
   if (!newObject)
   {
      // Deleted by its own onAdd (or preload): the block yields no object.
      r.pending.pop_back();
      return in.unwinding ? ExitUnwind : failJump;
   }

   // The id is saved before placement, which may run script that deletes the object; the result
   // below needs only the number.
   const SimObjectId newId = newObject->getId();
   if (!(placeAtRoot == 1 && newObject->getGroup()))
   {
      SimGroup* root = Sim::getRootGroup();
      if (placeAtRoot == 0)
      {
         SimObject* enclosing = Sim::findObjectById(SimObjectId(in.intStack[in.intTop & ValueStackMask]));
         if (SimGroup* group = dynamic_cast<SimGroup*>(enclosing))
            group->addObject(newObject);
         else if (SimSet* set = dynamic_cast<SimSet*>(enclosing))
         {
            if (root)
               root->addObject(newObject);
            // The object goes into the root group first and then into the set. The pointer is read
            // again between the two, and the set is left out if the object is gone.
            if ((newObject = r.pending.back().object))
               set->addObject(newObject);
         }
         else if (root)
            root->addObject(newObject);
      }
      else
      {
         SimGroup* group = nullptr;
         if (Sim::findObject(in.frames.globals.getVariable(gInstantGroupName.get()), group) && group)
            group->addObject(newObject);
         else if (root)
            root->addObject(newObject);
      }
   }

   const S64 id = S64(U64(newId));
   if (placeAtRoot == 1)
      in.intStack[in.intTop & ValueStackMask] = id;
   else if (!pushInt(in, id))
      return ExitOverflow;
   return in.unwinding ? ExitUnwind : ip;
}

// Pushes the child's id, or 0 when the object is gone, is not a group or has no such child. None
// of these stops the script; only a full stack or unwinding elsewhere can.
[[gnu::noinline]] U32 execFindInternalChild(Interpreter& in, ColdRegisters& r, U32 instrIp, U32 ip)
{
   const bool recursive = U32(r.block->code[ip++]) != 0;
   S64 childId = 0;
   if (SimObject* object = r.curObject.live(r.pending))
   {
      if (SimGroup* group = dynamic_cast<SimGroup*>(object))
      {
         SimObject* child = group->findObjectByInternalName(StringTable->insert(in.strings.getText()), recursive);
         childId = child ? S64(U64(child->getId())) : 0;
      }
      else
         Con::errorTyped(ConsoleLogEntry::Script, "%s: Attempt to use -> on non-group %s of class %s.",
                         r.block->describeIp(instrIp), object->getName() ? object->getName() : "",
                         object->getClassName());
   }
   return pushInt(in, childId) ? ip : ExitOverflow;
}
} // namespace Interp
