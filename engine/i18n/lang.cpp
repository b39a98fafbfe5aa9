/*
 * Holds a game's texts as one string list per language and answers lookups by number, for C++
 * callers and for scripts. A table owns its language files; choosing a default or current language
 * loads that file and drops the one it replaces, unless the other role still uses it. Lookups try
 * the current language first, then the default. One table can be registered as the core table,
 * remembered by pointer and object id together. The console methods at the end forward to the
 * table and copy the texts they return into script return buffers.
 */
#include "i18n/lang.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "sim/simManager.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/stringFunctions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// ---- LangFile ------------------------------------------------------------------------------------

namespace
{
   char* copyOrNull(const char* text)
   {
      return text ? Str::dup(text) : nullptr;
   }

   // Takes the pointer by reference and leaves it null, so freeing the same field again does
   // nothing.
   void freeText(char*& text)
   {
      ::operator delete(text);
      text = nullptr;
   }
}

LangFile::LangFile(const char* langName) : mLangName(copyOrNull(langName)) {}

LangFile::~LangFile()
{
   freeStrings();
   freeText(mLangName);
   freeText(mFileName);
}

void LangFile::freeStrings()
{
   for (char*& text : mStrings)
      freeText(text);
   // The storage stays: a language that is switched back and forth reuses it.
   mStrings.setSize(0);
}

// The id is unsigned, so a negative number from a script arrives as a huge one and gives null
// here.
const char* LangFile::getString(U32 id) const
{
   return id < mStrings.size() ? mStrings[id] : nullptr;
}

U32 LangFile::addString(const char* text)
{
   mStrings.push_back(Str::dup(text));
   return mStrings.size() - 1;
}

void LangFile::load(Stream* stream)
{
   freeStrings();
   // A length byte is at most 255, so the longest string and its terminator just fit.
   char text[256];
   while (stream->getStatus() != Stream::EOS)
   {
      // A zero length byte still adds an empty string, because every later string's number depends
      // on its place in the file.
      U8 length = 0;
      // A length byte whose string is cut short by the end of the file is not a string.
      if (!stream->read(&length) || (length && !stream->readFully(length, text)))
         break;
      text[length] = 0;
      addString(text);
   }
}

bool LangFile::loadFile(const char* fileName)
{
   Stream* stream = ResourceManager::openStream(fileName);
   if (!stream)
      return false;
   load(stream);
   ResourceManager::closeStream(stream);
   return true;
}

// A file that holds no strings loads successfully but still counts as not loaded, so it is read
// again on the next call.
bool LangFile::activate()
{
   if (isLoaded())
      return true;
   return mFileName && loadFile(mFileName);
}

void LangFile::deactivate()
{
   // Strings added through addString to a language without a file name stay, since nothing could
   // bring them back.
   if (mFileName && isLoaded())
      freeStrings();
}

void LangFile::setFileName(const char* fileName)
{
   freeText(mFileName);
   mFileName = copyOrNull(fileName);
}

// ---- LangTable -----------------------------------------------------------------------------------

IMPLEMENT_CONOBJECT(LangTable);

namespace
{
   LangTable* gCoreLangTable = nullptr;
   SimObjectId gCoreLangTableId = 0;
}

LangTable* getCoreLangTable()
{
   // Held by id: a deleted table is never handed out.
   if (!gCoreLangTable)
      return nullptr;
   LangTable* table = nullptr;
   Sim::findObject(gCoreLangTableId, table);
   // The stored pointer is only compared, not followed: if the id now finds nothing or another
   // object, the table is gone and the registration is cleared.
   if (table != gCoreLangTable)
      gCoreLangTable = table = nullptr;
   return table;
}

LangTable::~LangTable()
{
   for (LangFile* lang : mLangs)
      delete lang;
   mLangs.clear();
}

S32 LangTable::addLanguage(const char* path, const char* langName)
{
   if (!path || !ResourceManager::find(path))
      return -1;
   LangFile* lang = new LangFile(langName);
   lang->setFileName(path);
   mLangs.push_back(lang);
   const S32 id = S32(mLangs.size()) - 1;
   // The first language that loads takes both roles. One whose file fails to load still gets its
   // id, and the role stays at -1 for the next language added to try.
   if (mDefaultLang == -1)
      setDefaultLanguage(id);
   if (mCurrentLang == -1)
      setCurrentLanguage(id);
   return id;
}

void LangTable::setDefaultLanguage(S32 id)
{
   // The new language is loaded before the old one is dropped, so a failed load leaves the
   // previous choice in place.
   if (!isValid(id) || !mLangs[id]->activate())
      return;
   // With default 0 and current 1, choosing default 2 drops 0; had 0 also been current, it would
   // stay loaded.
   if (mDefaultLang != -1 && mDefaultLang != id && mDefaultLang != mCurrentLang)
      mLangs[mDefaultLang]->deactivate();
   mDefaultLang = id;
}

void LangTable::setCurrentLanguage(S32 id)
{
   if (!isValid(id) || !mLangs[id]->activate())
      return;
   auto nameOf = [](const char* text) { return text ? text : ""; };
   Con::print("Language %s [%s] activated.", nameOf(mLangs[id]->getLangName()), nameOf(mLangs[id]->getFileName()));
   if (mCurrentLang != -1 && mCurrentLang != id && mCurrentLang != mDefaultLang)
   {
      LangFile* previous = mLangs[mCurrentLang];
      previous->deactivate();
      Con::print("Language %s [%s] deactivated.", nameOf(previous->getLangName()), nameOf(previous->getFileName()));
   }
   mCurrentLang = id;
}

const char* LangTable::getString(U32 id) const
{
   // The fallback works string by string. An empty string is not null, so it counts as found and
   // hides the default's text.
   if (isValid(mCurrentLang))
      if (const char* text = mLangs[mCurrentLang]->getString(id))
         return text;
   if (isValid(mDefaultLang) && mDefaultLang != mCurrentLang)
      return mLangs[mDefaultLang]->getString(id);
   return nullptr;
}

const char* LangTable::getLangName(S32 id) const
{
   return isValid(id) ? mLangs[id]->getLangName() : nullptr;
}

bool LangTable::isLoaded(S32 id) const
{
   return isValid(id) && mLangs[id]->isLoaded();
}

const char* LangTable::makeVariableName(const char* name, char* out, U32 outSize)
{
   if (out && outSize)
      out[0] = 0;
   if (!name || !out || outSize <= 9)
      return nullptr;
   Str::copyN(out, "I18N::", outSize);
   U32 length = U32(std::strlen(out));
   bool inRun = false;
   // Stops one short of outSize to leave room for the terminator. For example "my--mod.x" becomes
   // "I18N::my_mod_x"; an underscore counts as a separator too, so "a_b" and "a.b" share one
   // variable.
   for (const char* c = name; *c && length + 1 < outSize; c++)
   {
      // The cast matters: isalnum is undefined for negative values, which bytes above 127 have
      // where char is signed.
      if (std::isalnum(static_cast<unsigned char>(*c)))
      {
         out[length++] = *c;
         inRun = false;
      }
      else if (!inRun)
      {
         out[length++] = '_';
         inRun = true;
      }
   }
   out[length] = 0;
   return out;
}

LangTable* LangTable::findByVariable(const char* name)
{
   char variable[256];
   if (!makeVariableName(name, variable, sizeof(variable)))
      return nullptr;
   LangTable* table = nullptr;
   Sim::findObject(Con::getVariable(variable), table);
   return table;
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(LangTable, addLanguage, S32, 3, 4, "(string filename, [string languageName])")
{
   char expanded[1024];
   Con::expandFilename(expanded, sizeof(expanded), argv[2]);
   return object->addLanguage(expanded, argc > 3 ? argv[3] : nullptr);
}

CONSOLE_METHOD(LangTable, getString, const char*, 3, 3, "(string) ")
{
   // Text that is not a number reads as 0 and so asks for the first string.
   const char* text = object->getString(U32(std::atoi(argv[2])));
   if (!text)
      return "";
   // The script gets its own copy, because the table's text is freed when its language is dropped.
   char* result = Con::allocReturnBuffer(U32(std::strlen(text)) + 1);
   Str::copy(result, text);
   return result;
}

CONSOLE_METHOD(LangTable, setDefaultLanguage, void, 3, 3, "(int language)")
{
   object->setDefaultLanguage(std::atoi(argv[2]));
}

CONSOLE_METHOD(LangTable, setCurrentLanguage, void, 3, 3, "(int language)")
{
   object->setCurrentLanguage(std::atoi(argv[2]));
}

CONSOLE_METHOD(LangTable, getCurrentLanguage, S32, 2, 2, "()")
{
   return object->getCurrentLanguage();
}

CONSOLE_METHOD(LangTable, getLangName, const char*, 3, 3, "(int language)")
{
   const char* name = object->getLangName(std::atoi(argv[2]));
   if (!name)
      return "";
   char* result = Con::allocReturnBuffer(U32(std::strlen(name)) + 1);
   Str::copy(result, name);
   return result;
}

CONSOLE_METHOD(LangTable, getNumLang, S32, 2, 2, "() Returns the number of currently stored languages")
{
   return object->getNumLang();
}

CONSOLE_FUNCTION(getCoreLangTable, S32, 1, 1, "() Get the ID of the core language table")
{
   LangTable* table = getCoreLangTable();
   return table ? S32(table->getId()) : 0;
}

CONSOLE_FUNCTION(setCoreLangTable, void, 2, 2, "(LangTable)")
{
   LangTable* table = nullptr;
   // When the lookup fails, the table registered before stays in use.
   if (Sim::findObject(argv[1], table) && table)
   {
      gCoreLangTable = table;
      gCoreLangTableId = table->getId();
   }
   else
      Con::error("setCoreLangTable - Unable to find LanTable '%s'", argv[1]);
}
