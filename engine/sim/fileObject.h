#pragma once
// FileObject: line-by-line text file access for scripts. Reading takes the whole file into memory
// (the player's own copy under the per-user folder when there is one, else the game's); writing
// always goes to the per-user folder, so a game never overwrites its own shipped files.
//
// A file opened for writing is a save: the lines go to a new file that replaces the old one whole
// when the object closes it (or is deleted), so a game killed midway keeps its earlier file. A
// file opened for appending is written in place, line by line: the old lines are never at risk,
// and a crash keeps every line written so far, as a log wants.

#include "sim/simBase.h"
#include "core/fileStream.h"
#include "core/wholeFileWriter.h"

class FileObject : public SimObject
{
   typedef SimObject Parent;

public:
   FileObject() = default;
   ~FileObject() override;
   /// The file closes when the object is removed: a script may open it again at once.
   void onRemove() override;
   DECLARE_CONOBJECT(FileObject);

   bool openForRead(const char* fileName);
   /// Writing a new file (in place of the old at close) or, with append, adding after the old
   /// contents.
   bool openForWrite(const char* fileName, bool append = false);
   void close();

   bool isEOF() const { return mPosition == mBufferSize; }
   /// The next line, ended by "\r\n", "\n" or "\r"; the text lives in the buffer until the next
   /// open or close.
   const char* readLine();
   /// The next line (at most size - 1 characters) without moving on.
   void peekLine(char* destination, U32 size) const;
   void writeLine(const char* text);
   /// Another object's script definition after prefix ("\r\n" when there is none): named apart
   /// from SimObject::writeObject, which streams this object itself.
   void writeDefinitionOf(SimObject* object, const char* prefix = nullptr);

private:
   U8* mBuffer = nullptr;
   U32 mBufferSize = 0;
   U32 mPosition = 0;
   WholeFileWriter mSaving;
   FileStream mAppending;
   Stream* mWriting = nullptr; ///< whichever of the two is open
};
