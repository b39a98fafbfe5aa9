// Runs one valid script through both forms of the interpreter, the plain words and the words
// rewritten into superinstructions, and aborts when their printed lines or results differ.
//
// The input bytes choose a program from a small grammar of the shapes the rewrite fuses and their
// near misses: locals, global array elements of one and two indexes and local array elements
// stepped, compared (as numbers and as texts) and combined with constants and with each other,
// integer and float constants, conditionals, switch$ over texts, bounded
// loops and calls of a script function with constant and computed arguments. Every program terminates (loop counters are never
// written by the body), keeps its texts short (a stored join only adds a constant) and calls nothing
// but echo, so it can run thousands of times in a process.

#include "fuzzConsole.h"

#include "console/console.h"
#include "script/instructionRewrite.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
class ProgramWriter
{
public:
   ProgramWriter(const uint8_t* data, size_t size) : data(data), size(size) {}

   std::string write()
   {
      std::string body;
      for (int i = 0; i < 6 && pos < size; i++)
         body += statement(0, true);
      std::string function = "function fzF(%v0, %v1) {\n";
      for (int i = 0; i < 3 && pos < size; i++)
         function += statement(0, false);
      function += "   return " + storedExpression() + ";\n}\n";
      return function + body + "return %v0 SPC %v1 SPC %v2 SPC %v3 SPC $fzG[0] SPC $fzG[1] SPC $fzH[1, 0];\n";
   }

private:
   const uint8_t* data;
   size_t size;
   size_t pos = 0;
   bool storing = false;

   unsigned next(unsigned count) { return pos < size ? data[pos++] % count : 0; }

   std::string local() { return "%v" + std::to_string(next(4)); }
   /// An element named by a local, by a constant, or by an integer expression (`(%v1 & 1)`); of
   /// a two-index array by locals with and without a constant; of a local array by an integer
   /// expression.
   std::string global()
   {
      switch (next(6))
      {
      case 0: return "$fzG[" + std::to_string(next(3)) + "]";
      case 1: return "$fzG[" + local() + "]";
      case 2: return "$fzG[(" + local() + " & 1)]";
      case 3: return "$fzH[" + local() + ", " + local() + "]";
      case 4: return "$fzH[" + local() + (next(2) ? " - 1, " : " + 1, ") + local() + (next(2) ? " + 1]" : "]");
      default: return "%a[" + local() + " % 3]";
      }
   }

   std::string constant()
   {
      static const char* const constants[] = { "0", "1", "3", "-2", "7", "2.5", "0.5", "1000000", "\"4x\"", "\"\"", "\"4X\"" };
      return constants[next(11)];
   }

   std::string operand()
   {
      switch (next(4))
      {
      case 0: return local();
      case 1: return global();
      case 2: return constant();
      default: return local();
      }
   }

   std::string expression()
   {
      static const char* const operators[] = { " + ", " - ", " * ", " / ", " % ", " & ", " | ", " ^ ",
                                               " < ", " <= ", " > ", " >= ", " == ", " != ", " @ ", " SPC " };
      switch (next(4))
      {
      case 0: return operand();
      case 1: return "(" + operand() + operators[next(16)] + constant() + ")";
      case 2:
      {
         // A float expression as the left operand of an integer operation.
         static const char* const integerOperators[] = { " % ", " & ", " | ", " ^ " };
         return "((" + operand() + operators[next(4)] + operand() + ")" + integerOperators[next(4)] + constant() + ")";
      }
      default:
      {
         const std::string left = operand();
         const unsigned op = next(16);
         // A stored value joined with another variable could double in length on every pass
         // of a nested loop; stored joins only ever add a constant, so texts grow linearly.
         const bool joins = op >= 14;
         return "(" + left + operators[op] + (joins && storing ? constant() : operand()) + ")";
      }
      }
   }

   /// An expression whose value is kept in a variable or returned, rather than only printed.
   std::string storedExpression()
   {
      storing = true;
      std::string text = expression();
      storing = false;
      return text;
   }

   std::string target() { return next(3) ? local() : global(); }

   std::string statement(int depth, bool topLevel)
   {
      static const char* const steps[] = { "++", "--", " += 1", " -= 2.5", " *= 2", " += 0.25" };
      static const char* const compares[] = { " < ", " <= ", " > ", " >= ", " == ", " != " };
      const unsigned kind = next(depth < 2 ? 8 : 4);
      switch (kind)
      {
      case 0: return target() + " = " + storedExpression() + ";\n";
      case 1: return target() + steps[next(6)] + ";\n";
      case 2: return "echo(" + expression() + " SPC " + expression() + ");\n";
      case 3:
         if (topLevel)
            return local() + " = fzF(" + storedExpression() + ", " + constant() + ");\n";
         return local() + " = " + local() + compares[next(6)] + constant() + ";\n";
      case 4:
      {
         const std::string counter = "%i" + std::to_string(depth);
         return "for (" + counter + " = 0; " + counter + compares[next(2)] + std::to_string(next(6)) + "; " + counter +
                "++) {\n" + statement(depth + 1, topLevel) + statement(depth + 1, topLevel) + "}\n";
      }
      case 5:
      {
         // Text tests too: `$=` against a constant is fused, its negation is a near miss.
         static const char* const tests[] = { " < ", " <= ", " > ", " >= ", " == ", " != ", " $= ", " !$= " };
         return "if (" + operand() + tests[next(8)] + constant() + ") {\n" + statement(depth + 1, topLevel) +
                "} else {\n" + statement(depth + 1, topLevel) + "}\n";
      }
      case 6:
      {
         // switch$ over a variable: its cases are tested one after the other in one step.
         const std::string subject = operand();
         return "switch$ (" + subject + ") {\ncase " + constant() + ":\n" + statement(depth + 1, topLevel) + "case \"4X\" or " +
                constant() + ":\n" + statement(depth + 1, topLevel) + "case \"\":\n" + statement(depth + 1, topLevel) +
                "default:\n" + statement(depth + 1, topLevel) + "}\n";
      }
      default:
      {
         const std::string counter = "%w" + std::to_string(depth);
         return counter + " = 0;\nwhile (" + counter + " < " + std::to_string(next(4)) + ") {\n" +
                statement(depth + 1, topLevel) + counter + "++;\n}\n";
      }
      }
   }
};

std::string gPrinted;

void collect(U32, const char* line)
{
   gPrinted += line;
   gPrinted += '\n';
}

/// What the program prints and answers in one form, from a clean set of globals.
std::string runIn(bool rewritten, const std::string& program)
{
   setInstructionRewriteEnabled(rewritten);
   // The console keeps every printed line; thousands of runs in one process would make each
   // new line cost a copy of all the earlier ones.
   Con::clearLog();
   Con::evaluate("deleteVariables(\"$fz*\");", false, nullptr);
   gPrinted.clear();
   const std::string result = Con::evaluate(program.c_str(), false, "interpreterForms.cs");
   return gPrinted + "=> " + result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static const bool started = [] {
      FuzzConsole::startOnce();
      Con::addOutputListener(&collect);
      return true;
   }();
   (void)started;
   if (size > 4096)
      return 0;
   const std::string program = ProgramWriter(data, size).write();
   const std::string plain = runIn(false, program);
   const std::string fused = runIn(true, program);
   if (plain != fused)
   {
      std::fprintf(stderr, "The two forms differ on:\n%s\n--- plain:\n%s\n--- rewritten:\n%s\n", program.c_str(),
                   plain.c_str(), fused.c_str());
      std::abort();
   }
   return 0;
}
