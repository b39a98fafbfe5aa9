/*
 * Joins a folder named by a script to the current directory and fills a list box with the file
 * names that match the filter. setCurrentPath stores nothing until every check has passed, so a
 * refused folder leaves the old path, filter and items in place. It and setFilter both end in
 * refresh, which reads the folder anew; the list does not follow later changes on disk by itself.
 */
#include "gui/controls/guiDirectoryFileListCtrl.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/findMatch.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiDirectoryFileListCtrl);
IMPLEMENT_CONOBJECT(GuiDirectoryTreeCtrl);

namespace
{
/// A path component of exactly ".." climbs out of the folder scripts may name.
bool climbsOut(const char* path)
{
   // A hit counts only when a separator or an end of the string bounds it on both sides: "a/../b"
   // is caught, while "a..b" and "..." pass. The test for the string's start comes first, so
   // at[-1] is never read before the buffer.
   for (const char* at = path; (at = std::strstr(at, "..")) != nullptr; at += 2)
   {
      const bool startsComponent = at == path || at[-1] == '/' || at[-1] == '\\';
      const bool endsComponent = at[2] == 0 || at[2] == '/' || at[2] == '\\';
      if (startsComponent && endsComponent)
         return true;
   }
   return false;
}
} // namespace

bool GuiDirectoryFileListCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Each wake goes back to the current directory and "*.*", replacing a folder or filter set
   // earlier. The result is ignored, so the control wakes even when the listing fails.
   setCurrentPath("/", "*.*");
   return true;
}

void GuiDirectoryFileListCtrl::onMouseDown(const GuiEvent& event)
{
   // The watched pointer shows whether the control survived the parent's click handling; the
   // callback must not run on a deleted one.
   WatchedObjectPtr<GuiDirectoryFileListCtrl> watched(this);
   Parent::onMouseDown(event);
   if (watched && event.mouseClickCount == 2 && isMethod("onDoubleClick"))
      Con::executeArgs(this, 1, "onDoubleClick");
}

bool GuiDirectoryFileListCtrl::setCurrentPath(const char* path, const char* filter)
{
   if (!path)
      return false;
   if (climbsOut(path))
   {
      Con::error("GuiDirectoryFileListCtrl::setCurrentPath - path (%s) cannot climb out with \"..\"", path);
      return false;
   }
   char expanded[512];
   if (!Con::expandFilename(expanded, sizeof(expanded), path))
      return false;
   const char* current = Platform::getCurrentDirectory();
   char joined[1024];
   // The separator is added only when the path lacks one: with "C:/game" as the current directory,
   // "data/" and "/data/" both become "C:/game/data/".
   const int length = std::snprintf(joined, sizeof(joined), expanded[0] == '/' ? "%s%s" : "%s/%s", current, expanded);
   // snprintf returns the length it needed, so a value of at least the buffer size means the path
   // was cut.
   if (length < 0 || length >= S32(sizeof(joined)))
      return false;
   const size_t used = std::strlen(joined);
   // One trailing slash is dropped, so "C:/game/data/" is stored as "C:/game/data".
   if (used > 0 && joined[used - 1] == '/')
      joined[used - 1] = 0;
   if (!Platform::isDirectory(joined) && !Platform::hasSubDirectory(joined))
      return false;
   mFilePath = StringTable->insert(joined);
   // A null or empty filter keeps the one in use.
   if (filter && filter[0])
      mFilter = StringTable->insert(filter);
   refresh();
   return true;
}

void GuiDirectoryFileListCtrl::setFilter(const char* filter)
{
   if (filter && filter[0])
      mFilter = StringTable->insert(filter);
   refresh();
}

void GuiDirectoryFileListCtrl::refresh()
{
   Vector<Platform::FileInfo> files;
   if (mFilePath[0])
      Platform::listFiles(mFilePath, files, 0);
   // The old items go even when nothing was found or no path is set, so the list then ends up
   // empty.
   clearItems();
   for (const Platform::FileInfo& file : files)
      if (file.pFileName && FindMatch::isMatchAny(mFilter, file.pFileName))
         addItem(file.pFileName);
}

std::string GuiDirectoryFileListCtrl::getSelectedFiles() const
{
   std::string out;
   for (S32 i = 0; i < getItemCount(); ++i)
      if (getItem(i).selected)
      {
         // The space goes before each name but the first, so none trails.
         if (!out.empty())
            out += ' ';
         out += getItem(i).text;
      }
   return out;
}

CONSOLE_METHOD(GuiDirectoryFileListCtrl, setFilter, void, 3, 3, "(string mask) Lists the files matching the tab-separated wildcards.")
{
   object->setFilter(argv[2]);
}

CONSOLE_METHOD(GuiDirectoryFileListCtrl, setPath, bool, 3, 4, "(string path, string filter=keep) Lists that folder; false when it is not taken.")
{
   return object->setCurrentPath(argv[2], argc > 3 ? argv[3] : nullptr);
}

CONSOLE_METHOD(GuiDirectoryFileListCtrl, getSelectedFiles, const char*, 2, 2, "() The selected names joined by spaces.")
{
   const std::string files = object->getSelectedFiles();
   // The local string dies on return, so its text moves to the console's buffer, with one byte
   // more for the terminator.
   char* out = Con::allocReturnBuffer(U32(files.size() + 1));
   std::memcpy(out, files.c_str(), files.size() + 1);
   return out;
}

CONSOLE_METHOD(GuiDirectoryFileListCtrl, getSelectedFile, const char*, 2, 2, "() The first selected name, \"\" when none.")
{
   const S32 index = object->getSelectedItem();
   if (index < 0)
      return "";
   const std::string& text = object->getItem(index).text;
   char* out = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(out, text.c_str(), text.size() + 1);
   return out;
}
