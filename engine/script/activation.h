#pragma once
// One activation of the interpreter (the top-level code of a file or evaluated text, or one
// script function call) and how it is entered: its record, kept per call depth, its frame and
// arguments, its registers. Entering is inline in its few callers (the dispatch loop's call
// sites and `CodeBlock::exec`), and so is leaving (in the loop).

#include "script/interpreterRegisters.h"
#include "script/scriptDebugger.h"

#include <memory>

namespace Interp
{
/// One activation: the top-level code of a file or evaluated text, or one script function call.
/// A script function called from script gets its activation in the same dispatch loop as its
/// caller (which keeps its registers here meanwhile); native code, callbacks and `eval` that run
/// script enter `exec`, which runs an activation and those it calls until it has left.
struct Activation
{
   ColdRegisters cold;
   /// The activation whose call made this one; null for one `exec` entered.
   Activation* caller = nullptr;
   /// The code words the loop runs (the second form when there is one) and the constant tables.
   const CodeWord* code = nullptr;
   const char* curStrings = nullptr;
   const F64* curFloats = nullptr;
   /// Where the code goes on when a call it made has returned.
   U32 resumeIp = 0;
   /// The caller reads the result as a number (see `Interpreter::callerTakesNumber`).
   bool callerTakesNumber = false;
   /// A function call (not top-level code): its trace shows Entering and Leaving.
   bool isFunctionCall = false;
   bool pushedFrame = false;
   bool debuggerFollowsFrame = false;
   /// The activation holds a reference to its block; a call within its caller's block leans on
   /// the caller's.
   bool holdsBlock = false;
   /// Entered by enterDirectCall: a call within its caller's block whose arguments went straight
   /// into its slots; it leaves by leaveDirectCall.
   bool direct = false;
   /// The function enterDirectCall last entered with this record, as of the namespaces' cache
   /// sequence then, whose fields that stay the same from one call to the next (the block, the
   /// function, its constants and flags) the record still holds while no other activation used
   /// it since; with its declared arguments and its slots.
   const Namespace::Entry* directEntry = nullptr;
   U64 directSequence = 0;
   U32 directArguments = 0;
   U32 directSlotCount = 0;
   const InternedString* directSlotNames = nullptr;
   const char* packageName = nullptr;
   CodeBlock* previousBlock = nullptr;
   // Where this activation found the stacks; it leaves them there.
   U32 intTopAtEntry = 0;
   U32 floatTopAtEntry = 0;
   StringStack::Mark stringMarkAtEntry{};
};

/// Defines argument i of the function whose declaration's name operand is at nameIp (see
/// script/activation.cpp).
void defineArgument(Interpreter& in, VariableTable* frame, CodeBlock* block, U32 nameIp, U32 i, S64 number, const char* const* argv);

/// Starts an activation of block at ip (a function's name operand for a function call, a
/// position of top-level code otherwise); null when none may run (the script is being stopped or
/// the call depth is exhausted), in which case the result is the empty text. `callerTakesNumber`:
/// the call site reads the result as a number at once (see `Interpreter::returnedNumber`).
/// argc and argv are those of a call from native code; a call site's arguments (`CallSite`) are
/// counted in the string stack's innermost frame, and argv is only their texts when given.
/// callerBlock: the block of the activation a script call site runs in (null from native code);
/// the caller holds that block and ran it prepared, so a call within it takes neither step again.
/// Inline in each of its few callers: a call from script passes most of its operands as constants,
/// which take their branches out of the path every call runs.
[[gnu::always_inline]] inline Activation* enterActivation(Interpreter& in, CodeBlock* block, U32 ip,
                                                          const char* functionName, Namespace* thisNamespace,
                                                          U32 argc, const char** argv, ArgumentSource source,
                                                          bool callerTakesNumber, bool noCalls,
                                                          const char* packageName, S32 setFrame,
                                                          const CodeBlock* callerBlock = nullptr)
{
   // A stopped script runs nothing more until its outermost activation has left.
   if (in.unwinding)
      return nullptr;
   if (in.execDepth >= MaxCallDepth)
   {
      Con::errorTyped(ConsoleLogEntry::Script,
                      "CodeBlock::exec - script call depth limit of %u reached calling %s; the script is stopped.",
                      MaxCallDepth, functionName ? functionName : "<code>");
      printLimitBacktrace(in);
      in.unwinding = true;
      return nullptr;
   }
   std::unique_ptr<Activation>& record = in.activations[in.execDepth];
   if (!record) [[unlikely]]
      record = std::make_unique<Activation>();
   Activation& a = *record;
   in.execDepth++;

   bool hasSecondForm = block->rewritten.words.size() == block->codeSize;
   a.holdsBlock = block != callerBlock;
   if (a.holdsBlock)
   {
      block->retain();
      // Prepared on its first run (and again only when the rewrite switch changed meanwhile).
      if (block->variableSlots.size() != block->codeSize || (!hasSecondForm && instructionRewriteEnabled())) [[unlikely]]
      {
         block->prepareToRun();
         hasSecondForm = block->rewritten.words.size() == block->codeSize;
      }
   }
   const U32* const slotOf = block->variableSlots.data();
   Variable* localSlots = nullptr;
   VariableTable* localFrame = nullptr;
   in.strings.clearFunctionOffset();

   a.caller = nullptr;
   a.direct = false;
   a.directEntry = nullptr;
   a.callerTakesNumber = callerTakesNumber;
   a.isFunctionCall = source != ArgumentSource::None;
   a.packageName = packageName;
   a.intTopAtEntry = in.intTop;
   a.floatTopAtEntry = in.floatTop;
   a.stringMarkAtEntry = in.strings.mark();
   a.pushedFrame = false;

   if (a.isFunctionCall)
   {
      // ip is at the declaration's name operand: name, namespace, package, hasBody, end, argc, names.
      const U32 declaredArgs = U32(block->code[ip + 5]);
      functionName = nameOperand(block->code[ip]);
      // Numbers pushed as arguments by a script call site, which are counted where they lie;
      // native callers pass texts only.
      U32 usedArgs = argc > 0 ? argc - 1 : 0;
      const S64* const argumentNumbers =
         source == ArgumentSource::CallSite ? in.strings.getArgumentNumbers(usedArgs) : nullptr;
      if (usedArgs > declaredArgs)
         usedArgs = declaredArgs;
      if (in.frames.tracing) [[unlikely]]
      {
         if (!argv)
         {
            S32 allArgc;
            in.strings.getArguments(functionName, &allArgc, &argv, false);
         }
         printTraceLine(true, packageName, thisNamespace, functionName, usedArgs, argv, nullptr);
      }
      in.frames.pushFrame(functionName, thisNamespace);
      a.pushedFrame = true;
      VariableTable* frame = in.frames.innermostFrame();
      localFrame = frame;
      localSlots = frame->prepareSlots(slotOf[ip], block->localNames.data() + slotOf[ip + 1]);
      const U32* const argumentSlots = slotOf + ip + 6;
      if (source == ArgumentSource::CallSite && (slotOf[ip + 2] & CodeBlock::ArgumentsInSlotOrder)) [[likely]]
      {
         // Argument i in slot i: the numbers go straight in, a text the slow way.
         if (!frame->defineArgumentSlots(usedArgs, argumentNumbers, StringStack::TextArgument)) [[unlikely]]
            for (U32 i = 0; i < usedArgs; i++)
               if (argumentNumbers[i] == StringStack::TextArgument)
                  defineArgument(in, frame, block, ip, i, StringStack::TextArgument, nullptr);
      }
      else if (source == ArgumentSource::CallSite)
         for (U32 i = 0; i < usedArgs; i++)
         {
            // An integer argument is stored as one, its slot defined and filled in one step; its
            // text is the "%d" the caller pushed.
            const S64 number = argumentNumbers[i];
            const U32 slot = argumentSlots[i];
            if (number != StringStack::TextArgument && slot) [[likely]]
               frame->defineSlotWithInt(slot - 1, S32(number));
            else
               defineArgument(in, frame, block, ip, i, number, nullptr);
         }
      else
         for (U32 i = 0; i < usedArgs; i++)
         {
            // Native code's texts (a callback, a behaviour's method): in line, as common there.
            if (const U32 slot = argumentSlots[i]) [[likely]]
               frame->defineSlot(slot - 1)->assignText(argv[i + 1]);
            else
               defineArgument(in, frame, block, ip, i, StringStack::TextArgument, argv);
         }
      ip = ip + 6 + declaredArgs;
      a.curStrings = block->functionStrings;
      a.curFloats = block->functionFloats;
   }
   else
   {
      a.curStrings = block->globalStrings;
      a.curFloats = block->globalFloats;
      if (setFrame < 0)
      {
         in.frames.pushFrame(nullptr, nullptr);
         a.pushedFrame = true;
      }
      else if (!in.frames.stack.empty())
      {
         S32 index = S32(in.frames.stack.size()) - 1 - setFrame;
         in.frames.pushSharedFrame(U32(index < 0 ? 0 : index));
         a.pushedFrame = true;
      }
   }
   a.resumeIp = ip;

   // An attached debugger follows the call depth to step over and out of calls.
   a.debuggerFollowsFrame = setFrame < 0 && ScriptDebugger::attached();
   if (a.debuggerFollowsFrame)
      ScriptDebugger::attached()->pushStackFrame();

   a.previousBlock = CodeBlock::smCurrentCodeBlock;
   CodeBlock::smCurrentCodeBlock = block;
   if (a.previousBlock != block && block->name)
   {
      Con::setVariable("$Con::File", block->name);
      Con::setVariable("$Con::Root", block->root ? block->root : "");
   }

   a.cold.reset(block, VariableRegisters{ slotOf, block->globalVariables.data(), localSlots, localFrame },
                functionName, thisNamespace, noCalls);
   // The rewritten words when there are any; the out-of-line instructions read operands (and
   // patch call sites) in the plain code, which the rewrite left as it was.
   a.code = hasSecondForm ? block->rewritten.words.data() : block->code;
   return &a;
}

/// Ends an activation: the stacks as it found them (the result text stays at the top), its
/// variable frame gone, the running block and its trace line as before it. Answers the result.
/// In line in the dispatch loop, its one caller, where every script call returns through it.
[[gnu::always_inline]] inline const char* leaveActivation(Interpreter& in, Activation& a)
{
   // Compiled code leaves the numeric stacks balanced; restoring them also keeps a faulty code
   // stream from leaking entries into the caller.
   in.intTop = a.intTopAtEntry;
   in.floatTop = a.floatTopAtEntry;
   if (in.strings.getFrameCount() != a.stringMarkAtEntry.frameCount)
   {
      // Unbalanced text frames (only after a fault): keep the result, drop the rest.
      in.strings.restore(a.stringMarkAtEntry);
   }

   if (a.debuggerFollowsFrame && ScriptDebugger::registered())
      ScriptDebugger::registered()->popStackFrame();
   if (a.pushedFrame)
      in.frames.popFrame();
   if (a.isFunctionCall && in.frames.tracing)
      printTraceLine(false, a.packageName, a.cold.thisNamespace, a.cold.functionName, 0, nullptr,
                     in.strings.getText());

   CodeBlock* const block = a.cold.block;
   CodeBlock::smCurrentCodeBlock = a.previousBlock;
   if (a.previousBlock != block && a.previousBlock && a.previousBlock->name)
   {
      Con::setVariable("$Con::File", a.previousBlock->name);
      Con::setVariable("$Con::Root", a.previousBlock->root ? a.previousBlock->root : "");
   }
   // Objects still being built are no longer watched by this record.
   if (!a.cold.pending.empty()) [[unlikely]]
      a.cold.pending.clear();

   in.execDepth--;
   if (in.execDepth == 0)
   {
      in.unwinding = false;
      // No call is running any more, so no argument vector can point into an outgrown buffer;
      // the result lies in the current one.
      in.strings.releaseRetiredBuffers();
   }
   if (a.holdsBlock)
      block->release();
   return in.strings.getText();
}

/// Ends an activation enterDirectCall entered, as leaveActivation would: what that one tests
/// for a block, a debugger or the outermost activation cannot apply, as the entry made sure.
/// The result stays the top text, where the call site reads it (the argument frame went at
/// entry).
[[gnu::always_inline]] inline void leaveDirectCall(Interpreter& in, Activation& a)
{
   in.intTop = a.intTopAtEntry;
   in.floatTop = a.floatTopAtEntry;
   if (in.strings.getFrameCount() != a.stringMarkAtEntry.frameCount) [[unlikely]]
      in.strings.restore(a.stringMarkAtEntry);
   in.frames.popFrame();
   // Tracing may have been switched on by the callee: its Leaving line shows as on any call.
   if (in.frames.tracing) [[unlikely]]
      printTraceLine(false, a.packageName, a.cold.thisNamespace, a.cold.functionName, 0, nullptr,
                     in.strings.getText());
   // The block ran here before and after (a nested entry puts back what it changed).
   CodeBlock::smCurrentCodeBlock = a.previousBlock;
   if (!a.cold.pending.empty()) [[unlikely]]
      a.cold.pending.clear();
   in.execDepth--;
}
} // namespace Interp
