#pragma once
// The desktop's file dialogs: choosing files to open, a file to save, or a folder. The dialog is
// the desktop's own "zenity" program when a display exists and it is installed, started with its
// arguments as a list (never through a shell). Without a display, without zenity, or while the
// automatic-answer switch is on, the automatic answer is taken: cancel, unless a test has set the
// paths to answer with.

#include <string>
#include <utility>
#include <vector>

namespace Host
{
   struct FileDialogRequest
   {
      enum class Kind
      {
         Open,
         Save,
         Folder,
      };
      Kind kind = Kind::Open;
      std::string title;
      std::string defaultPath; ///< the folder the dialog starts in ("" for the current one)
      std::string defaultFile; ///< the file preselected ("" for none)
      /// (description, patterns) pairs; patterns separated by ';' ("*.png;*.jpg"). The first is
      /// preselected.
      std::vector<std::pair<std::string, std::string>> filters;
      bool multiple = false;         ///< open: several files may be chosen
      bool confirmOverwrite = false; ///< save: ask before choosing an existing file
   };

   /// Runs the dialog; true with the chosen paths (absolute), false when it was cancelled or no
   /// dialog could be shown.
   bool runFileDialog(const FileDialogRequest& request, std::vector<std::string>& paths);

   /// The automatic answer from now on: these paths, or cancel when empty (tests).
   void setAutomaticFileDialogAnswer(const std::vector<std::string>& paths);
}
