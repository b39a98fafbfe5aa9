#pragma once
// The registry of script parsers by file extension. One parser is registered, for "cs", and it is
// the default: names without a registered extension (or without any) get it too.

#include "platform/types.h"

struct ConsoleParser
{
   typedef const char* (*GetCurrentFileFn)();
   typedef U32 (*GetCurrentLineFn)();
   typedef S32 (*ParseFn)();
   typedef void (*RestartFn)();
   typedef void (*SetScanBufferFn)(const char* text, const char* fileName);

   ConsoleParser* next;
   const char* extension; ///< without the dot; compared without case
   GetCurrentFileFn getCurrentFile;
   GetCurrentLineFn getCurrentLine;
   ParseFn parse;
   RestartFn restart;
   SetScanBufferFn setScanBuffer;

   /// Registers a parser at the head of the list; isDefault makes it the default parser.
   static bool add(const char* extension, GetCurrentFileFn getCurrentFile, GetCurrentLineFn getCurrentLine,
                   ParseFn parse, RestartFn restart, SetScanBufferFn setScanBuffer, bool isDefault = false);
   /// The parser for a file name: by the text after its last "."; the default parser otherwise.
   static ConsoleParser* getParserForFile(const char* fileName);
   static ConsoleParser* getDefaultParser();
};
