#pragma once
// One unit of compiled script: the code of one script file or of one evaluated text, with its
// constant tables and its line table, plus the global list of loaded blocks.
//
// Layout notes for the interpreter:
// - `code` holds `codeSize` `CodeWord`s (64-bit, see script/compiler.h); the last word is always
//   `Return`. Identifier operands hold interned pointers (or 0), other operands 32-bit values.
// - String operands are byte offsets into `globalStrings` (top-level code) or `functionStrings`
//   (inside a function body); float operands are indexes into `globalFloats`/`functionFloats`.
//   A block loaded from a file has been verified: every offset, index, jump target and
//   identifier operand is in range, so the interpreter need not check them again.
// - `lineBreakPairs` holds `lineBreakPairCount` pairs (line word, ip) in ip order. Once the
//   break points are computed the line word is `line << 8 | opcode at ip`, so a `Breakpoint`
//   word can be replaced by the opcode it hides (`lineAtIp`).

#include "platform/types.h"
#include "script/compiler.h"
#include "script/instructionRewrite.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "sim/simObject.h"

#include <string>
#include <vector>

class AbstractClassRep;
class Namespace;
class Stream;
class Variable;

class CodeBlock
{
public:
   /// The script's path relative to the main script directory or the working directory; null for
   /// evaluated text.
   const char* name = nullptr;
   const char* fullPath = nullptr;
   const char* modPath = nullptr;

   char* globalStrings = nullptr;
   char* functionStrings = nullptr;
   U32 globalStringsSize = 0;
   U32 functionStringsSize = 0;

   F64* globalFloats = nullptr;
   F64* functionFloats = nullptr;
   U32 globalFloatsCount = 0;
   U32 functionFloatsCount = 0;

   U32 codeSize = 0;
   CodeWord* code = nullptr;

   S32 refCount = 0;

   U32 lineBreakPairCount = 0;
   U32* lineBreakPairs = nullptr;

   U32 breakListSize = 0;
   U32* breakList = nullptr;

   /// What the interpreter resolved once for the variables this code names (built on the first
   /// run; see `buildVariableSlots`). Per code word: for a `SelectVariable(Create)` of a local
   /// inside a function body, and for a function's argument names, the local's slot + 1; for one
   /// of a global, `GlobalSlot` | its index in `globalVariables`; at a function's name operand the
   /// function's number of slots, at its namespace operand where its slot names begin in
   /// `localNames`, and at its package operand `ArgumentsInSlotOrder` when argument i has slot
   /// i + 1 for every argument (no name repeated); at a `SelectField`, its index in `fieldSites`
   /// + 1; at a `LoadIdentifier` of a name, the name's length + 1; at a `Call` or `CallResolve`,
   /// how the words after it read the result (see `decodeCallResults`); 0 elsewhere.
   std::vector<U32> variableSlots;
   /// At a call word in `variableSlots`: the result is stored straight into the variable that the
   /// select word after the call names (`%x = f();`), whose opcode is in the lower bits.
   static constexpr U32 ResultStoredIntoVariable = 0x80000000u;
   /// At a call word in `variableSlots`: the words after the call read the result as a number
   /// (converted, or stored into a variable), so a script callee may hand over a whole number
   /// without its text.
   static constexpr U32 ResultTakenAsNumber = 0x40000000u;
   /// The names of the slots of every function body, one body after the other.
   std::vector<const char*> localNames;
   static constexpr U32 GlobalSlot = 0x80000000u;
   /// At a function's package operand in `variableSlots`: see there.
   static constexpr U32 ArgumentsInSlotOrder = 1;
   /// A global variable found earlier, valid while `gVariableRemovals` equals `removals`.
   struct GlobalVariableCache
   {
      Variable* variable;
      U64 removals;
   };
   std::vector<GlobalVariableCache> globalVariables;
   /// What a `SelectField` found the last time: whether its name is a static field of the class
   /// of the object it was used on (class fields are fixed once the class is set up, so the
   /// answer holds for every object of that class). `variableSlots` holds the index + 1 at the
   /// `SelectField` word.
   struct FieldSiteCache
   {
      const AbstractClassRep* classRep;
      const AbstractClassRep::Field* field; ///< the class field of that name, or null (dynamic)
      /// The dynamic field's entry found last, in the dictionary of the object it was found on;
      /// good while `DynamicFieldDictionary::getEntryRemovals()` equals entryRemovals (a deleted
      /// object's dictionary is deleted too, so an equal dictionary is the same object's).
      const DynamicFieldDictionary* dictionary;
      DynamicFieldDictionary::Entry* entry;
      U64 entryRemovals;
      /// Where in its dictionary's entries that field was (index + 1, 0 for none): objects of
      /// one class mostly get their fields in one order, so another object's entry is looked for
      /// there first.
      U32 entrySlot;
   };
   std::vector<FieldSiteCache> fieldSites;
   /// The namespace generation (`Namespace::getCacheSequence`) at which each patched call site
   /// resolved its function; the site's call-type word keeps its index + 1 in its upper half.
   /// Kept beside the code because the generation is 64 bits wide and never wraps.
   std::vector<U64> callSiteGenerations;
   /// What a method call site called last: the script function found in the namespace of its
   /// receiver then. An object with the same namespace finds the same function while no
   /// namespace's functions, parents or packages have changed since (`generation`, compared with
   /// `Namespace::getCacheSequence`). The site's call-type word keeps its index + 1 in its upper
   /// half. It also keeps the receiver it found by id last: while no object has left the id
   /// dictionary since (`receiverRemovals`, compared with `SimObjectIdDictionary::getRemovals`),
   /// the same id names the same object, which a loop calling one object's methods then finds
   /// without a look-up.
   struct MethodSiteCache
   {
      const Namespace* receiverNamespace;
      const Namespace::Entry* entry;
      U64 generation;
      S64 receiverId = -1;
      SimObject* receiver = nullptr;
      U64 receiverRemovals = 0;
   };
   std::vector<MethodSiteCache> methodSites;

   /// The code's second form, with superinstructions (script/instructionRewrite.h); empty when
   /// the block was loaded without the rewrite.
   InstructionStream rewritten;

   CodeBlock* nextFile = nullptr;
   /// The first directory of `name` (the empty name when none), published as `$Con::Root`.
   const char* root = nullptr;

   CodeBlock();
   ~CodeBlock();
   CodeBlock(const CodeBlock&) = delete;
   CodeBlock& operator=(const CodeBlock&) = delete;

   // ---- the global list ------------------------------------------------------------------------
   static CodeBlock* smCodeBlockList;
   /// The block whose code is running (maintained by `exec`).
   static CodeBlock* smCurrentCodeBlock;
   /// The block being compiled (line-break entries go into it).
   static CodeBlock* smCompilingBlock;

   static CodeBlock* getCodeBlockList() { return smCodeBlockList; }
   static CodeBlock* find(const char* name);
   static CodeBlock* findByName(const char* name) { return find(name); }
   /// The name, full path or mod path of the running block; null when none runs.
   static const char* getCurrentFileName();
   static const char* getCurrentFullPath();
   static const char* getCurrentModPath();

   void addToCodeList();
   void removeFromCodeList();

   void retain() { refCount++; }
   /// Drops one reference; the block deletes itself when none is left (inline: every script
   /// call takes and drops one).
   void release()
   {
      if (--refCount <= 0)
         delete this;
   }

   // ---- compiling --------------------------------------------------------------------------------
   /// Compiles `script` and writes the compiled file `compiledFileName`. False after a syntax error
   /// (no file is written), when code generation fails, or, with a console error, when the file
   /// cannot be written (the one there before stays).
   bool compile(const char* compiledFileName, const char* fileName, const char* script);
   /// Compiles `script` into the bytes of a compiled-script file (version word included) without
   /// touching the disk. False on a syntax error or a code generation fault.
   bool compileToBuffer(const char* fileName, const char* script, U8*& outData, U32& outSize);
   /// Compiles `script` into this block and runs it at once; answers the result text. Text with a
   /// syntax error runs what was parsed before the error. When there is nothing to run the block
   /// deletes itself, so the caller must not touch it after the call.
   const char* compileAndRun(const char* fileName, const char* script, bool noCalls = false, S32 setFrame = -1);

   /// Runs code from `ip` (see the interpreter).
   const char* exec(U32 ip, const char* functionName, Namespace* thisNamespace, U32 argc, const char** argv,
                    bool noCalls, const char* packageName, S32 setFrame = -1);
   /// Runs the script function declared at `ip` as a method called from native code: its first
   /// argument is the receiver's id, argv[2] and on the rest (argv[1] is not read). At most
   /// `StringStack::MaxArgs` arguments.
   const char* execMethod(U32 ip, const char* functionName, Namespace* thisNamespace, SimObjectId receiverId,
                          U32 argc, const char** argv, const char* packageName);

   /// Works out once what the interpreter needs before the block's first run: the variable slots
   /// and, unless code is loaded plain, the second form.
   void prepareToRun();

   /// Makes `rewritten` from the code as it stands (breakpoint words stay plain steps).
   void rewriteInstructions();
   /// Records in a superinstruction's record the frame slot of the local its select names.
   void noteLocalSlot(FusedStep& step) const;

   // ---- compiled-script files -------------------------------------------------------------------
   /// Loads a compiled file whose version word has already been read and checked. A file that
   /// fails verification is refused with a console error and never run.
   bool read(const char* fileName, Stream& stream);
   /// The same from the bytes that follow the version word.
   bool readFromMemory(const char* fileName, const U8* data, U32 size);

   // ---- lines and breakpoints -------------------------------------------------------------------
   void calcBreakList();
   bool setBreakAtLine(U32 line);
   void clearBreakAtLine(U32 line);
   void breakEverywhere();
   void restoreAllBreaks();
   U32 firstBreakableLine(U32 line) const;
   /// The line and hidden opcode at ip; line 0 and `Compiler::InvalidOpcode` outside the table.
   void lineAtIp(U32 ip, U32& line, U32& opcode) const;
   /// The opcode of the instruction at ip (the one a breakpoint hides) and the number of operand
   /// words after it; -1 when the instruction is unknown or runs past the code.
   S32 instructionAt(U32 ip, U32& opcode) const;
   /// "%s (%d)" with the block's name (or "<input>") and the line of ip; a shared buffer.
   const char* describeIp(U32 ip) const;
   /// The parameters of the function declared at `functionOffset`, as "var a, var b".
   void describeParameters(char* out, U32 outSize, U32 functionOffset) const;

   /// The same disassembly as text.
   std::string disassemble(U32 startIp = 0, bool upToReturn = false) const;

private:
   /// Makes the rewrite again after the code's breakpoint words changed (when it has one).
   void refreshRewrite();
   /// Numbers the local variables of each function body and the global variables of the block.
   void buildVariableSlots();
   /// Records at each call word how the words after it read its result: the conversion word
   /// (TextToInt, TextToFloat, TextToNone) that follows, or the select of a variable the result is
   /// stored into (with ResultStoredIntoVariable), or 0 for a text used as it is; with
   /// ResultTakenAsNumber for a conversion to a number or a store. Made again when breakpoint
   /// words change, so that a call never steps over one.
   void decodeCallResults();
   void setNames(const char* fileName);
   void freeTables();
};
