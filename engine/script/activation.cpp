// Leaving an activation, its argument definitions that take the slower way, and the trace and
// backtrace lines the interpreter prints (see script/activation.h).

#include "script/activation.h"
#include <cstdio>

namespace Interp
{
/// Defines argument i of the function whose declaration's name operand is at nameIp in the frame
/// just entered: argv[i + 1] from native code (argv given), else what the call site pushed (the
/// integer number, or its text). Out of line for what a script call rarely passes (a text, a
/// parameter without a slot, which is filed by name).
[[gnu::noinline]] void defineArgument(VariableTable* frame, CodeBlock* block, U32 nameIp, U32 i, S64 number,
                                      const char* const* argv)
{
   const U32 slot = block->variableSlots[nameIp + 6 + i];
   Variable* argument = slot ? frame->defineSlot(slot - 1) : frame->add(nameOperand(block->code[nameIp + 6 + i]));
   if (argv)
      argument->assignText(argv[i + 1]);
   else if (number != StringStack::TextArgument)
      argument->assignInt(S32(number));
   else
      argument->assignText(gStringStack.getArgumentText(i));
}

/// The activation records, one per depth, made at the first activation at that depth and kept
/// for the next ones, so that a call allocates nothing.
std::unique_ptr<Activation> gActivations[MaxCallDepth];

/// Ends an activation: the stacks as it found them (the result text stays at the top), its
/// variable frame gone, the running block and its trace line as before it. Answers the result.
const char* leaveActivation(Interpreter& in, Activation& a)
{
   // Compiled code leaves the numeric stacks balanced; restoring them also keeps a faulty code
   // stream from leaking entries into the caller.
   in.intTop = a.intTopAtEntry;
   in.floatTop = a.floatTopAtEntry;
   if (gStringStack.getFrameCount() != a.stringMarkAtEntry.frameCount)
   {
      // Unbalanced text frames (only after a fault): keep the result, drop the rest.
      gStringStack.restore(a.stringMarkAtEntry);
   }

   if (a.debuggerFollowsFrame && ScriptDebugger::registered())
      ScriptDebugger::registered()->popStackFrame();
   if (a.pushedFrame)
      gEvalState.popFrame();
   if (a.isFunctionCall && gEvalState.tracing)
      printTraceLine(false, a.packageName, a.cold.thisNamespace, a.cold.functionName, 0, nullptr,
                     gStringStack.getText());

   CodeBlock* const block = a.cold.block;
   CodeBlock::smCurrentCodeBlock = a.previousBlock;
   if (a.previousBlock && a.previousBlock != block && a.previousBlock->name)
   {
      Con::setVariable("$Con::File", a.previousBlock->name);
      Con::setVariable("$Con::Root", a.previousBlock->root ? a.previousBlock->root : "");
   }
   // Objects still being built are no longer watched by this record.
   a.cold.pending.clear();

   in.execDepth--;
   if (in.execDepth == 0)
   {
      in.unwinding = false;
      // No call is running any more, so no argument vector can point into an outgrown buffer;
      // the result lies in the current one.
      gStringStack.releaseRetiredBuffers();
   }
   block->release();
   return gStringStack.getText();
}

/// "Entering [package]ns::fn(a, b)" or "Leaving [package]ns::fn() - return text".
void printTraceLine(bool entering, const char* packageName, Namespace* ns, const char* functionName, U32 argc,
                    const char** argv, const char* result)
{
   char line[1024];
   U32 len = 0;
   auto append = [&](const char* text) {
      while (*text && len < sizeof(line) - 1)
         line[len++] = *text++;
   };
   append(entering ? "Entering " : "Leaving ");
   if (packageName)
   {
      append("[");
      append(packageName);
      append("]");
   }
   if (ns && ns->name)
   {
      append(ns->name);
      append("::");
   }
   append(functionName ? functionName : "");
   append("(");
   if (entering)
   {
      for (U32 i = 0; i < argc; i++)
      {
         if (i)
            append(", ");
         append(argv[i + 1]);
      }
      append(")");
   }
   else
   {
      append(") - return ");
      append(result);
   }
   line[len] = 0;
   Con::print("%s", line);
}

/// The call chain for the depth-limit error: the outermost frames and the innermost ones.
void printLimitBacktrace()
{
   char text[1024];
   U32 len = 0;
   auto append = [&](const char* s) {
      while (*s && len < sizeof(text) - 1)
         text[len++] = *s++;
   };
   const U32 count = gEvalState.stack.size();
   constexpr U32 Outer = 3, Inner = 8;
   for (U32 i = 0; i < count; i++)
   {
      if (count > Outer + Inner && i == Outer)
      {
         char skipped[48];
         std::snprintf(skipped, sizeof(skipped), "->...(%u frames)...", count - Outer - Inner);
         append(skipped);
         i = count - Inner;
      }
      VariableTable* frame = gEvalState.stack[i];
      append("->");
      if (frame->nameSpace && frame->nameSpace->name)
      {
         append(frame->nameSpace->name);
         append("::");
      }
      append(frame->functionName ? frame->functionName : "");
   }
   text[len] = 0;
   Con::errorTyped(ConsoleLogEntry::Script, "BackTrace: %s", text);
}
} // namespace Interp
