#pragma once
// A buffered file stream. The buffer always mirrors part of one 8,192-byte-aligned block of the
// file (file position p sits at buffer index p modulo 8,192), so small reads and writes cost a
// copy, and requests that reach past the current block go straight to the file.
//
// A read that meets the end of the file delivers the bytes that remained, returns true and leaves
// the status EOS; every later read fails until the position is set again. Writes are accepted in
// EOS, so a file can grow past its end.

#include "core/stream.h"
#include "platform/platformFile.h"

class FileStream : public Stream
{
public:
   using AccessMode = File::AccessMode;
   static constexpr AccessMode Read = File::Read;
   static constexpr AccessMode Write = File::Write;
   static constexpr AccessMode ReadWrite = File::ReadWrite;
   static constexpr AccessMode WriteAppend = File::WriteAppend;

   static constexpr U32 BufferSize = 8192;

   FileStream() = default;
   ~FileStream() override;

   /// Opening does not move the position: an appending caller sets it to the stream size.
   bool open(const char* path, AccessMode mode);
   void close();

   bool readBytes(U32 size, void* destination) override;
   bool writeBytes(U32 size, const void* source) override;
   bool hasCapability(Capability capability) const override;
   U32 getPosition() const override;
   bool setPosition(U32 position) override;
   U32 getStreamSize() override;
   /// Writes buffered bytes to the file now (a journal must survive a crash after each event).
   bool flush();
   /// Flushes and waits until the file's bytes are on the disk.
   bool syncToDisk();

protected:
   /// Creates path and opens it for writing; refused when anything is there already, a link
   /// included. For the crash-safe writer's new file, which nothing planted may stand in for.
   bool createNew(const char* path);
   const U8* peekBuffered(U32* count) override;
   void consumeBuffered(U32 count) override { mBufferPos += count; }

private:
   static constexpr U32 NoBuffer = 0xFFFFFFFF;

   void clearBuffer();
   /// What opening answered: the capabilities on success, the failure's status otherwise.
   bool takeOpenResult(File::Status status, U32 capabilities);
   bool fillBuffer(U32 position);
   /// The last file position of the block that holds position.
   static U32 blockEnd(U32 position) { return position - position % BufferSize + BufferSize - 1; }
   void takeFileStatus();

   File mFile;
   U32 mCapabilities = 0;
   U8 mBuffer[BufferSize];
   U32 mBufferHead = NoBuffer; ///< file position of the first buffered byte
   U32 mBufferPos = 0;         ///< the stream position while a buffer is loaded
   U32 mBufferTail = 0;        ///< file position of the last valid buffered byte
   bool mDirty = false;        ///< the buffer holds bytes not yet written
   bool mEOF = false;          ///< the end of the file lies inside the loaded buffer
};
