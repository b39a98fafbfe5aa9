/*
 * Gives scripts modal open, save and folder dialogs by turning console fields into one request for
 * the host's dialog and turning the answer back into fields. The kind of dialog and its options
 * live as bits in mStyle: the constructors choose the starting bits, protected field setters and
 * getters change and read them, and execute() builds the request from them. Chosen paths are made
 * absolute before they are stored. Subclasses differ in their starting bits and extra fields, and
 * the folder dialog also checks the result after the shared execute() has run. Fields must
 * therefore be set before Execute is called.
 */
#include "platformSDL/fileDialog.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/resManager.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "host/fileDialog.h"
#include "platform/platformFile.h"
#include "platformSDL/window.h"

#include <string>

IMPLEMENT_CONOBJECT(FileDialog);
IMPLEMENT_CONOBJECT(OpenFileDialog);
IMPLEMENT_CONOBJECT(SaveFileDialog);
IMPLEMENT_CONOBJECT(OpenFolderDialog);

namespace
{
   /// Paths keep their case: Linux file names differ by it.
   InternedString internDialogPath(const std::string& path)
   {
      return StringTable->insert(path.c_str(), true);
   }

   /// The absolute form of a dialog path, without one trailing '/' (but "/" stays "/").
   std::string absolutePath(const char* value)
   {
      char full[1024];
      Platform::makeFullPath(value, full, sizeof(full));
      std::string path = full;
      // makeFullPath leaves a '/' at the end for an empty path or one given with it; execute() and
      // the folder check rely on it being gone, as they cut at the last '/' or add their own.
      if (path.size() > 1 && path.back() == '/')
         path.pop_back();
      return path;
   }

   /// "Text|*.txt|All|*.*" as (description, pattern) pairs; a description without a pattern is
   /// dropped.
   std::vector<std::pair<std::string, std::string>> filterPairs(const char* filters)
   {
      std::vector<std::string> parts;
      std::string part;
      for (const char* c = filters ? filters : ""; *c; ++c)
      {
         if (*c == '|')
         {
            parts.push_back(part);
            part.clear();
         }
         else
            part += *c;
      }
      // The last part has no '|' after it and is added here. "Text|*.txt|All" splits into three
      // parts; the loop below pairs the first two and drops "All", because i + 1 < 3 fails at i =
      // 2.
      if (!part.empty())
         parts.push_back(part);
      std::vector<std::pair<std::string, std::string>> pairs;
      for (size_t i = 0; i + 1 < parts.size(); i += 2)
         pairs.emplace_back(parts[i], parts[i + 1]);
      return pairs;
   }
}

// ---- FileDialog ---------------------------------------------------------------------------------

FileDialog::FileDialog() : mStyle(OpenDialog | MustExist)
{
   mFilters = mFileName = mDefaultFile = mTitle = StringTable->insert("");
   const char* last = Con::getVariable("Tools::FileDialogs::LastFilePath");
   // The remembered path counts only while it is still a directory; otherwise the dialog starts in
   // the working directory.
   mDefaultPath = internDialogPath(last && *last && Platform::isDirectory(last) ? last : Platform::getCurrentDirectory());
}

void FileDialog::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addProtectedField("DefaultPath", TypeString, Offset(mDefaultPath, FileDialog), &setDefaultPath,
                     &defaultProtectedGetFunction, 1, nullptr, "Default Path when Dialog is shown");
   addProtectedField("DefaultFile", TypeString, Offset(mDefaultFile, FileDialog), &setDefaultFile,
                     &defaultProtectedGetFunction, 1, nullptr, "Default File when Dialog is shown");
   addProtectedField("FileName", TypeString, Offset(mFileName, FileDialog), &setFileName,
                     &defaultProtectedGetFunction, 1, nullptr, "Default File when Dialog is shown");
   addField("Filters", TypeString, Offset(mFilters, FileDialog), "Default File when Dialog is shown");
   addField("Title", TypeString, Offset(mTitle, FileDialog), "Default File when Dialog is shown");
   // The field has a bool member for its offset, but the value is the ChangePath bit in mStyle,
   // which the setter and getter go through; reading mChangePath directly would not show it.
   addProtectedField("ChangePath", TypeBool, Offset(mChangePath, FileDialog), &setChangePath, &getChangePath, 1,
                     nullptr, "True/False whether to set the working directory to the directory returned by the dialog");
}

// Shared by the on/off fields of the dialogs. Returning false keeps the field code from storing
// the text itself, since the value is already in mStyle. Clearing 0x20 from 0x29 masks with 0xDF
// and leaves 0x09, so the other bits survive.
bool FileDialog::setStyleBit(void* object, const char* data, U8 bit)
{
   FileDialog* dialog = static_cast<FileDialog*>(object);
   if (Str::toBool(data))
      dialog->mStyle |= bit;
   else
      dialog->mStyle &= U8(~bit);
   return false;
}

const char* FileDialog::getStyleBit(void* object, U8 bit)
{
   return (static_cast<FileDialog*>(object)->mStyle & bit) ? "true" : "false";
}

bool FileDialog::setDefaultPath(void* object, const char* data)
{
   FileDialog* dialog = static_cast<FileDialog*>(object);
   if (!data || !*data)
   {
      dialog->mDefaultPath = StringTable->insert("");
      return false;
   }
   const std::string path = absolutePath(data);
   ResourceManager::addPath(path.c_str(), true, true);
   // A path that is no folder leaves the field as it was.
   if (Platform::isDirectory(path.c_str()))
      dialog->mDefaultPath = internDialogPath(path);
   return false;
}

bool FileDialog::setDefaultFile(void* object, const char* data)
{
   FileDialog* dialog = static_cast<FileDialog*>(object);
   // An empty value must skip absolutePath, which would turn it into the working directory.
   dialog->mDefaultFile = internDialogPath(data && *data ? absolutePath(data) : std::string());
   return false;
}

bool FileDialog::setFileName(void*, const char*)
{
   return false; // the dialog's result: scripts read it
}

bool FileDialog::setChangePath(void* object, const char* data)
{
   return setStyleBit(object, data, ChangePath);
}

const char* FileDialog::getChangePath(void* object, const char*)
{
   return getStyleBit(object, ChangePath);
}

bool FileDialog::execute()
{
   Host::FileDialogRequest request;
   // OpenDialog is tested first, so it wins if both kind bits are set, and FolderPicker counts
   // only together with it. A style with neither kind shows nothing and returns false.
   if (mStyle & OpenDialog)
      request.kind = (mStyle & FolderPicker) ? Host::FileDialogRequest::Kind::Folder : Host::FileDialogRequest::Kind::Open;
   else if (mStyle & SaveDialog)
      request.kind = Host::FileDialogRequest::Kind::Save;
   else
      return false;
   request.title = mTitle ? mTitle : "";
   request.defaultPath = mDefaultPath ? mDefaultPath : "";
   request.defaultFile = mDefaultFile ? mDefaultFile : "";
   request.filters = filterPairs(mFilters);
   // A folder picker is never asked for several paths, even if a script set MultipleFiles, so its
   // result is in mFileName, where OpenFolderDialog::execute looks for it.
   const bool multiple = (mStyle & OpenDialog) && (mStyle & MultipleFiles) && !(mStyle & FolderPicker);
   request.multiple = multiple;
   request.confirmOverwrite = (mStyle & PromptOverwrite) != 0;

   // The window layer must not hide the system cursor while the dialog is up.
   const bool withoutFocus = winState.windowWithoutFocus;
   winState.windowWithoutFocus = true;
   std::vector<std::string> paths;
   const bool chosen = Host::runFileDialog(request, paths);
   // The earlier value is put back rather than false, and before the cancel check, so a cancelled
   // dialog restores it as well.
   winState.windowWithoutFocus = withoutFocus;
   if (!chosen || paths.empty())
      return false;

   // Every path whole: nothing is cut, however many files were chosen.
   for (std::string& path : paths)
      path = absolutePath(path.c_str());
   // With several files allowed the result goes to files 0 up to fileCount - 1, even for a single
   // choice, and mFileName is not touched. Read only below fileCount: entries from a longer
   // earlier choice are not removed.
   if (multiple)
   {
      for (size_t i = 0; i < paths.size(); ++i)
         setFieldValue(StringTable->insert("files"), std::to_string(i).c_str(), paths[i].c_str());
      setFieldValue(StringTable->insert("fileCount"), std::to_string(paths.size()).c_str());
   }
   else
      mFileName = internDialogPath(paths.front());
   if (mStyle & ChangePath)
   {
      const std::string& first = paths.front();
      // The paths are absolute by now, so a '/' is expected. "/home/a.txt" gives slash 5 and
      // "/home"; "/a.txt" gives slash 0, where substr would yield an empty string, hence the "/"
      // case.
      const size_t slash = first.rfind('/');
      const std::string folder = request.kind == Host::FileDialogRequest::Kind::Folder ? first
                                 : slash == 0                                         ? std::string("/")
                                                                                      : first.substr(0, slash);
      Platform::setCurrentDirectory(folder.c_str());
   }
   return true;
}

// The call is virtual, so a script running an OpenFolderDialog gets its check for the required
// file too.
CONSOLE_METHOD(FileDialog, Execute, bool, 2, 2, "() Executes the dialog\n@return Returns true on success and false otherwise")
{
   return object->execute();
}

// ---- OpenFileDialog -----------------------------------------------------------------------------

OpenFileDialog::OpenFileDialog()
{
   mStyle = OpenDialog | MustExist;
}

void OpenFileDialog::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addProtectedField("MustExist", TypeBool, Offset(mMustExist, OpenFileDialog), &setMustExist, &getMustExist, 1,
                     nullptr, "True/False whether the file returned must exist or not");
   addProtectedField("MultipleFiles", TypeBool, Offset(mMultipleFiles, OpenFileDialog), &setMultipleFiles,
                     &getMultipleFiles, 1, nullptr, "True/False whether multiple files may be selected and returned or not");
}

bool OpenFileDialog::setMustExist(void* object, const char* data)
{
   return setStyleBit(object, data, FileDialog::MustExist);
}

const char* OpenFileDialog::getMustExist(void* object, const char*)
{
   return getStyleBit(object, FileDialog::MustExist);
}

bool OpenFileDialog::setMultipleFiles(void* object, const char* data)
{
   return setStyleBit(object, data, FileDialog::MultipleFiles);
}

const char* OpenFileDialog::getMultipleFiles(void* object, const char*)
{
   return getStyleBit(object, FileDialog::MultipleFiles);
}

// ---- SaveFileDialog -----------------------------------------------------------------------------

SaveFileDialog::SaveFileDialog()
{
   mStyle = SaveDialog | PromptOverwrite;
}

void SaveFileDialog::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addProtectedField("OverwritePrompt", TypeBool, Offset(mOverwritePrompt, SaveFileDialog), &setOverwritePrompt,
                     &getOverwritePrompt, 1, nullptr,
                     "True/False whether the dialog should prompt before accepting an existing file name");
}

bool SaveFileDialog::setOverwritePrompt(void* object, const char* data)
{
   return setStyleBit(object, data, PromptOverwrite);
}

const char* SaveFileDialog::getOverwritePrompt(void* object, const char*)
{
   return getStyleBit(object, PromptOverwrite);
}

// ---- OpenFolderDialog ---------------------------------------------------------------------------

OpenFolderDialog::OpenFolderDialog()
{
   // Assigns the whole style again, so the MustExist bit from the OpenFileDialog constructor is
   // gone: the result is 0x01 | 0x04 | 0x40 = 0x45.
   mStyle = OpenDialog | PromptOverwrite | FolderPicker;
   mMustExistInFolder = StringTable->insert("");
}

void OpenFolderDialog::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("fileMustExist", TypeFilename, Offset(mMustExistInFolder, OpenFolderDialog),
            "File that must in selected folder for it to be valid");
}

bool OpenFolderDialog::execute()
{
   // The desktop's folder picker cannot grey its OK button, so a folder without the required
   // file is refused afterwards, as if the choice had not been possible.
   const InternedString before = mFileName;
   if (!Parent::execute())
      return false;
   // An empty name, the default, switches the check off and accepts whatever folder was chosen.
   if (mMustExistInFolder && *mMustExistInFolder)
   {
      const std::string required = std::string(mFileName) + "/" + mMustExistInFolder;
      if (!Platform::isFile(required.c_str()))
      {
         // The parent has already stored the refused folder, so the former name is put back for
         // scripts that read FileName.
         mFileName = before;
         return false;
      }
   }
   return true;
}
