/*
 * Reads and writes the two kinds of record that form a zip's table of contents. `findInStream`
 * must come first on an archive of unknown layout: it leaves the stream at the end record, which
 * `EndOfCentralDir::read` then takes in to learn where the directory lies. Each `CentralDir::read`
 * stops right after its own comment, where the next record can follow. Both classes own their
 * comment text, and both put the signature back before writing.
 */
#include "core/zip/centralDir.h"

#include "core/zip/zipStreamIO.h"

#include <cstring>

namespace Zip
{
   // ---- CentralDir ------------------------------------------------------------------------------

   CentralDir::CentralDir()
   {
      // The base constructor has just stored the local header's signature in this shared field.
      mHeaderSig = CentralDirSignature;
   }

   CentralDir::CentralDir(const FileHeader& header) : FileHeader(header)
   {
      // Copying the header brought its local signature along, so it is replaced here.
      mHeaderSig = CentralDirSignature;
   }

   CentralDir::CentralDir(const CentralDir& other)
      : FileHeader(other), mDiskNumStart(other.mDiskNumStart), mInternalFileAttr(other.mInternalFileAttr),
        mExternalFileAttr(other.mExternalFileAttr), mLocalHeadOffset(other.mLocalHeadOffset),
        mVersionMadeBy(other.mVersionMadeBy), mInternalFlags(other.mInternalFlags)
   {
      // `mFileComment` is still null from its member initialiser, so nothing is freed here.
      // Copying the pointer instead would make both destructors delete the same text.
      setFileComment(other.mFileComment);
   }

   CentralDir::~CentralDir()
   {
      delete[] mFileComment;
   }

   void CentralDir::setFileComment(const char* comment) { assignText(mFileComment, comment); }

   bool CentralDir::read(Stream* stream)
   {
      if (!readSignature(stream, mHeaderSig, CentralDirSignature))
         return false;

      U16 nameLength = 0, extraLength = 0, commentLength = 0;
      // Signature 4, this version 2, common fields 22, three lengths 6 and the last four fields 12
      // make the 46 fixed bytes. `&=` does not short-circuit, so one check after the last field
      // covers them all.
      bool ok = readU16(stream, mVersionMadeBy);
      ok &= readCommonFields(stream);
      ok &= readU16(stream, nameLength);
      ok &= readU16(stream, extraLength);
      ok &= readU16(stream, commentLength);
      ok &= readU16(stream, mDiskNumStart);
      ok &= readU16(stream, mInternalFileAttr);
      ok &= readU32(stream, mExternalFileAttr);
      ok &= readU32(stream, mLocalHeadOffset);
      if (!ok)
         return false;

      if (!readTextInto(stream, nameLength, mFilename))
         return false;

      // The directory's extra field is stepped over without being parsed. As `write` stores a
      // length of 0 for it, a record that is read and written again no longer has one.
      if (extraLength && !stream->setPosition(stream->getPosition() + extraLength))
         return false;

      if (!readTextInto(stream, commentLength, mFileComment))
         return false;

      // Empty files and directory records need no decompressor.
      if (mCompressMethod != 0 && mCompressedSize == 0 && mUncompressedSize == 0)
         mCompressMethod = 0;
      return true;
   }

   bool CentralDir::write(Stream* stream)
   {
      mHeaderSig = CentralDirSignature;
      // Each length is taken once and used both for the length field and for the text itself; if
      // the two differed, a reader would look for the next record in the wrong place.
      const U32 nameLength = storedTextLength(mFilename);
      const U32 commentLength = storedTextLength(mFileComment);
      bool ok = writeU32(stream, mHeaderSig);
      ok &= writeU16(stream, mVersionMadeBy);
      ok &= writeCommonFields(stream);
      ok &= writeU16(stream, U16(nameLength));
      ok &= writeU16(stream, 0);
      ok &= writeU16(stream, U16(commentLength));
      ok &= writeU16(stream, mDiskNumStart);
      ok &= writeU16(stream, mInternalFileAttr);
      ok &= writeU32(stream, mExternalFileAttr);
      ok &= writeU32(stream, mLocalHeadOffset);
      if (nameLength)
         ok &= stream->write(nameLength, mFilename);
      if (commentLength)
         ok &= stream->write(commentLength, mFileComment);
      return ok;
   }

   // ---- EndOfCentralDir -------------------------------------------------------------------------

   EndOfCentralDir::~EndOfCentralDir()
   {
      delete[] mZipComment;
   }

   bool EndOfCentralDir::findInStream(Stream* stream)
   {
      const U32 oldPosition = stream->getPosition();
      const U32 size = stream->getStreamSize();
      // Also keeps the unsigned subtraction below from wrapping round.
      if (size < EndOfCentralDirSize)
         return false;

      // The record sits at the very end unless the archive has a comment; the comment may itself
      // hold the signature bytes, so a candidate counts only when its comment length leads exactly
      // to the end of the file. Searching backwards finds the real record first.
      const U32 last = size - EndOfCentralDirSize;
      // A comment holds at most 65535 bytes, so the record cannot start earlier than that before
      // `last`. For a stream of 100000 bytes, `last` is 99978 and `first` is 34443; a stream of
      // 1000 bytes is searched from 0.
      const U32 first = last > MaxCommentSize ? last - MaxCommentSize : 0;

      // Read the tail once instead of seeking for every candidate.
      const U32 tailSize = size - first;
      // At most 65557 bytes: the longest comment plus the 22-byte record.
      U8* tail = new U8[tailSize];
      bool found = false;
      U32 foundAt = 0;
      if (stream->setPosition(first) && readExact(stream, tailSize, tail))
      {
         // The test decrements before the body runs, so `offset` goes from `last - first` down to
         // 0 inclusive without an unsigned value passing below zero. At least 22 bytes follow
         // every offset, which keeps `p[20]` and `p[21]` inside the buffer.
         for (U32 offset = last - first + 1; offset-- > 0;)
         {
            const U8* p = tail + offset;
            // Built byte by byte because zip numbers are little-endian and a candidate may lie at
            // an odd address.
            const U32 signature = U32(p[0]) | (U32(p[1]) << 8) | (U32(p[2]) << 16) | (U32(p[3]) << 24);
            if (signature != EndOfCentralDirSignature)
               continue;
            const U32 commentLength = U32(p[20]) | (U32(p[21]) << 8);
            // In a stream of 100 bytes with a 10-byte comment, the record at 68 passes: 68 + 22 +
            // 10 = 100.
            if (first + offset + EndOfCentralDirSize + commentLength == size)
            {
               found = true;
               foundAt = first + offset;
               break;
            }
         }
      }
      delete[] tail;

      // Reading the tail moved the stream, so both outcomes need a seek: to the record, or back to
      // where the caller stood.
      if (found && stream->setPosition(foundAt))
         return true;
      stream->setPosition(oldPosition);
      return false;
   }

   bool EndOfCentralDir::read(Stream* stream)
   {
      if (!readSignature(stream, mHeaderSig, EndOfCentralDirSignature))
         return false;

      bool ok = readU16(stream, mDiskNum);
      ok &= readU16(stream, mStartCDDiskNum);
      ok &= readU16(stream, mNumEntriesInThisCD);
      ok &= readU16(stream, mTotalEntriesInCD);
      ok &= readU32(stream, mCDSize);
      ok &= readU32(stream, mCDOffset);
      ok &= readU16(stream, mCommentSize);
      if (!ok)
         return false;

      return readTextInto(stream, mCommentSize, mZipComment);
   }

   bool EndOfCentralDir::write(Stream* stream)
   {
      mHeaderSig = EndOfCentralDirSignature;
      bool ok = writeU32(stream, mHeaderSig);
      ok &= writeU16(stream, mDiskNum);
      ok &= writeU16(stream, mStartCDDiskNum);
      ok &= writeU16(stream, mNumEntriesInThisCD);
      ok &= writeU16(stream, mTotalEntriesInCD);
      ok &= writeU32(stream, mCDSize);
      ok &= writeU32(stream, mCDOffset);
      // Without comment bytes the stored length must be 0 whatever `mCommentSize` says, or
      // `findInStream` would not accept the record again.
      const U16 commentSize = mZipComment ? mCommentSize : 0;
      ok &= writeU16(stream, commentSize);
      if (commentSize)
         ok &= stream->write(commentSize, mZipComment);
      return ok;
   }

   // `bytes` must not point into the comment held now, which is freed before the copy is made.
   void EndOfCentralDir::setComment(U32 length, const char* bytes)
   {
      delete[] mZipComment;
      mZipComment = nullptr;
      // Limited before the cast: 70000 is cut to 65535, where the bare cast would give 4464.
      mCommentSize = U16(length > MaxCommentSize ? MaxCommentSize : length);
      if (bytes && mCommentSize)
      {
         // No terminating zero is added, so users of this text must go by `mCommentSize`.
         mZipComment = new char[mCommentSize];
         std::memcpy(mZipComment, bytes, mCommentSize);
      }
      else
         mCommentSize = 0;
   }

   // The comment ends at the first zero byte of `text`; null or empty text removes it.
   void EndOfCentralDir::setComment(const char* text)
   {
      setComment(text ? U32(std::strlen(text)) : 0, text);
   }
}
