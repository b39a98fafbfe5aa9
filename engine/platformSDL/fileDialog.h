#pragma once
// The file dialogs scripts run: open, save and folder pickers. Fields set the dialog up; Execute
// runs it modally and leaves the choice in FileName (or "files" and "fileCount" when several files
// may be chosen). The dialog itself is the host layer's (host/fileDialog.h).

#include "sim/simBase.h"
#include "core/stringTable.h"

class FileDialog : public SimObject
{
   typedef SimObject Parent;

public:
   enum Style : U8
   {
      OpenDialog = 0x01,
      SaveDialog = 0x02,
      PromptOverwrite = 0x04,
      MustExist = 0x08,
      MultipleFiles = 0x10,
      ChangePath = 0x20,
      FolderPicker = 0x40,
   };

   FileDialog();
   DECLARE_CONOBJECT(FileDialog);
   static void registerPersistentFields();

   /// Runs the dialog; false (and nothing changed) when it was cancelled.
   virtual bool execute();

   U8 getStyle() const { return mStyle; }

protected:
   /// Sets or clears a style bit from a field's truth value (fields of the subclasses too).
   static bool setStyleBit(void* object, const char* data, U8 bit);
   static const char* getStyleBit(void* object, U8 bit);

   U8 mStyle;
   InternedString mFilters;
   InternedString mFileName;
   InternedString mDefaultPath;
   InternedString mDefaultFile;
   InternedString mTitle;
   bool mChangePath = false;

private:
   static bool setDefaultPath(void* object, const char* data);
   static bool setDefaultFile(void* object, const char* data);
   static bool setFileName(void* object, const char* data);
   static bool setChangePath(void* object, const char* data);
   static const char* getChangePath(void* object, const char* data);
};

class OpenFileDialog : public FileDialog
{
   typedef FileDialog Parent;

public:
   OpenFileDialog();
   DECLARE_CONOBJECT(OpenFileDialog);
   static void registerPersistentFields();

protected:
   bool mMustExist = false;
   bool mMultipleFiles = false;

private:
   static bool setMustExist(void* object, const char* data);
   static const char* getMustExist(void* object, const char* data);
   static bool setMultipleFiles(void* object, const char* data);
   static const char* getMultipleFiles(void* object, const char* data);
};

class SaveFileDialog : public FileDialog
{
   typedef FileDialog Parent;

public:
   SaveFileDialog();
   DECLARE_CONOBJECT(SaveFileDialog);
   static void registerPersistentFields();

protected:
   bool mOverwritePrompt = false;

private:
   static bool setOverwritePrompt(void* object, const char* data);
   static const char* getOverwritePrompt(void* object, const char* data);
};

class OpenFolderDialog : public OpenFileDialog
{
   typedef OpenFileDialog Parent;

public:
   OpenFolderDialog();
   DECLARE_CONOBJECT(OpenFolderDialog);
   static void registerPersistentFields();

   bool execute() override;

protected:
   InternedString mMustExistInFolder;
};
