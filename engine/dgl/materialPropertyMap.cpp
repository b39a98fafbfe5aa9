/*
 * Stores property records by material name and lets scripts fill them. The console function finds
 * the map object and passes its arguments to addMapping, which picks or appends an entry and
 * parses each "key: value" text into it; getMapEntry later finds the entry by a linear scan. Names
 * are kept as StringTable pointers, so entries never free them.
 */
#include "dgl/materialPropertyMap.h"

#include "console/console.h"
#include "sim/simManager.h"
#include "core/stringFunctions.h"

#include <cstring>
#include <string>

IMPLEMENT_CONOBJECT(MaterialPropertyMap);

namespace
{
   const char* skipBlanks(const char* text)
   {
      while (*text == ' ' || *text == '\t')
         ++text;
      return text;
   }

   bool hasPrefix(const char* text, const char* prefix)
   {
      return Str::compareNNoCase(text, prefix, Str::length(prefix)) == 0;
   }

   /// The text up to the next blank (or the end), at most 255 characters; advances past it.
   std::string nextWord(const char*& text)
   {
      // Only a space or the end stops the word, so a tab stays inside it. The cursor passes the
      // whole word even when the result is cut to 255 characters, and it rests on the space, not
      // after it.
      const char* start = text;
      while (*text && *text != ' ')
         ++text;
      std::string word(start, text);
      if (word.size() > 255)
         word.resize(255);
      return word;
   }
}

const MaterialPropertyMap::MapEntry* MaterialPropertyMap::getMapEntry(const char* name) const
{
   // The returned pointer leads into mEntries, so a later addMapping that appends an entry can
   // invalidate it.
   for (const MapEntry& entry : mEntries)
      if (Str::compareNoCase(entry.name, name) == 0)
         return &entry;
   return nullptr;
}

bool MaterialPropertyMap::addMapping(S32 argc, const char** argv)
{
   const InternedString name = StringTable->insert(argv[0]);
   MapEntry* entry = nullptr;
   // Compares pointers, not text, which works because both names came from the same string table.
   for (MapEntry& existing : mEntries)
      if (existing.name == name)
      {
         Con::warn("Warning, overwriting material properties for: %s", argv[0]);
         entry = &existing;
         break;
      }
   if (!entry)
      entry = &mEntries.emplace_back();
   entry->detailTextureName = nullptr;
   entry->environmentMapName = nullptr;
   entry->name = name;

   for (S32 i = 1; i < argc; i++)
   {
      const char* argument = argv[i];
      // The number added to argument in each branch is the length of its prefix and must change
      // with it. A detail name takes the whole rest of the text, spaces included.
      if (hasPrefix(argument, "detail:"))
         entry->detailTextureName = StringTable->insert(skipBlanks(argument + 7));
      else if (hasPrefix(argument, "environment:"))
      {
         const char* rest = skipBlanks(argument + 12);
         // "environment: chrome 0.5" gives the map "chrome" and leaves " 0.5" to be parsed as the
         // strength; with nothing after the name the strength is 0.
         const std::string map = nextWord(rest);
         entry->environmentMapName = StringTable->insert(map.c_str());
         entry->environmentMapStrength = *rest ? Str::toFloat(rest) : 0.0f;
      }
      else if (hasPrefix(argument, "color:"))
      {
         const char* rest = skipBlanks(argument + 6);
         // "color: 1 0 0 0.5 0.2" gives color[0] = (1, 0, 0, 0.5) and color[1] = (1, 0, 0, 0.2):
         // the colours differ only in alpha. Numbers left out stay 0, alphas included.
         F32 numbers[5] = {0, 0, 0, 0, 0};
         for (U32 n = 0; n < 5 && *rest; n++)
         {
            numbers[n] = Str::toFloat(nextWord(rest).c_str());
            // nextWord stops on the space; without this step the next round would read an empty
            // word.
            while (*rest == ' ')
               ++rest;
         }
         entry->color[0].set(numbers[0], numbers[1], numbers[2], numbers[3]);
         entry->color[1].set(numbers[0], numbers[1], numbers[2], numbers[4]);
      }
      else if (hasPrefix(argument, "sound:"))
      {
         const char* rest = skipBlanks(argument + 6);
         entry->sound = Str::toInt(nextWord(rest).c_str());
      }
      else if (*argument)
         Con::warn("Warning, misunderstood material parameter: %s in materialEntry %s", argument, argv[0]);
   }
   return true;
}

CONSOLE_FUNCTION(addMaterialMapping, bool, 2, 99,
                 "(materialName, property, ...) Attaches properties to a material name: \"detail: name\", "
                 "\"environment: name strength\", \"color: r g b a a2\", \"sound: number\".")
{
   // The cast gives null for a missing object and also for an object of another class under that
   // name.
   MaterialPropertyMap* map = dynamic_cast<MaterialPropertyMap*>(Sim::findObject("MaterialPropertyMap"));
   if (!map)
   {
      Con::error("Error, cannot find the global material map object");
      return false;
   }
   // argv[0] is the console function's own name; the shift makes the material name argv[0], as
   // addMapping expects.
   return map->addMapping(argc - 1, argv + 1);
}
