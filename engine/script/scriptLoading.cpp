// Loading script files (exec, compile, getDSOPath) and the functions that let scripts work on the
// script engine itself: looking up functions, methods and variables, saving and deleting
// variables, stopping the program, opening a web page.
//
// exec prefers a script's compiled file when it is at least as new as the script; otherwise it
// compiles the script, keeps the compiled file beside it when the directory can be written, and
// runs the freshly compiled code either way. A script that does not compile never falls back to
// an older compiled file: the text on disk is what the game maker wants run.

#include "script/codeBlock.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/fileNameExpansion.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platformAssert.h"
#include "platform/platformFile.h"
#include "platform/platformProcess.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
   constexpr U32 NameBufferSize = 1024;

   /// exec calls in progress, and the depth from which on execs are journaled.
   S32 gExecDepth = 0;
   S32 gJournalDepth = 1;

   /// A script name expanded and made absolute, with the parts exec needs.
   struct ScriptName
   {
      char full[NameBufferSize] = {};
      std::string directory;   ///< the text before the last '/'
      const char* file = "";   ///< the text after the last '/'
      const char* extension = nullptr; ///< from the last '.', or null

      explicit ScriptName(const char* fileName)
      {
         char expanded[NameBufferSize];
         Con::expandFilename(expanded, sizeof(expanded), fileName);
         Platform::makeFullPath(expanded, full, sizeof(full));
         const char* slash = std::strrchr(full, '/');
         directory.assign(full, slash ? size_t(slash - full) : 0);
         file = slash ? slash + 1 : full;
         extension = std::strrchr(full, '.');
      }

      /// Scripts of the editors (".ed.cs", ".ed.gui" in any case) compile to ".edso".
      bool isToolScript() const
      {
         if (!extension)
            return false;
         const U32 offset = U32(extension - full);
         if (Str::compareNoCase(extension, ".cs") == 0)
            return offset >= 3 && Str::compareNoCase(extension - 3, ".ed.cs") == 0;
         if (Str::compareNoCase(extension, ".gui") == 0)
            return offset >= 3 && Str::compareNoCase(extension - 3, ".ed.gui") == 0;
         return false;
      }

      /// The compiled file's name: beside the script, with ".dso" (".edso") appended.
      std::string compiledName() const
      {
         return directory + "/" + file + (isToolScript() ? ".edso" : ".dso");
      }
   };

   /// Whether a resource's last write is at or after another's.
   bool isAtLeastAsNew(ResourceObject* candidate, ResourceObject* reference)
   {
      U32 created[2], candidateTime[2], referenceTime[2];
      if (!candidate->getFileTimes(created, candidateTime) || !reference->getFileTimes(created, referenceTime))
         return false;
      return Platform::compareFileTimes(candidateTime, referenceTime) >= 0;
   }

   /// Runs the bytes of a compiled file that follow its version word.
   bool runCompiled(const char* scriptName, const U8* data, U32 size, bool noCalls)
   {
      CodeBlock* block = new CodeBlock();
      if (!block->readFromMemory(scriptName, data, size))
      {
         delete block;
         return false;
      }
      block->exec(0, scriptName, nullptr, 0, nullptr, noCalls, nullptr);
      return true;
   }

   /// Reads a compiled file whose version has been checked (the stream stands behind it) and
   /// runs it.
   bool runCompiledStream(const char* scriptName, Stream& stream, bool noCalls)
   {
      CodeBlock* block = new CodeBlock();
      if (!block->read(scriptName, stream))
      {
         delete block;
         return false;
      }
      block->exec(0, scriptName, nullptr, 0, nullptr, noCalls, nullptr);
      return true;
   }

   /// Compiles text into a compiled file beside the script and runs the result. When the file
   /// cannot be written (a read-only install), the code runs from memory after a warning.
   bool compileAndRunScript(const char* scriptName, const std::string& compiledName, const char* text, bool noCalls)
   {
      Con::print("Compiling %s...", scriptName);
      U8* data = nullptr;
      U32 size = 0;
      CodeBlock compiler;
      if (!compiler.compileToBuffer(scriptName, text, data, size))
         return false; // the compiler has reported the error
      std::unique_ptr<U8[]> owned(data);
      if (size < sizeof(U32))
         return false;

      WholeFileWriter out(WholeFileWriter::Purpose::Cache);
      bool written = ResourceManager::openFileForSave(out, compiledName.c_str());
      if (written)
         written = out.write(size, data) && out.commit();
      if (written)
         Con::print("Loading compiled script %s.", scriptName);
      else
      {
         Con::warn("exec: unable to write the compiled file %s; running %s without it.", compiledName.c_str(),
                   scriptName);
         Con::print("Executing %s from memory.", scriptName);
      }
      return runCompiled(scriptName, data + sizeof(U32), size - sizeof(U32), noCalls);
   }

   bool execScript(const char* fileName, bool noCalls, bool journalScript)
   {
      // An exec inside a journaled one is journaled too; one at or above the journal depth is
      // not, unless it asks to be.
      bool journaled = false;
      if (gJournalDepth >= gExecDepth)
         gJournalDepth = gExecDepth + 1;
      else
         journaled = true;
      if (journalScript && !journaled)
      {
         journaled = true;
         gJournalDepth = gExecDepth;
      }

      ScriptName script(fileName);
      if (!script.extension)
      {
         Con::errorTyped(ConsoleLogEntry::Script, "exec: invalid script file name %s.", script.full);
         return false;
      }
      const std::string compiledName = script.compiledName();

      const char* name;
      if (ResourceManager::find(script.full) || ResourceManager::find(compiledName.c_str()))
         name = StringTable->insert(script.full);
      else
      {
         const char* userName = getPrefsPath(Platform::stripKnownPrefix(script.full));
         if (!userName || !*userName)
            return false;
         name = StringTable->insert(userName);
      }

      const char* prefsFolder = getPrefsPath();
      bool compiled = Str::compareNoCase(script.extension, ".mis") != 0 && !journaled &&
                      !Con::getBoolVariable("$Scripts::ignoreDSOs") &&
                      !Platform::isFullPath(Platform::stripKnownPrefix(name)) &&
                      !(prefsFolder && *prefsFolder &&
                        Str::compareNNoCase(name, prefsFolder, Str::length(prefsFolder)) == 0);

      FileStream& journal = GameInterface::getJournalStream();
      if (journaled && GameInterface::isJournalReading())
      {
         char journalName[256];
         journal.readString(journalName);
         U8 found = 0;
         journal.read(&found);
         if (!found)
         {
            Con::errorTyped(ConsoleLogEntry::Script, "Journal script read (failed) for %s", journalName);
            return false;
         }
         U32 size = 0;
         GameInterface::journalReadValue(size);
         // The size comes from a file: it is bounded by what the journal still holds.
         const U32 remaining = journal.getStreamSize() - journal.getPosition();
         if (size > remaining)
         {
            Con::error("exec - journal names a script of %u bytes but holds only %u.", size, remaining);
            return false;
         }
         std::string text(size, '\0');
         GameInterface::journalReadBytes(size, text.data());
         Con::print("Executing (journal-read) %s.", name);
         CodeBlock* block = new CodeBlock();
         block->compileAndRun(name, text.c_str(), noCalls);
         return true;
      }

      // The compiled file is used when it is at least as new as the script (or the script is
      // gone) and carries this build's version.
      ResourceObject* scriptResource = ResourceManager::find(name);
      Stream* compiledStream = nullptr;
      if (compiled)
      {
         ResourceObject* compiledResource = ResourceManager::find(compiledName.c_str());
         if (compiledResource && (!scriptResource || isAtLeastAsNew(compiledResource, scriptResource)))
         {
            compiledStream = ResourceManager::openStream(compiledResource);
            U32 version = 0;
            if (compiledStream && (!compiledStream->read(&version) || version != Compiler::DsoVersion))
            {
               Con::warn("exec: Found an old DSO (%s, ver %d < %d), ignoring.", compiledName.c_str(), S32(version),
                         S32(Compiler::DsoVersion));
               ResourceManager::closeStream(compiledStream);
               compiledStream = nullptr;
            }
         }
      }

      const bool recording = journaled && GameInterface::isJournalWriting();
      if (recording)
         journal.writeString(name);

      std::string text;
      bool haveText = false;
      if (scriptResource && !compiledStream)
      {
         haveText = ResourceManager::readWhole(scriptResource, text);
         if (recording)
         {
            journal.write(U8(haveText ? 1 : 0));
            if (haveText)
            {
               GameInterface::journalWriteValue(U32(text.size()));
               GameInterface::journalWriteBytes(U32(text.size()), text.data());
            }
         }
         if (!haveText || text.empty())
         {
            Con::errorTyped(ConsoleLogEntry::Script, "exec: invalid script file %s.", name);
            return false;
         }
      }
      else if (recording)
         journal.write(U8(0));

      if (haveText && compiled)
         return compileAndRunScript(name, compiledName, text.c_str(), noCalls);
      if (compiledStream)
      {
         Con::print("Loading compiled script %s.", name);
         const bool ran = runCompiledStream(name, *compiledStream, noCalls);
         ResourceManager::closeStream(compiledStream);
         // A damaged compiled file (a write cut short) must not hide the script beside it for
         // good: nothing of it ran, so the script is compiled again, which replaces the file.
         if (ran || !scriptResource || !ResourceManager::readWhole(scriptResource, text) || text.empty())
            return ran;
         return compileAndRunScript(name, compiledName, text.c_str(), noCalls);
      }
      if (haveText)
      {
         Con::print("Executing %s.", name);
         CodeBlock* block = new CodeBlock();
         block->compileAndRun(name, text.c_str(), noCalls);
         return true;
      }
      Con::warnTyped(ConsoleLogEntry::Script, "Missing file: %s!", script.full);
      return false;
   }
}

CONSOLE_FUNCTION(quit, void, 1, 1, "() Use the quit function to stop the engine and quit to the command line.")
{
   Platform::postQuitMessage(0);
}

CONSOLE_FUNCTION(quitWithErrorMessage, void, 2, 2,
                 "(msg string) quitWithErrorMessage(msg) - Quit, showing the provided error message. This is "
                 "equivalent to an AssertISV.")
{
   if (PlatformAssert::report(PlatformAssert::Fatal_ISV, "console/consoleFunctions", 762, argv[1]))
      Platform::debugBreak();
}

CONSOLE_FUNCTION(gotoWebPage, void, 2, 2, "( address ) - Open a URL in the user's favorite web browser.")
{
   const char* address = argv[1];
   std::string url;
   if (std::strstr(address, "://"))
      url = address;
   else if (Platform::isFile(address) || Platform::isDirectory(address))
      url = std::string("file://") + Platform::getCurrentDirectory() + "/" + address;
   else
      url = std::string("http://") + address;
   if (url.size() >= 2048)
   {
      Con::error("gotoWebPage - the address is too long.");
      return;
   }
   Platform::openWebBrowser(url.c_str());
}

CONSOLE_FUNCTION_GROUP_BEGIN(MetaScripting, "Functions that let you manipulate the scripting engine programmatically.");

CONSOLE_FUNCTION(getDSOPath, const char*, 2, 2, "(scriptFileName) Returns the DSO path of the given filename")
{
   ScriptName script(argv[1]);
   return StringTable->insert(script.directory.c_str());
}

CONSOLE_FUNCTION(compile, bool, 2, 2,
                 "( fileName ) Use the compile function to pre-compile a script file without executing the "
                 "contents.")
{
   ScriptName script(argv[1]);
   const std::string compiledName = script.compiledName();
   ResourceObject* resource = ResourceManager::find(script.full);
   std::string text;
   if (!resource || !ResourceManager::readWhole(resource, text) || text.empty())
   {
      Con::errorTyped(ConsoleLogEntry::Script, "compile: invalid script file %s.", script.full);
      return false;
   }
   Con::print("Compiling %s...", script.full);
   CodeBlock compiler;
   return compiler.compile(compiledName.c_str(), script.full, text.c_str());
}

CONSOLE_FUNCTION(exec, bool, 2, 4,
                 "( fileName [ , nocalls [ , journalScript ] ] ) Use the exec function to compile and execute a "
                 "normal script, or a special journal script.")
{
   const bool noCalls = argc > 2 && Str::toInt(argv[2]) != 0;
   const bool journalScript = argc > 3 && Str::toInt(argv[3]) != 0;
   ++gExecDepth;
   const bool result = execScript(argv[1], noCalls, journalScript);
   --gExecDepth;
   return result;
}

CONSOLE_FUNCTION(getVariable, const char*, 2, 2,
                 "(string varName) Grabs the relevant data for the variable represented by the given string")
{
   return Con::getVariable(argv[1]);
}

CONSOLE_FUNCTION(isFunction, bool, 2, 2,
                 "(string funcName) Checks whether given name represents a current valid function.")
{
   return Con::isFunction(argv[1]);
}

CONSOLE_FUNCTION(isMethod, bool, 3, 3,
                 "(string namespace, string method) Checks whether the given method name represents a valid "
                 "method within the given namespace.")
{
   Namespace* space = Namespace::findOrCreate(StringTable->insert(argv[1]));
   return space && space->lookup(StringTable->insert(argv[2])) != nullptr;
}

CONSOLE_FUNCTION(isToolBuild, bool, 1, 1,
                 "() Returns true if running application is an editor/tools build or false if a game build")
{
   return false;
}

CONSOLE_FUNCTION(isCurrentScriptToolScript, bool, 1, 1, "() Returns true if the calling script is a tools script")
{
   return false;
}

CONSOLE_FUNCTION(getModNameFromPath, const char*, 2, 2,
                 "(string path) Attempts to extract a mod directory from path. Returns empty string on failure.")
{
   return Con::getModNameFromPath(argv[1]);
}

CONSOLE_FUNCTION(export, void, 2, 4,
                 "( wildCard [ , fileName [ , append ] ] ) Use the export function to save all global variables "
                 "matching the specified name pattern in wildCard to a file, either appending to that file or "
                 "over-writing it.")
{
   if (argc < 3)
   {
      Interpreter::running().frames.globals.exportMatching(argv[1], nullptr, false);
      return;
   }
   // Variables are only ever written into the per-user folder, never into the game's own files.
   char expanded[NameBufferSize];
   Con::expandFilename(expanded, sizeof(expanded), argv[2]);
   const char* path = getPrefsPath(expanded);
   if (!path || !*path)
      return;
   Interpreter::running().frames.globals.exportMatching(argv[1], path, argc > 3 && Str::toBool(argv[3]));
}

CONSOLE_FUNCTION(deleteVariables, void, 2, 2,
                 "( wildCard ) Use the deleteVariables function to delete any global variable matching the "
                 "wildCard statement.")
{
   Interpreter::running().frames.globals.deleteMatching(argv[1]);
}

CONSOLE_FUNCTION(debug, void, 1, 1,
                 "() Use the debug function to cause the engine to issue a debug break and to break into an "
                 "active debugger.")
{
   Platform::debugBreak();
}

CONSOLE_FUNCTION_GROUP_END(MetaScripting);
