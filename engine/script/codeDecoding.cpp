// What the interpreter decodes once per code block before its first run: the slots of the
// variables the code names, the field sites, and how each call's result is read.

#include "script/codeBlock.h"
#include "script/compiler.h"

#include <cstring>
#include <unordered_map>

using namespace Compiler;

// Walks the code once, instruction by instruction, and fills variableSlots, which runs parallel to
// code: an entry left at 0 means nothing was decoded for that word. The same walk rebuilds the
// global, field-site and local-name tables, and decodeCallResults then fills the entries of the
// calls. All four tables are reset first, so a second run starts afresh.
void CodeBlock::buildVariableSlots()
{
   variableSlots.assign(codeSize, 0);
   globalVariables.clear();
   fieldSites.clear();
   localNames.clear();
   std::unordered_map<InternedString, U32> globals;
   std::unordered_map<InternedString, U32> locals;
   auto localSlot = [&](InternedString name) {
      // Numbers start at 1 because 0 means no slot; a name met again keeps its first number, as
      // emplace leaves an existing entry alone.
      auto found = locals.emplace(name, U32(locals.size()) + 1);
      if (found.second)
         localNames.push_back(name);
      return found.first->second;
   };

   U32 functionNameIp = 0;
   U32 bodyEnd = 0;
   bool inFunction = false;
   U32 ip = 0;
   while (ip < codeSize)
   {
      // Closed before the word at bodyEnd is decoded, so a function declared right there is not
      // skipped as nested.
      if (inFunction && ip >= bodyEnd)
      {
         variableSlots[functionNameIp] = U32(locals.size());
         inFunction = false;
      }
      U32 opcode = 0;
      const S32 operands = instructionAt(ip, opcode);
      if (operands < 0)
         break;

      if (opcode == DeclareFunction && U32(code[ip + 4]) && !inFunction)
      {
         // The body runs in a frame of its own: its locals and arguments are numbered from 1.
         inFunction = true;
         functionNameIp = ip + 1;
         bodyEnd = U32(code[ip + 5]);
         locals.clear();
         // localNames runs on across functions while locals restarts: after 3 earlier locals this
         // stores 3, and slot 1 here is localNames[3].
         variableSlots[ip + 2] = U32(localNames.size());
         const U32 argc = U32(code[ip + 6]);
         bool inOrder = true;
         for (U32 i = 0; i < argc; i++)
         {
            if (InternedString name = codeToName(code[ip + 7 + i]))
               variableSlots[ip + 7 + i] = localSlot(name);
            // A repeated name breaks the order: (%a, %b, %a) gets slots 1, 2, 1, and the last is
            // not 3.
            inOrder = inOrder && variableSlots[ip + 7 + i] == i + 1;
         }
         variableSlots[ip + 3] = inOrder ? ArgumentsInSlotOrder : 0;
      }
      else if (opcode == LoadIdentifier)
      {
         // One more than the length, so an empty identifier gives 1 and stays apart from 0.
         if (InternedString name = codeToName(code[ip + 1]))
            variableSlots[ip] = U32(std::strlen(name)) + 1;
      }
      else if (opcode == SelectField)
      {
         fieldSites.push_back({ nullptr, nullptr, nullptr, nullptr, 0, 0 });
         variableSlots[ip] = U32(fieldSites.size());
      }
      else if (opcode == SelectVariable || opcode == SelectVariableCreate)
      {
         InternedString name = codeToName(code[ip + 1]);
         if (name && name[0] == '$')
         {
            auto found = globals.emplace(name, U32(globalVariables.size()));
            if (found.second)
               globalVariables.push_back({ nullptr, 0 });
            variableSlots[ip] = GlobalSlot | found.first->second;
         }
         else if (name && inFunction && ip < bodyEnd)
            variableSlots[ip] = localSlot(name);
      }
      ip += 1 + U32(operands);
   }
   // The loop can end before its top check has closed the last function, whose count is then
   // stored here.
   if (inFunction)
      variableSlots[functionNameIp] = U32(locals.size());
   decodeCallResults();
}

// Needs variableSlots already sized to the code; a use not recognised here leaves 0 at the call.
void CodeBlock::decodeCallResults()
{
   U32 ip = 0;
   while (ip < codeSize)
   {
      U32 opcode = 0;
      const S32 operands = instructionAt(ip, opcode);
      if (operands < 0)
         break;
      const U32 after = ip + 1 + U32(operands);
      if ((opcode == Call || opcode == CallResolve) && after < codeSize)
      {
         // Read from the words as they stand: a breakpoint word there is a text used as it is.
         const U32 next = U32(code[after]);
         // An assignment whose value is then dropped takes four words: with after at 10, the
         // select is at 10, its name at 11, StoreVariableText at 12 and TextToNone at 13, hence
         // the bound on after + 3.
         U32 use = 0;
         if (next == TextToInt || next == TextToFloat)
            use = next | ResultTakenAsNumber;
         else if (next == TextToNone)
            use = next;
         else if ((next == SelectVariable || next == SelectVariableCreate) && after + 3 < codeSize &&
                  U32(code[after + 2]) == StoreVariableText && U32(code[after + 3]) == TextToNone)
            use = next | ResultStoredIntoVariable | ResultTakenAsNumber;
         variableSlots[ip] = use;
      }
      ip = after;
   }
}

//------------------------------------------------------------------------------------------------
