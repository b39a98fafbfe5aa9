/*
 * Chooses the parser for a script file by its extension. Parsers sit in a singly linked list that
 * grows at the head, and a separate pointer holds the default one. Both look-ups first make sure
 * the "cs" parser is registered, so callers need no set-up call, and a look-up that matches
 * nothing falls back to the default pointer.
 */
#include "script/consoleParser.h"

#include "script/scriptLexer.h"
#include "script/scriptParser.h"
#include "core/stringFunctions.h"

#include <cstring>

namespace
{
ConsoleParser* gParserList = nullptr;
ConsoleParser* gDefaultParser = nullptr;

S32 parseScriptLanguage()
{
   return S32(Script::parse());
}

/// The script language's own parser, for ".cs" files, registered on first use (after start-up, so
/// no allocation happens during static construction).
void registerScriptParser()
{
   // The initializer of a static local runs once, so repeated look-ups add no second entry.
   static const bool registered = ConsoleParser::add("cs", &Script::getCurrentFile, &Script::getCurrentLine,
                                                     &parseScriptLanguage, &Script::restartScanner, &Script::setScanBuffer,
                                                     true);
   (void)registered;
}
} // namespace

bool ConsoleParser::add(const char* extension, GetCurrentFileFn getCurrentFile, GetCurrentLineFn getCurrentLine,
                        ParseFn parse, RestartFn restart, SetScanBufferFn setScanBuffer, bool isDefault)
{
   ConsoleParser* parser = new ConsoleParser{gParserList, extension, getCurrentFile, getCurrentLine,
                                             parse, restart, setScanBuffer};
   gParserList = parser;
   if (isDefault)
      gDefaultParser = parser;
   return true;
}

ConsoleParser* ConsoleParser::getDefaultParser()
{
   registerScriptParser();
   return gDefaultParser;
}

ConsoleParser* ConsoleParser::getParserForFile(const char* fileName)
{
   registerScriptParser();
   if (!fileName)
      return gDefaultParser;
   // The last dot of the whole path counts: "ui/main.CS" gives "CS", which matches "cs", while
   // "a.b/main" gives "b/main" and ends at the default.
   const char* dot = std::strrchr(fileName, '.');
   if (!dot)
      return gDefaultParser;
   for (ConsoleParser* parser = gParserList; parser; parser = parser->next)
      if (Str::compareNoCase(parser->extension, dot + 1) == 0)
         return parser;
   return gDefaultParser;
}
