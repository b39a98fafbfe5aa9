#include "core/wholeFileWriter.h"

#include "host/fileSystem.h"
#include "platform/consoleHook.h"

WholeFileWriter::~WholeFileWriter()
{
   abandon();
}

std::string WholeFileWriter::temporaryNameFor(const char* target)
{
   return std::string(target ? target : "") + ".new";
}

bool WholeFileWriter::open(const char* path, bool keepContents)
{
   abandon();
   std::string name(path ? path : "");
   for (char& c : name)
      if (c == '\\')
         c = '/';
   if (name.empty() || name.back() == '/')
   {
      ConsoleHook::error("WholeFileWriter::open - '%s' names no file to save.", name.c_str());
      return false;
   }
   Host::EntryInfo existing;
   const std::string target = Host::resolveFileToReplace(name.c_str(), &existing);
   const bool exists = existing.type != Host::EntryType::Missing;
   // A rename could replace a folder's file or a read-only one that writing in place could not:
   // those stay refused.
   if (exists && (existing.type != Host::EntryType::File || !Host::canWriteFile(target.c_str())))
   {
      ConsoleHook::error("WholeFileWriter::open - '%s' is no file a save can replace; it is left as it was.",
                         target.c_str());
      return false;
   }
   mTarget = target;
   mTemporary = temporaryNameFor(mTarget.c_str());
   mWriteFailed = false;

   // A save killed before its rename left this behind; it is nobody's file. Whatever stands
   // there goes without being followed (a planted link must not lead the save elsewhere), and
   // the new file is made afresh, so nothing that stood there can be what the bytes go into. A
   // folder holding files is no save's leftover: it stays, and the save is refused.
   const bool folderInTheWay = Host::removeEntryNoFollow(mTemporary.c_str()) == Host::FileError::DirectoryNotEmpty;
   if (folderInTheWay || !FileStream::createNew(mTemporary.c_str()))
   {
      ConsoleHook::error("WholeFileWriter::open - cannot create '%s' to save '%s'%s; the file is left as it was.",
                         mTemporary.c_str(), mTarget.c_str(),
                         folderInTheWay ? " (a folder holding files stands in its place)" : "");
      mTarget.clear();
      mTemporary.clear();
      return false;
   }
   if (exists)
      Host::copyPermissions(mTarget.c_str(), mTemporary.c_str());
   if (keepContents && !copyOldContents())
      return fail("WholeFileWriter::open", "its earlier contents could not be copied");
   return true;
}

bool WholeFileWriter::copyOldContents()
{
   FileStream old;
   Host::EntryInfo info;
   if (!Host::getEntryInfo(mTarget.c_str(), &info) || info.type != Host::EntryType::File)
      return true; // nothing to keep
   if (!old.open(mTarget.c_str(), Read))
      return false;
   U8 block[BufferSize];
   U32 left = old.getStreamSize();
   while (left)
   {
      const U32 count = left < BufferSize ? left : BufferSize;
      if (!old.readBytes(count, block) || !writeBytes(count, block))
         return false;
      left -= count;
   }
   return true;
}

bool WholeFileWriter::writeBytes(U32 size, const void* source)
{
   const bool written = FileStream::writeBytes(size, source);
   if (!written && isOpen())
      mWriteFailed = true;
   return written;
}

bool WholeFileWriter::commit()
{
   if (!isOpen())
      return false;
   if (mWriteFailed || getStatus() == IOError)
      return fail("WholeFileWriter::commit", "a write failed");
   const bool save = mPurpose == Purpose::Save;
   if (save ? !syncToDisk() : !flush())
      return fail("WholeFileWriter::commit", save ? "its bytes did not reach the disk" : "a write failed");
   FileStream::close();
   if (!Host::renameEntryExact(mTemporary.c_str(), mTarget.c_str()))
      return fail("WholeFileWriter::commit", "the new file could not take its place");
   if (save)
   {
      const size_t slash = mTarget.rfind('/');
      const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : mTarget.substr(0, slash);
      // The rename is done; only a power cut in the next moments could still undo it.
      Host::syncDirectory(folder.c_str());
   }
   mTarget.clear();
   mTemporary.clear();
   return true;
}

bool WholeFileWriter::fail(const char* caller, const char* what)
{
   ConsoleHook::error("%s - saving '%s' failed: %s; the file is left as it was.", caller, mTarget.c_str(), what);
   abandon();
   return false;
}

void WholeFileWriter::abandon()
{
   if (!isOpen())
      return;
   FileStream::close();
   Host::removeFile(mTemporary.c_str());
   mTarget.clear();
   mTemporary.clear();
   mWriteFailed = false;
}
