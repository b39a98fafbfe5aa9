#pragma once
// The script lexer: turns script text into tokens for the parser, keeps the file name and line for
// the syntax tree and the error report, collects documentation comments and decodes string
// escapes. It keeps no state of its own: where it stands in the text is part of the compiler's
// session (`Compiler::Session::scan`, script/compiler.h), and these functions scan the text of
// the session `Compiler::current()` answers.

#include "platform/types.h"

namespace Script
{
   /// Token kinds. Single characters are their own byte value; everything else lies above 255.
   enum TokenKind : S32
   {
      TokEnd = 0,
      // keywords (value: the line they stand on)
      TokBreak = 256,
      TokCase,
      TokContinue,
      TokDatablock,
      TokDefault,
      TokDo,
      TokElse,
      TokFor,
      TokFunction,
      TokIf,
      TokNamespace,
      TokNew,
      TokNewMsg,
      TokOr,
      TokPackage,
      TokReturn,
      TokSwitch,
      TokSwitchStr,
      TokWhile,
      // literals and names
      TokIntegerLiteral,
      TokFloatLiteral,
      TokStringLiteral,
      TokTaggedStringLiteral,
      TokVariableName,
      TokIdentifier,
      TokDocComment,
      TokConcatOperator,
      // multi-character operators
      TokEq,          // ==
      TokNe,          // !=
      TokGe,          // >=
      TokLe,          // <=
      TokAndAnd,      // &&
      TokOrOr,        // ||
      TokColonColon,  // ::
      TokMinusMinus,  // --
      TokPlusPlus,    // ++
      TokStrEq,       // $=
      TokStrNe,       // !$=
      TokShl,         // <<
      TokShr,         // >>
      TokPlusAssign,
      TokMinusAssign,
      TokMulAssign,
      TokDivAssign,
      TokModAssign,
      TokAndAssign,
      TokXorAssign,
      TokOrAssign,
      TokShlAssign,
      TokShrAssign,
      TokArrow,       // ->
      TokDeepArrow,   // -->
      TokIllegal,
   };

   struct Token
   {
      S32 kind = TokEnd;
      U32 line = 0;        ///< the line the token starts on
      S32 intValue = 0;    ///< integer literal; keyword line; single character; concat character
      F64 floatValue = 0;  ///< float literal
      bool wideInteger = false;  ///< a float literal written as decimal digits too wide for S32
      const char* text = nullptr;  ///< names (interned), string literals and doc comments (arena)
   };

   /// True when the scanner reads `text` whole as one plain identifier: a letter or '_', then
   /// letters, digits and '_', and neither a keyword nor "true" or "false". Writers of script text
   /// use it before putting a name into code unquoted.
   bool isIdentifier(const char* text);

   /// The token's name for messages and tests ("Identifier", "==", "'('", ...).
   const char* tokenKindName(S32 kind);

   /// Starts scanning `text` (zero-terminated, owned by the caller) as file `fileName` (interned or
   /// null): position 0, line 1.
   void setScanBuffer(const char* text, const char* fileName);
   /// Resets the scanner's internal state (the buffer stays).
   void restartScanner();
   const char* getCurrentFile();
   U32 getCurrentLine();
   /// The next token; `TokEnd` at the end of the text (or after a malformed string escape).
   Token nextToken();
   /// The syntax-error report: sets the syntax-error flag, prints the message (with an excerpt
   /// around the scan position when the text has a file name) and appends to `$ScriptError`.
   void reportError(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 1, 2)))
#endif
      ;
}
