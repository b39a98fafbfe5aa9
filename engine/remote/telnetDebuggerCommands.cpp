/*
 * Turns raw client bytes into commands in two steps that share no state. nextLine cuts one line
 * out of the buffer and moves the remaining bytes to the front, so repeated calls drain it until a
 * partial line or nothing is left. parseDebuggerCommand then tries the line against one form after
 * another, using the small scanner scan for forms with arguments and whole-line comparison for
 * those without. It relies on the single line feed that nextLine leaves at the end.
 */
#include "remote/telnetDebuggerCommands.h"

#include <cstring>

bool DebuggerLineBuffer::nextLine(std::string& line)
{
   // With "FILELIST\r\nSTEPIN\r\n" the first call stops at '\r' and leaves '\n' at the front;
   // skipping it here keeps it from becoming an empty line.
   U32 start = 0;
   while (start < mFill && (mBuffer[start] == '\r' || mBuffer[start] == '\n' || mBuffer[start] == 0))
      start++;
   if (start)
   {
      std::memmove(mBuffer, mBuffer + start, mFill - start);
      mFill -= start;
   }
   for (U32 i = 0; i < mFill; i++)
   {
      if (mBuffer[i] == '\r' || mBuffer[i] == '\n')
      {
         line.assign(mBuffer, i);
         line += '\n';
         // The loop keeps i below mFill, so the unsigned count cannot wrap; it is 0 when the line
         // end is the last byte held.
         std::memmove(mBuffer, mBuffer + i + 1, mFill - i - 1);
         mFill -= i + 1;
         return true;
      }
      // The parser reads the line as a C string, so a zero left inside would hide everything after
      // it. The change is made in the buffer and stays if the line is still incomplete.
      if (mBuffer[i] == 0)
         mBuffer[i] = '_';
   }
   return false;
}

namespace
{
   bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

   /// One converted field of a scan.
   struct Field
   {
      std::string text;
      S32 number = 0;
   };

   /// Matches text against a format of literal characters, blanks (any run of white space, even
   /// none), "%s" (a word), "%d" (a decimal integer, clamped to 32 bits) and "%[^\n]" (the rest of
   /// the line, at least one character). True when every conversion of the format was made.
   bool scan(const char* text, const char* format, Field* fields, int fieldCount)
   {
      int used = 0;
      for (const char* f = format; *f;)
      {
         if (isBlank(*f))
         {
            while (isBlank(*text))
               text++;
            f++;
            continue;
         }
         if (*f != '%')
         {
            if (*text != *f)
               return false;
            text++;
            f++;
            continue;
         }
         if (used >= fieldCount)
            return false;
         // Fields are filled as the match proceeds, so a failed scan can leave some behind. That
         // is harmless while callers read fields only after true, and only the member that the
         // conversion sets.
         Field& field = fields[used++];
         if (std::strncmp(f, "%s", 2) == 0)
         {
            while (isBlank(*text))
               text++;
            const char* begin = text;
            while (*text && !isBlank(*text))
               text++;
            if (text == begin)
               return false;
            field.text.assign(begin, size_t(text - begin));
            f += 2;
         }
         else if (std::strncmp(f, "%d", 2) == 0)
         {
            while (isBlank(*text))
               text++;
            bool negative = false;
            if (*text == '+' || *text == '-')
               negative = *text++ == '-';
            if (*text < '0' || *text > '9')
               return false;
            S64 value = 0;
            while (*text >= '0' && *text <= '9')
            {
               // Digits past this bound are consumed but not added, so a long number cannot
               // overflow 64 bits. "99999999999" stops growing at 9999999999 and is clamped to
               // 2147483647 below.
               if (value <= S64(S32_MAX) + 1)
                  value = value * 10 + (*text - '0');
               text++;
            }
            if (negative)
               value = -value;
            field.number = value > S32_MAX ? S32_MAX : (value < S32_MIN ? S32_MIN : S32(value));
            f += 2;
         }
         else if (std::strncmp(f, "%[^\n]", 5) == 0)
         {
            const char* begin = text;
            while (*text && *text != '\n')
               text++;
            if (text == begin)
               return false;
            field.text.assign(begin, size_t(text - begin));
            f += 5;
         }
         else
            return false;
      }
      return used == fieldCount;
   }
}

DebuggerCommand parseDebuggerCommand(const std::string& lineText)
{
   DebuggerCommand command;
   const char* line = lineText.c_str();
   Field fields[5];

   if (scan(line, "CEVAL %[^\n]", fields, 1))
   {
      command.kind = DebuggerCommand::ConsoleEval;
      command.text = fields[0].text;
   }
   else if (scan(line, "BRKVARSET %s %d %[^\n]", fields, 3))
      command.kind = DebuggerCommand::VariableBreakSet;
   else if (scan(line, "BRKVARCLR %s", fields, 1))
      command.kind = DebuggerCommand::VariableBreakClear;
   else if (scan(line, "BRKSET %s %d %s %d %[^\n]", fields, 5))
   {
      command.kind = DebuggerCommand::BreakSet;
      command.file = fields[0].text;
      command.line = fields[1].number;
      command.flag = fields[2].text;
      command.passCount = fields[3].number;
      command.text = fields[4].text;
   }
   else if (scan(line, "BRKCLR %s %d", fields, 2))
   {
      // "BRKCLRALL\n" does not end here: the format's blank matches nothing, "%s" takes "ALL", and
      // "%d" then finds no digit, so the exact comparison below gets its turn.
      command.kind = DebuggerCommand::BreakClear;
      command.file = fields[0].text;
      command.line = fields[1].number;
   }
   else if (lineText == "BRKCLRALL\n")
      command.kind = DebuggerCommand::BreakClearAll;
   else if (lineText == "BRKNEXT\n")
      command.kind = DebuggerCommand::BreakNext;
   else if (lineText == "CONTINUE\n")
      command.kind = DebuggerCommand::Continue;
   else if (lineText == "STEPIN\n")
      command.kind = DebuggerCommand::StepIn;
   else if (lineText == "STEPOVER\n")
      command.kind = DebuggerCommand::StepOver;
   else if (lineText == "STEPOUT\n")
      command.kind = DebuggerCommand::StepOut;
   else if (scan(line, "EVAL %s %d %[^\n]", fields, 3))
   {
      command.kind = DebuggerCommand::Eval;
      command.tag = fields[0].text;
      command.frame = fields[1].number;
      command.text = fields[2].text;
   }
   else if (lineText == "FILELIST\n")
      command.kind = DebuggerCommand::FileList;
   else if (scan(line, "BREAKLIST %s", fields, 1))
   {
      command.kind = DebuggerCommand::BreakList;
      command.file = fields[0].text;
   }
   // A line that matched no form leaves with the default kind, Invalid.
   return command;
}
