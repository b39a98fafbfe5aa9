#pragma once
// A list box of the files directly in one folder whose names match a filter: wildcard
// expressions ("*" any run, "?" one character, case ignored) separated by tabs. The folder is
// joined to the current directory; a path that climbs out with ".." is refused.

#include "gui/controls/guiListBoxCtrl.h"

class GuiDirectoryFileListCtrl : public GuiListBoxCtrl
{
   typedef GuiListBoxCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiDirectoryFileListCtrl);

   bool onWake() override;
   void onMouseDown(const GuiEvent& event) override;

   /// Takes the folder (and a non-empty filter) and lists it; false for a missing, refused or
   /// absent folder, the list then unchanged.
   bool setCurrentPath(const char* path, const char* filter);
   /// Takes a non-empty filter and lists the folder again.
   void setFilter(const char* filter);
   /// The selected names in list order joined by single spaces.
   std::string getSelectedFiles() const;
   const char* getCurrentPath() const { return mFilePath; }
   const char* getFilter() const { return mFilter; }

private:
   void refresh();

   const char* mFilePath = "";
   const char* mFilter = "*.*";
};

/// Registered for scripts and files that name it; it never wakes, so it draws nothing and takes
/// no input.
class GuiDirectoryTreeCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiDirectoryTreeCtrl);
   bool onWake() override { return false; }
};
