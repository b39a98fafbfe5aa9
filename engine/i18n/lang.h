#pragma once
// Language tables: a game's texts in several languages. A language file is a list of strings, each
// a length byte and that many bytes; string k is the k-th of the file. A table keeps one file per
// language, loads only the default and the current language, and answers string n from the current
// language, falling back to the default. GUI controls find their table through the global variable
// that makeVariableName forms from the table name they are given.

#include "sim/simBase.h"
#include "core/tVector.h"

class Stream;

class LangFile
{
public:
   explicit LangFile(const char* langName = nullptr);
   virtual ~LangFile();
   LangFile(const LangFile&) = delete;
   LangFile& operator=(const LangFile&) = delete;

   /// Null beyond the loaded strings.
   const char* getString(U32 id) const;
   U32 addString(const char* text);
   U32 getStringCount() const { return mStrings.size(); }

   /// Replaces the loaded strings with the stream's, to its end.
   void load(Stream* stream);
   bool loadFile(const char* fileName);

   /// Loads the strings when they are not loaded; false when that cannot be done.
   bool activate();
   /// Drops the strings when they can be loaded again from the file.
   void deactivate();
   bool isLoaded() const { return mStrings.size() > 0; }

   const char* getLangName() const { return mLangName; }
   const char* getFileName() const { return mFileName; }
   void setFileName(const char* fileName);

private:
   void freeStrings();

   Vector<char*> mStrings;
   char* mLangName = nullptr;
   char* mFileName = nullptr;
};

class LangTable : public SimObject
{
   typedef SimObject Parent;

public:
   LangTable() = default;
   ~LangTable() override;
   DECLARE_CONOBJECT(LangTable);

   /// The new language's id, or -1 when the resource manager does not know the path.
   S32 addLanguage(const char* path, const char* langName = nullptr);
   void setDefaultLanguage(S32 id);
   void setCurrentLanguage(S32 id);
   S32 getDefaultLanguage() const { return mDefaultLang; }
   S32 getCurrentLanguage() const { return mCurrentLang; }

   /// The current language's string, else the default language's; null when neither has it.
   const char* getString(U32 id) const;
   const char* getLangName(S32 id) const;
   S32 getNumLang() const { return S32(mLangs.size()); }
   /// Whether a language's strings are in memory (for tests and tools).
   bool isLoaded(S32 id) const;

   /// "I18N::" and name with every run of characters other than letters and digits written as one
   /// "_", cut to outSize - 1 characters. Null (out emptied) without a name or with outSize 9 or less.
   static const char* makeVariableName(const char* name, char* out, U32 outSize);
   /// The table whose id or name the variable of that name holds, or null.
   static LangTable* findByVariable(const char* name);

private:
   bool isValid(S32 id) const { return id >= 0 && id < S32(mLangs.size()); }

   Vector<LangFile*> mLangs;
   S32 mDefaultLang = -1;
   S32 mCurrentLang = -1;
};

/// The process-wide table scripts name with setCoreLangTable (null until then).
LangTable* getCoreLangTable();
