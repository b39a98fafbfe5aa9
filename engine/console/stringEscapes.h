#pragma once
// The escapes of script string literals (\n, \t, \xHH, \c0-\c9 colour codes and the rest), as
// the lexer reads them. Everything that writes a value out for script or a file to read back
// (object files, saved variables, key bindings, inspector fields) escapes it the same way, so the
// codec lives here rather than in the lexer that only one of them needs.

namespace Con
{
   /// Writes `source` with escapes into `destination`, which must hold four bytes per source byte
   /// plus the terminator.
   void escapeString(char* destination, const char* source);
   /// Decodes escapes in place; false on a malformed escape.
   bool unescapeString(char* text);
   /// True when `text` reads whole as one plain script identifier (a letter or '_', then letters,
   /// digits and '_', and no keyword): a writer of script text may put it into code unquoted.
   /// The lexer, which owns the keywords, answers it.
   bool isScriptIdentifier(const char* text);
}
