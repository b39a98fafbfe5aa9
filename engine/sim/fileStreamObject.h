#pragma once
// FileStreamObject: a StreamObject that owns a file stream, so scripts can open any file in one of
// the four access modes and use the typed string reads and writes on it.

#include "sim/streamObject.h"
#include "core/fileStream.h"

class FileStreamObject : public StreamObject
{
   typedef StreamObject Parent;

public:
   FileStreamObject() = default;
   ~FileStreamObject() override;
   /// The file closes when the object is removed: a script may open it again at once.
   void onRemove() override;
   DECLARE_CONOBJECT(FileStreamObject);

   /// An unopened one may be created: it opens later.
   bool onAdd() override;

   /// mode is "Read", "Write", "ReadWrite" or "WriteAppend" in any letter case.
   bool open(const char* fileName, const char* mode);
   void close();

private:
   FileStream mFileStream;
};
