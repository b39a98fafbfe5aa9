// An activation's argument definitions that take the slower way, its records, and the trace and
// backtrace lines the interpreter prints (see script/activation.h).

#include "script/activation.h"
#include <cstdio>

namespace Interp
{
/// Defines argument i of the function whose declaration's name operand is at nameIp in the frame
/// just entered: argv[i + 1] from native code (argv given), else what the call site pushed (the
/// integer number, or its text). Out of line for what a script call rarely passes (a text, a
/// parameter without a slot, which is filed by name).
[[gnu::noinline]] void defineArgument(Interpreter& in, VariableTable* frame, CodeBlock* block, U32 nameIp, U32 i, S64 number,
                                      const char* const* argv)
{
   const U32 slot = block->variableSlots[nameIp + 6 + i];
   Variable* argument = slot ? frame->defineSlot(slot - 1) : frame->add(nameOperand(block->code[nameIp + 6 + i]));
   if (argv)
      argument->assignText(argv[i + 1]);
   else if (number != StringStack::TextArgument)
      argument->assignInt(S32(number));
   else
      argument->assignText(in.strings.getArgumentText(i));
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
void printLimitBacktrace(Interpreter& in)
{
   char text[1024];
   U32 len = 0;
   auto append = [&](const char* s) {
      while (*s && len < sizeof(text) - 1)
         text[len++] = *s++;
   };
   const U32 count = in.frames.stack.size();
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
      VariableTable* frame = in.frames.stack[i];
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
