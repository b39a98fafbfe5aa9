/*
 * Turns script text into tokens, one for each nextToken call. setScanBuffer comes first and puts
 * text, position, file name and line into the scan state of Compiler::current(), which the scan
 * functions share and advance. nextToken skips blanks and plain comments, then chooses a scan
 * function by the next character. Literal and documentation texts are copied into compiler memory,
 * while names go into the string table. reportError uses the same state to show where the scan
 * stood when something failed.
 */
#include "script/scriptLexer.h"

#include "script/compiler.h"
#include "console/console.h"
#include "console/stringEscapes.h"
#include "core/stringTable.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Script
{
   namespace
   {
      bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
      bool isDigit(char c) { return c >= '0' && c <= '9'; }
      bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
      bool isNameStart(char c) { return isLetter(c) || c == '_'; }
      bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

      struct Keyword
      {
         const char* word;
         S32 kind;
      };
      // Words match whole and in this exact case, so "If" is a plain identifier. "switch$" is
      // missing here because '$' is not a name character; nextToken tests for it before scanning a
      // word.
      constexpr Keyword kKeywords[] = {
         {"break", TokBreak},     {"case", TokCase},       {"continue", TokContinue},
         {"datablock", TokDatablock}, {"default", TokDefault}, {"do", TokDo},
         {"else", TokElse},       {"for", TokFor},         {"function", TokFunction},
         {"if", TokIf},           {"namespace", TokNamespace}, {"new", TokNew},
         {"newmsg", TokNewMsg},   {"or", TokOr},           {"package", TokPackage},
         {"return", TokReturn},   {"switch", TokSwitch},   {"while", TokWhile},
      };

      // Longest first, so the first match is the longest.
      struct Operator
      {
         const char* text;
         S32 kind;
      };
      // With "--" ahead of "-->", the text "-->" would come out as "--" and ">". A new operator
      // has to go in front of each shorter one it starts with.
      constexpr Operator kOperators[] = {
         {"-->", TokDeepArrow}, {"!$=", TokStrNe}, {"<<=", TokShlAssign}, {">>=", TokShrAssign},
         {"==", TokEq},         {"!=", TokNe},     {">=", TokGe},         {"<=", TokLe},
         {"&&", TokAndAnd},     {"||", TokOrOr},   {"::", TokColonColon}, {"--", TokMinusMinus},
         {"++", TokPlusPlus},   {"$=", TokStrEq},  {"<<", TokShl},        {">>", TokShr},
         {"+=", TokPlusAssign}, {"-=", TokMinusAssign}, {"*=", TokMulAssign}, {"/=", TokDivAssign},
         {"%=", TokModAssign},  {"&=", TokAndAssign},   {"^=", TokXorAssign}, {"|=", TokOrAssign},
         {"->", TokArrow},
      };
      constexpr char kSingleChars[] = "?[]()+-*/<>|.!:;{},&%^~=";

      // The source needs no terminator at `length`, so a slice of the script text can be passed
      // directly.
      char* arenaCopy(const char* text, U32 length)
      {
         char* copy = static_cast<char*>(Compiler::consoleAlloc(length + 1));
         std::memcpy(copy, text, length);
         copy[length] = 0;
         return copy;
      }

      /// True when a documentation line starts at `at`: exactly three slashes and one more
      /// character on the line.
      bool docLineAt(const char* at)
      {
         // The tests run left to right and stop at the first mismatch, so nothing is read past the
         // terminator. A "////" rule is an ordinary comment.
         return at[0] == '/' && at[1] == '/' && at[2] == '/' && at[3] != '/' && at[3] != '\n' && at[3] != 0;
      }

      /// Scans a run of documentation lines starting at the current position: each line's text
      /// after "///" (carriage returns dropped), the line feeds between the lines kept.
      Token scanDocComment(Token token)
      {
         const char* text = Compiler::current().scan.text;
         U32 p = Compiler::current().scan.pos;
         // The decoded run is never longer than the source run.
         U32 runEnd = p;
         // Extends the run while the next text after blanks is another documentation line, so
         // empty lines don't end it. runEnd stops before the last line's line feed, which
         // nextToken then counts.
         for (;;)
         {
            while (text[runEnd] && text[runEnd] != '\n')
               runEnd++;
            U32 q = runEnd;
            while (text[q] == '\n' || text[q] == '\r' || text[q] == ' ' || text[q] == '\t')
               q++;
            if (text[runEnd] != '\n' || !docLineAt(text + q))
               break;
            runEnd = q;
         }
         char* out = static_cast<char*>(Compiler::consoleAlloc(runEnd - p + 1));
         U32 n = 0;
         // "/// a", a line feed and an indented "/// b" give " a", a line feed and " b": the
         // indent is dropped, the space after the slashes stays, and the line count rises by one.
         while (p < runEnd)
         {
            p += 3;  // the "///"
            while (p < runEnd && text[p] != '\n')
            {
               if (text[p] != '\r')
                  out[n++] = text[p];
               p++;
            }
            // The gap up to the next "///": its line feeds belong to the text.
            while (p < runEnd && !docLineAt(text + p))
            {
               if (text[p] == '\n')
               {
                  out[n++] = '\n';
                  Compiler::current().scan.line++;
               }
               p++;
            }
         }
         out[n] = 0;
         Compiler::current().scan.pos = runEnd;
         token.kind = TokDocComment;
         token.text = out;
         return token;
      }

      /// Scans a quoted literal; answers false (the quote is then an illegal token) when it is not
      /// closed on its line.
      bool scanQuoted(char quote, Token& token)
      {
         const char* text = Compiler::current().scan.text;
         U32 p = Compiler::current().scan.pos + 1;
         for (;;)
         {
            char c = text[p];
            if (c == quote)
               break;
            // Returning false leaves the scan position on the opening quote, so the caller steps
            // over that one character and the rest of the line is scanned normally.
            if (c == 0 || c == '\n' || c == '\r')
               return false;
            if (c == '\\')
            {
               char next = text[p + 1];
               if (next == 0 || next == '\n' || next == '\r')
                  return false;
               // A backslash and its next character are passed as a pair, so an escaped quote
               // doesn't close the literal and a doubled backslash doesn't hide the real closing
               // quote.
               p += 2;
               continue;
            }
            p++;
         }
         U32 start = Compiler::current().scan.pos + 1;
         char* copy = arenaCopy(text + start, p - start);
         Compiler::current().scan.pos = p + 1;
         // Escapes are decoded in place in the copy; the script text stays untouched for error
         // excerpts.
         if (!Con::unescapeString(copy))
         {
            // A malformed escape ends the scan: the parser sees the end of the text here.
            Compiler::current().scan.pos = static_cast<U32>(std::strlen(text));
            token.kind = TokEnd;
            return true;
         }
         token.kind = quote == '"' ? TokStringLiteral : TokTaggedStringLiteral;
         token.text = copy;
         return true;
      }

      // Reads no sign: in "-5" the minus is a token of its own. Parts that don't complete a number
      // are left for the next token.
      Token scanNumber(Token token)
      {
         const char* text = Compiler::current().scan.text;
         U32 p = Compiler::current().scan.pos;
         // At least one hex digit must follow, so "0x" alone gives the number 0 and then the word
         // "x".
         if (text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') && isHexDigit(text[p + 2]))
         {
            p += 2;
            U32 value = 0;
            while (isHexDigit(text[p]))
            {
               char c = text[p++];
               // Setting bit 0x20 folds to lower case: 'F' (70) becomes 102, and 102 - 97 + 10 is
               // 15.
               U32 digit = isDigit(c) ? U32(c - '0') : U32((c | 0x20) - 'a' + 10);
               // Beyond eight digits the highest bits are shifted out. 0xFFFFFFFF fills the word
               // and is stored as -1 by the signed cast below.
               value = (value << 4) | digit;
            }
            Compiler::current().scan.pos = p;
            token.kind = TokIntegerLiteral;
            token.intValue = static_cast<S32>(value);
            return token;
         }
         while (isDigit(text[p]))
            p++;
         bool isFloat = false;
         U32 end = p;
         // The point needs a digit after it, so "1." is the integer 1 followed by a '.' token.
         if (text[end] == '.' && isDigit(text[end + 1]))
         {
            end++;
            while (isDigit(text[end]))
               end++;
            isFloat = true;
         }
         // The exponent is taken only once a digit is found after the optional sign. "2e-3" is one
         // float, while "2em" is the integer 2 and the word "em".
         if (text[end] == 'e' || text[end] == 'E')
         {
            U32 e = end + 1;
            if (text[e] == '+' || text[e] == '-')
               e++;
            if (isDigit(text[e]))
            {
               while (isDigit(text[e]))
                  e++;
               end = e;
               isFloat = true;
            }
         }
         char buffer[64];
         U32 length = end - Compiler::current().scan.pos;
         const char* digits = text + Compiler::current().scan.pos;
         // A length of 63 still fits with its terminator; from 64 on the digits go to compiler
         // memory.
         if (length >= sizeof(buffer))
         {
            // Very long literals keep their value; only the conversion buffer is bounded.
            char* copy = arenaCopy(digits, length);
            digits = copy;
         }
         else
         {
            std::memcpy(buffer, digits, length);
            buffer[length] = 0;
            digits = buffer;
         }
         // The position moves only now because both the length and the start of the digits were
         // taken from it.
         Compiler::current().scan.pos = end;
         if (isFloat)
         {
            token.kind = TokFloatLiteral;
            token.floatValue = std::strtod(digits, nullptr);
         }
         else
         {
            // A decimal number the 32-bit integer cannot hold is the float of its digits: kept as
            // a wrapped integer, 4294967296 would silently read as 0. (Hex literals above stay
            // 32-bit words: their digits name the bits, not a magnitude.)
            errno = 0;
            const long long value = std::strtoll(digits, nullptr, 10);
            // 2147483647 remains an integer; 2147483648 becomes a float with wideInteger set,
            // which tells it apart from a literal written as a float.
            if (errno == ERANGE || value > 2147483647LL)
            {
               token.kind = TokFloatLiteral;
               token.floatValue = std::strtod(digits, nullptr);
               token.wideInteger = true;
            }
            else
            {
               token.kind = TokIntegerLiteral;
               token.intValue = static_cast<S32>(value);
            }
         }
         return token;
      }

      // Tries keywords first, then true and false, then the concatenation words, and takes what is
      // left as an identifier. The caller has checked the first character, so the word is never
      // empty.
      Token scanWord(Token token)
      {
         const char* text = Compiler::current().scan.text;
         U32 start = Compiler::current().scan.pos;
         U32 p = start;
         while (isNameChar(text[p]))
            p++;
         U32 length = p - start;
         Compiler::current().scan.pos = p;
         const char* word = text + start;
         // The word is a slice without a terminator, so lengths are compared first; that also
         // keeps "new" from matching the start of "newmsg".
         auto is = [&](const char* w) { return std::strlen(w) == length && std::memcmp(w, word, length) == 0; };
         for (const Keyword& keyword : kKeywords)
         {
            if (is(keyword.word))
            {
               token.kind = keyword.kind;
               // A keyword carries its line number in intValue, as "switch$" does in nextToken.
               token.intValue = static_cast<S32>(token.line);
               return token;
            }
         }
         if (is("true") || is("false"))
         {
            token.kind = TokIntegerLiteral;
            token.intValue = is("true") ? 1 : 0;
            return token;
         }
         if (is("SPC") || is("TAB") || is("NL"))
         {
            token.kind = TokConcatOperator;
            // The value is the character that goes with the operator; the plain '@' of nextToken
            // carries 0 instead.
            token.intValue = is("SPC") ? ' ' : is("TAB") ? '\t' : '\n';
            return token;
         }
         token.kind = TokIdentifier;
         token.text = StringTable->insertN(word, length);
         return token;
      }
   }

   // Keeps the pointers without copying, so text and file name must stay valid while scanning and
   // reporting go on. Null text is scanned as empty.
   void setScanBuffer(const char* text, const char* fileName)
   {
      Compiler::current().scan.text = text ? text : "";
      Compiler::current().scan.pos = 0;
      Compiler::current().scan.fileName = fileName;
      Compiler::current().scan.line = 1;
   }

   void restartScanner() { Compiler::current().scan.pos = 0; }

   const char* getCurrentFile() { return Compiler::current().scan.fileName; }
   U32 getCurrentLine() { return Compiler::current().scan.line; }

   Token nextToken()
   {
      const char* text = Compiler::current().scan.text;
      for (;;)
      {
         char c = text[Compiler::current().scan.pos];
         if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r')
         {
            Compiler::current().scan.pos++;
            continue;
         }
         if (c == '\n')
         {
            Compiler::current().scan.line++;
            Compiler::current().scan.pos++;
            continue;
         }
         if (c == '/' && text[Compiler::current().scan.pos + 1] == '/')
         {
            if (docLineAt(text + Compiler::current().scan.pos))
               break;
            // Stops on the line feed and doesn't pass it, so the branch above counts the line.
            while (text[Compiler::current().scan.pos] && text[Compiler::current().scan.pos] != '\n')
               Compiler::current().scan.pos++;
            continue;
         }
         if (c == '/' && text[Compiler::current().scan.pos + 1] == '*')
         {
            U32 p = Compiler::current().scan.pos + 2;
            while (text[p] && !(text[p] == '*' && text[p + 1] == '/'))
            {
               if (text[p] == '\n')
                  Compiler::current().scan.line++;
               p++;
            }
            if (!text[p])
            {
               // With the position at the terminator, the error excerpt shows the end of the text,
               // and the next pass leaves the loop and returns the end token.
               Compiler::current().scan.pos = p;
               reportError("unexpected end of file found in comment");
               continue;
            }
            Compiler::current().scan.pos = p + 2;
            continue;
         }
         break;
      }

      Token token;
      // Taken before scanning, so a documentation comment of several lines carries the number of
      // its first line.
      token.line = Compiler::current().scan.line;
      char c = text[Compiler::current().scan.pos];
      // The position stays on the terminator, so further calls keep returning the end token.
      if (c == 0)
         return token;

      if (c == '/' && docLineAt(text + Compiler::current().scan.pos))
         return scanDocComment(token);
      if (isDigit(c))
         return scanNumber(token);
      if (isNameStart(c))
      {
         // "switch$" is one keyword; plain "switch" is matched as a word.
         if (std::strncmp(text + Compiler::current().scan.pos, "switch$", 7) == 0)
         {
            Compiler::current().scan.pos += 7;
            token.kind = TokSwitchStr;
            token.intValue = static_cast<S32>(token.line);
            return token;
         }
         return scanWord(token);
      }
      // '%' is also the modulo operator. "%a" is a variable, while the '%' in "7 % 2" or "7%2"
      // falls through to the operators below.
      if (c == '$' || c == '%')
      {
         U32 p = Compiler::current().scan.pos + 1;
         if (isNameStart(text[p]))
         {
            while (isNameChar(text[p]) || text[p] == ':')
               p++;
            // Colons inside a name belong to it, as in "$a::b", but trailing ones are given back:
            // "%x:" yields "%x" and then ':'. The loop ends at the latest on the name's first
            // letter.
            while (text[p - 1] == ':')
               p--;
            token.kind = TokVariableName;
            token.text = StringTable->insertN(text + Compiler::current().scan.pos, p - Compiler::current().scan.pos);
            Compiler::current().scan.pos = p;
            return token;
         }
         if (isDigit(text[p]))
         {
            U32 q = p;
            while (isDigit(text[q]))
               q++;
            // "%5x" is swallowed whole as one illegal token; "%5" goes on as modulo followed by a
            // number.
            if (isNameStart(text[q]))
            {
               while (isNameChar(text[q]) || text[q] == ':')
                  q++;
               Compiler::current().scan.pos = q;
               token.kind = TokIllegal;
               return token;
            }
         }
      }
      if (c == '"' || c == '\'')
      {
         if (scanQuoted(c, token))
            return token;
         Compiler::current().scan.pos++;
         token.kind = TokIllegal;
         return token;
      }
      if (c == '@')
      {
         Compiler::current().scan.pos++;
         token.kind = TokConcatOperator;
         token.intValue = 0;
         return token;
      }
      for (const Operator& op : kOperators)
      {
         size_t length = std::strlen(op.text);
         if (std::strncmp(text + Compiler::current().scan.pos, op.text, length) == 0)
         {
            Compiler::current().scan.pos += static_cast<U32>(length);
            token.kind = op.kind;
            return token;
         }
      }
      Compiler::current().scan.pos++;
      // strchr would also find the terminator, but a zero character has already returned above.
      if (std::strchr(kSingleChars, c))
      {
         // Such a token's kind is its own character code: ';' has kind 59. tokenKindName relies on
         // this for kinds below 256.
         token.kind = static_cast<U8>(c);
         token.intValue = static_cast<U8>(c);
         return token;
      }
      // The unknown character has already been passed, so the next call makes progress.
      token.kind = TokIllegal;
      return token;
   }

   // The whole string must be one name: "_x1" passes, while "3rd", "my var", an empty string, null
   // and keywords fail.
   bool isIdentifier(const char* text)
   {
      if (!text || !isNameStart(text[0]))
         return false;
      size_t length = 1;
      while (isNameChar(text[length]))
         length++;
      if (text[length] != 0)
         return false;
      for (const Keyword& keyword : kKeywords)
         if (std::strcmp(keyword.word, text) == 0)
            return false;
      return std::strcmp(text, "true") != 0 && std::strcmp(text, "false") != 0;
   }

   const char* tokenKindName(S32 kind)
   {
      // Shared by all calls that name a single character, so the result must be used or copied
      // before the next such call.
      static char single[8];
      if (kind == TokEnd)
         return "end of text";
      if (kind > 0 && kind < 256)
      {
         std::snprintf(single, sizeof(single), "'%c'", static_cast<char>(kind));
         return single;
      }
      // Searches the scanner's own tables backwards, so a keyword or operator added there gets its
      // name here too.
      for (const Keyword& keyword : kKeywords)
         if (keyword.kind == kind)
            return keyword.word;
      for (const Operator& op : kOperators)
         if (op.kind == kind)
            return op.text;
      switch (kind)
      {
         case TokSwitchStr: return "switch$";
         case TokIntegerLiteral: return "IntegerLiteral";
         case TokFloatLiteral: return "FloatLiteral";
         case TokStringLiteral: return "StringLiteral";
         case TokTaggedStringLiteral: return "TaggedStringLiteral";
         case TokVariableName: return "VariableName";
         case TokIdentifier: return "Identifier";
         case TokDocComment: return "DocComment";
         case TokConcatOperator: return "ConcatOperator";
         default: return "IllegalToken";
      }
   }

   // Sets the error flag before anything else, so it is set even without a file name, when only
   // the bare message is printed. Messages longer than 1,023 characters are cut.
   void reportError(const char* format, ...)
   {
      Compiler::current().syntaxError = true;

      char message[1024];
      va_list args;
      va_start(args, format);
      std::vsnprintf(message, sizeof(message), format, args);
      va_end(args);

      const char* fileName = Compiler::current().scan.fileName;
      U32 line = Compiler::current().scan.line;
      if (!fileName)
      {
         Con::errorTyped(2, "%s", message);
         return;
      }
      Con::errorTyped(2, "%s Line: %d - %s", fileName, line, message);

      // The excerpt: up to 1,015 characters before the scan position (stopping at a line break
      // once 256 are taken), "##" around the character there, then what follows, the whole kept
      // within 1,016 characters however long the line is.
      constexpr U32 ExcerptSize = 1016;
      const char* text = Compiler::current().scan.text;
      U32 textLength = static_cast<U32>(std::strlen(text));
      // At the end of the text there is no character to mark, and the two pairs of marks stand
      // side by side.
      U32 p = Compiler::current().scan.pos < textLength ? Compiler::current().scan.pos : textLength;
      // What follows the position: up to 511 characters, stopping at a line break once more
      // than 256 are taken.
      U32 after = 0;
      for (U32 i = p + 1; i < textLength && after < 511; i++, after++)
         if ((text[i] == '\n' || text[i] == '\r') && after > 256)
            break;
      // What precedes it: up to 1,015 characters, stopping at a line break once more than 256
      // are taken, and never so many that the marks and what follows no longer fit.
      U32 beforeLimit = ExcerptSize - 5 - after;
      if (beforeLimit > 1015)
         beforeLimit = 1015;
      U32 before = 0;
      while (before < beforeLimit && before < p)
      {
         char c = text[p - before - 1];
         if ((c == '\n' || c == '\r') && before > 256)
            break;
         before++;
      }
      char excerpt[ExcerptSize + 1];
      U32 n = 0;
      auto put = [&](char c) { excerpt[n++] = c; };
      for (U32 i = p - before; i < p; i++)
         put(text[i]);
      put('#');
      put('#');
      if (p < textLength)
         put(text[p]);
      put('#');
      put('#');
      for (U32 i = p + 1; i < p + 1 + after; i++)
         put(text[i]);
      excerpt[n] = 0;
      for (U32 i = 0; i < n; i++)
         if (excerpt[i] == '\r' && excerpt[i + 1] != '\n')
            excerpt[i] = '\n';

      Con::warnTyped(2, ">>> Advanced script error report.  Line %d.", line);
      Con::warnTyped(2, ">>> Some error context, with ## on sides of error halt:");
      Con::errorTyped(2, "%s", excerpt);
      Con::warnTyped(2, ">>> Error report complete.\n");

      char scriptError[1024];
      // Errors add up: each report is appended on a new line to what the variable already holds,
      // cut at 1,023 characters. The text is built in a local buffer first, since `previous` is
      // still being read.
      const char* previous = Con::getVariable("$ScriptError");
      if (!previous || !*previous)
         std::snprintf(scriptError, sizeof(scriptError), "%s Line: %d - Syntax error.", fileName, line);
      else
         std::snprintf(scriptError, sizeof(scriptError), "%s\n%s Line: %d - Syntax error.", previous, fileName, line);
      Con::setVariable("$ScriptError", scriptError);
      char hash[16];
      // The counter rises with each report that has a file name, so the variable changes even when
      // the error text is the same.
      std::snprintf(hash, sizeof(hash), "%u", Compiler::current().errorHash++);
      Con::setVariable("$ScriptErrorHash", hash);
   }
}

bool Con::isScriptIdentifier(const char* text)
{
   return Script::isIdentifier(text);
}
