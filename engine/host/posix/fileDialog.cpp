/*
 * Asks the player for files or folders by running zenity and reading the paths it prints.
 * runFileDialog first checks whether anyone can be asked; if not, it gives the answer stored by
 * setAutomaticFileDialogAnswer. Otherwise the request becomes an argument list, a forked child
 * runs it with its standard output on a pipe, and the collected text is split into paths. The call
 * blocks until the dialog closes.
 */
#include "host/fileDialog.h"

#include "host/autoAnswer.h"
#include "host/messageBox.h"
#include "host/posix/quitSignals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
   // Stays in force until it is set again; while it is empty, an automatic answer counts as a
   // cancelled dialog.
   std::vector<std::string> gAutomaticAnswer;

   // Between the paths of a multiple choice: a byte no file name a person types holds.
   constexpr char PathSeparator = '\x1e';

   /// The program's path found on PATH; "" when it is not installed.
   std::string findOnPath(const char* program)
   {
      const char* path = std::getenv("PATH");
      if (!path)
         return "";
      std::string list = path;
      size_t start = 0;
      // The <= lets an empty last entry count: in "/bin:" start reaches 5, the size of the list,
      // and the current folder is tried.
      while (start <= list.size())
      {
         size_t end = list.find(':', start);
         if (end == std::string::npos)
            end = list.size();
         // An empty entry is the current folder.
         const std::string folder = end > start ? list.substr(start, end - start) : std::string(".");
         const std::string candidate = folder + "/" + program;
         struct stat info;
         // Folders usually carry execute permission too, so access alone would accept a folder
         // named like the program.
         if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
         start = end + 1;
      }
      return "";
   }

   /// zenity's filter: "description | pattern pattern".
   std::string zenityFilter(const std::pair<std::string, std::string>& filter)
   {
      std::string patterns = filter.second;
      for (char& c : patterns)
         if (c == ';')
            c = ' ';
      return "--file-filter=" + filter.first + " | " + patterns;
   }

   std::vector<std::string> zenityArguments(const Host::FileDialogRequest& request)
   {
      std::vector<std::string> args = {"zenity", "--file-selection"};
      if (!request.title.empty())
         args.push_back("--title=" + request.title);
      // zenity starts in the folder of --filename, with its file part preselected.
      std::string start = request.defaultPath;
      // "/home/a" and "x.txt" give "/home/a/x.txt"; without a default file the closing slash marks
      // the path as a folder. An absolute default file replaces the folder altogether.
      if (!start.empty() && start.back() != '/')
         start += '/';
      if (!request.defaultFile.empty() && request.defaultFile[0] == '/')
         start = request.defaultFile;
      else
         start += request.defaultFile;
      if (!start.empty())
         args.push_back("--filename=" + start);
      for (const auto& filter : request.filters)
         args.push_back(zenityFilter(filter));
      switch (request.kind)
      {
         case Host::FileDialogRequest::Kind::Open:
            if (request.multiple)
            {
               args.push_back("--multiple");
               args.push_back(std::string("--separator=") + PathSeparator);
            }
            break;
         case Host::FileDialogRequest::Kind::Save:
            args.push_back("--save");
            if (request.confirmOverwrite)
               args.push_back("--confirm-overwrite");
            break;
         case Host::FileDialogRequest::Kind::Folder:
            args.push_back("--directory");
            break;
      }
      return args;
   }

   /// Runs the program and collects what it prints; false when it could not run or did not end
   /// with status 0 (zenity's cancel is 1).
   bool runAndRead(const std::string& program, const std::vector<std::string>& args, std::string& output)
   {
      int pipeEnds[2];
      if (pipe2(pipeEnds, O_CLOEXEC) != 0)
         return false;
      // The pointers lead into args, which must stay unchanged until the exec. Building them
      // before the fork spares the child any allocation.
      std::vector<char*> argv;
      for (const std::string& arg : args)
         argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);

      const pid_t child = fork();
      if (child < 0)
      {
         close(pipeEnds[0]);
         close(pipeEnds[1]);
         return false;
      }
      if (child == 0)
      {
         // The copy made by dup2 does not inherit O_CLOEXEC, so standard output survives the exec
         // while both original pipe ends close.
         dup2(pipeEnds[1], STDOUT_FILENO);
         execv(program.c_str(), argv.data());
         // Reached only when the exec failed. _exit skips the exit handlers and buffered output
         // copied from the parent, and the non-zero status makes the parent return false.
         _exit(127);
      }
      // While the parent held a write end, read would never report the end of the output.
      close(pipeEnds[1]);
      char buffer[4096];
      // The pipe is drained before the wait: a child blocked on a full pipe would never end.
      for (;;)
      {
         const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
         if (got > 0)
            output.append(buffer, size_t(got));
         else if (got == 0 || errno != EINTR)
            break;
      }
      close(pipeEnds[0]);
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR)
      {
      }
      // A child ended by a signal has no exit status and counts as cancelled.
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
   }
}

void Host::setAutomaticFileDialogAnswer(const std::vector<std::string>& paths)
{
   gAutomaticAnswer = paths;
}

bool Host::runFileDialog(const FileDialogRequest& request, std::vector<std::string>& paths)
{
   paths.clear();
   const std::string zenity = autoAnswer() || !hasDisplay() ? std::string() : findOnPath("zenity");
   if (zenity.empty())
   {
      paths = gAutomaticAnswer;
      return !paths.empty();
   }

   std::string output;
   {
      // A quit signal ends the dialog program: the dialog is cancelled and the game can stop.
      QuitEndsForkedChild quitEndsTheDialog;
      if (!runAndRead(zenity, zenityArguments(request), output))
         return false;
   }
   while (!output.empty() && output.back() == '\n')
      output.pop_back();
   // Must agree with the separator zenityArguments asks for.
   const char separator = request.kind == FileDialogRequest::Kind::Open && request.multiple ? PathSeparator : '\n';
   size_t start = 0;
   while (start < output.size())
   {
      size_t end = output.find(separator, start);
      if (end == std::string::npos)
         end = output.size();
      if (end > start)
         paths.push_back(output.substr(start, end - start));
      start = end + 1;
   }
   return !paths.empty();
}
