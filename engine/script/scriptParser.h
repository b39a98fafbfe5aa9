#pragma once
// The script parser: reads the lexer's tokens and builds the syntax tree of the text set with
// `Script::setScanBuffer`. Written by hand as recursive descent with precedence climbing; it
// accepts the same language as a table-driven parser of the grammar would, with the same operator
// precedences. There is no error recovery: the first token that fits no rule ends the parse with
// "parse error" through the lexer's error report.

#include "platform/types.h"

struct StmtNode;

namespace Script
{
   enum ParseResult : S32
   {
      ParseOk = 0,
      ParseSyntaxError = 1,
      ParseStackOverflow = 2,
   };

   /// How deeply constructs may nest (counting each link of an operator chain, an else-if chain
   /// or a switch's cases as one level) before the parse fails with "parser stack overflow". It
   /// keeps the parser and the compiler's recursive passes well within the thread's stack.
   constexpr U32 MaxParseDepth = 5000;
   /// The stack the parser may use before it fails the same way.
   constexpr U32 MaxParseStackBytes = 2u << 20;

   /// Parses the whole text. The top-level statements parsed (up to an error) are in
   /// `getParsedStatements`.
   ParseResult parse();
   /// The top-level statements of the last parse, linked by `next`; null when none.
   StmtNode* getParsedStatements();
   /// Empties the statement list (its nodes live in the compiler's arena).
   void clearParsedStatements();
}
