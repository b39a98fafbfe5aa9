#pragma once
// Saving a file whole or not at all. Every file the engine writes for a game in one go (exported
// preferences, GUIs, ban lists, XML, action maps, scenes, font caches, compiled scripts, ...)
// goes through this writer, so that a game killed, out of disk space or crashing while it saves
// keeps the file it had:
//
// - the bytes go to "<name>.new" beside the file (the same folder, so the rename never crosses a
//   file system), a file made afresh for each save, never opened through a link: what stands
//   under that name (a killed save's leftover, a link, an empty folder) is removed first without
//   being followed, and a folder holding files refuses the save;
// - `commit` writes them to the disk, renames the new file over the old one and writes the folder's
//   entry to the disk; a reader sees the old file or the new one, never part of one;
// - a failure anywhere (the folder refuses the new file, a write, the disk filling up, the rename)
//   removes the new file, leaves the old one as it was and says so on the console;
// - a writer dropped without `commit` (a saver that gave up midway) leaves the old file too.
//
// The file replaced is the one on disk whatever the case of the name asked for, and a symbolic
// link stays a link to the new contents. The new file takes the old one's permissions.
//
// A file the engine makes again from its source whenever it is missing or damaged (a compiled
// script beside its script, a font cache) is written as a `Cache`: still whole or not at all,
// and renamed into place, but without waiting for the disk. A power cut can then leave it cut or
// empty, which its reader refuses and the engine remakes; a game's first start, which writes
// one for every script, does not wait for the disk once per file.
//
// Streams that grow while the game runs (the console log, journals, files a script appends to)
// are not saves and keep writing in place: after a crash they hold every line written so far.

#include "core/fileStream.h"

#include <string>

class WholeFileWriter : public FileStream
{
public:
   enum class Purpose
   {
      Save,  ///< the game's own data: on the disk before commit answers
      Cache, ///< made again from its source when lost: renamed into place without waiting
   };

   explicit WholeFileWriter(Purpose purpose = Purpose::Save) : mPurpose(purpose) {}
   ~WholeFileWriter() override;

   /// Begins replacing path. With keepContents the new file starts as a copy of the old one, and
   /// the position is at its end (saving with append). False, with a console error, when the new
   /// file cannot be made.
   bool open(const char* path, bool keepContents = false);
   /// Puts the new file in place of the old. False, with a console error, when any byte failed to
   /// reach the file (a save: the disk) or the rename failed: the old file is kept and the new
   /// one removed.
   bool commit();
   /// Drops what was written; the old file stays. Done by the destructor when commit was not.
   void abandon();

   bool isOpen() const { return !mTarget.empty(); }
   /// The name the new file is written under until the commit.
   static std::string temporaryNameFor(const char* target);

   bool writeBytes(U32 size, const void* source) override;

   // A save ends in commit or abandon, never in a plain close.
   void close() = delete;
   bool open(const char* path, AccessMode mode) = delete;

private:
   /// Says on the console why the save failed, drops the new file and answers false.
   bool fail(const char* caller, const char* what);
   bool copyOldContents();

   const Purpose mPurpose;
   std::string mTarget;
   std::string mTemporary;
   bool mWriteFailed = false;
};
