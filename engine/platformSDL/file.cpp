// File over the host layer's file handles.

#include "host/fileSystem.h"
#include "platform/platformFile.h"

#include <cstring>
#include <string>

namespace
{
   // Folds the host's many error codes into the few File statuses. A code not listed here,
   // AlreadyExists for one, comes out as UnknownError, so a new host code needs its own case to be
   // reported as IOError.
   File::Status statusFromHostError(Host::FileError error)
   {
      switch (error)
      {
      case Host::FileError::None:
         return File::Ok;
      case Host::FileError::NotFound:
      case Host::FileError::TooManyOpenFiles:
      case Host::FileError::InvalidHandle:
      case Host::FileError::AccessDenied:
      case Host::FileError::SharingViolation:
      case Host::FileError::DiskFull:
         return File::IOError;
      default:
         return File::UnknownError;
      }
   }

   Host::FileOpenMode hostMode(File::AccessMode mode)
   {
      switch (mode)
      {
      case File::Write:
         return Host::FileOpenMode::Write;
      case File::ReadWrite:
         return Host::FileOpenMode::ReadWrite;
      case File::WriteAppend:
         return Host::FileOpenMode::WriteAppend;
      case File::Read:
      default:
         return Host::FileOpenMode::Read;
      }
   }
}

File::~File()
{
   close();
}

File::Status File::setStatusFromSystem(int hostError)
{
   mStatus = statusFromHostError(Host::FileError(hostError));
   return mStatus;
}

// Derives the capability from the mode before opening: Write and WriteAppend give FileWrite,
// ReadWrite gives both bits, and everything else gives FileRead, matching the Read default in
// hostMode.
File::Status File::open(const char* path, AccessMode mode)
{
   U32 capability = FileRead;
   if (mode == Write || mode == WriteAppend)
      capability = FileWrite;
   else if (mode == ReadWrite)
      capability = FileRead | FileWrite;
   return openWithHostMode(path, int(hostMode(mode)), capability);
}

File::Status File::createNew(const char* path)
{
   return openWithHostMode(path, int(Host::FileOpenMode::CreateExclusive), FileWrite);
}

File::Status File::openWithHostMode(const char* path, int hostMode, U32 capability)
{
   // Whatever was open is closed first, so the object holds one handle at most; a failed open
   // therefore leaves the earlier file closed too.
   close();
   std::string name(path ? path : "");
   for (char& c : name)
      if (c == '\\')
         c = '/';
   if (name.empty())
   {
      mStatus = IOError;
      return mStatus;
   }
   Host::FileHandle handle = Host::InvalidFileHandle;
   const Host::FileError error = Host::openFile(name.c_str(), Host::FileOpenMode(hostMode), &handle);
   if (error != Host::FileError::None)
      return setStatusFromSystem(int(error));
   mHandle = handle;
   mCapability = capability;
   mStatus = Ok;
   return mStatus;
}

File::Status File::close()
{
   if (mStatus == Closed)
      return mStatus;
   if (mHandle != Host::InvalidFileHandle)
   {
      const Host::FileError error = Host::closeFile(mHandle);
      // The handle is forgotten whether or not the host reported an error, so the destructor or a
      // second close() cannot hand it back to the host again.
      mHandle = Host::InvalidFileHandle;
      if (error != Host::FileError::None)
         setStatusFromSystem(int(error));
   }
   mCapability = FileClosed;
   mStatus = Closed;
   return mStatus;
}

U32 File::getPosition() const
{
   if (mHandle == Host::InvalidFileHandle)
      return 0;
   U64 position = 0;
   Host::getFilePosition(mHandle, &position);
   return U32(position);
}

File::Status File::setPosition(S64 position, bool absolute)
{
   // EOS is let through because moving back is how a reader leaves it; other states, such as an
   // error or Closed, stay as they are.
   if (mStatus != Ok && mStatus != EOS)
      return mStatus;
   U64 now = 0;
   const Host::FileError error = Host::seekFile(mHandle, position, absolute, &now);
   if (error != Host::FileError::None)
      return setStatusFromSystem(int(error));
   U64 size = 0;
   Host::getFileSize(mHandle, &size);
   // Standing at or past the end counts as EOS: in a 10-byte file position 9 gives Ok and position
   // 10 gives EOS.
   mStatus = now < size ? Ok : EOS;
   return mStatus;
}

U32 File::getSize() const
{
   if (mStatus != Ok && mStatus != EOS)
      return 0;
   U64 size = 0;
   Host::getFileSize(mHandle, &size);
   return U32(size);
}

File::Status File::read(U32 size, char* destination, U32* bytesRead)
{
   if (bytesRead)
      *bytesRead = 0;
   if (mStatus != Ok)
      return mStatus;
   if (size == 0)
      return mStatus;
   U32 got = 0;
   const Host::FileError error = Host::readFile(mHandle, destination, size, &got);
   if (bytesRead)
      *bytesRead = got;
   if (error != Host::FileError::None)
      return setStatusFromSystem(int(error));
   // Only a short read sets EOS. With 10 bytes left, reading 10 stays Ok and the next read gets 0
   // and sets EOS; reading 16 gets 10 and sets it at once, so bytesRead counts even then.
   mStatus = got == size ? Ok : EOS;
   return mStatus;
}

File::Status File::write(U32 size, const char* source, U32* bytesWritten)
{
   if (bytesWritten)
      *bytesWritten = 0;
   // Unlike read, a write may start from EOS, since writing at the end makes the file longer;
   // success below then puts the status back to Ok.
   if (mStatus != Ok && mStatus != EOS)
      return mStatus;
   if (size == 0)
      return mStatus;
   U32 put = 0;
   const Host::FileError error = Host::writeFile(mHandle, source, size, &put);
   if (bytesWritten)
      *bytesWritten = put;
   if (error != Host::FileError::None)
      return setStatusFromSystem(int(error));
   mStatus = Ok;
   return mStatus;
}

File::Status File::sync()
{
   if (mHandle == Host::InvalidFileHandle)
      return mStatus;
   const Host::FileError error = Host::syncFile(mHandle);
   if (error != Host::FileError::None)
      return setStatusFromSystem(int(error));
   return mStatus;
}
