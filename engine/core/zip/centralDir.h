#pragma once
// The central directory records of a zip archive: one `CentralDir` per entry (46 bytes plus name,
// extra field and comment) and the `EndOfCentralDir` record (22 bytes plus the archive comment)
// that closes the archive and says where the directory lies. Only the single-disk, 32-bit form
// of the format is handled.

#include "core/zip/fileHeader.h"
#include "platform/types.h"

class Stream;

namespace Zip
{
   class CentralDir : public FileHeader
   {
   public:
      enum : U32
      {
         CentralDirSignature = 0x02014b50,
         CentralDirSize = 46,
      };

      /// Bits of mInternalFlags (never stored in a file).
      enum InternalFlags : U32
      {
         /// The entry's current data lies in a temporary file, written since the archive opened.
         Dirty = 1,
         Deleted = 4,
         /// A write stream on the entry is open.
         Write = 8,
      };

      U16 mDiskNumStart = 0;
      U16 mInternalFileAttr = 0;
      U32 mExternalFileAttr = 0;
      U32 mLocalHeadOffset = 0;
      U16 mVersionMadeBy = 0;
      /// Owned, zero-terminated; may be null.
      char* mFileComment = nullptr;
      U32 mInternalFlags = 0;

      CentralDir();
      /// The copy takes the header fields of a local header (sizes, CRC, method, name...).
      explicit CentralDir(const FileHeader& header);
      CentralDir(const CentralDir& other);
      CentralDir& operator=(const CentralDir&) = delete;
      ~CentralDir() override;

      /// Reads one directory record; false for a wrong signature or a record cut short.
      bool read(Stream* stream) override;
      bool write(Stream* stream) override;

      void setFileComment(const char* comment);
   };

   class EndOfCentralDir
   {
   public:
      enum : U32
      {
         EndOfCentralDirSignature = 0x06054b50,
         EndOfCentralDirSize = 22,
         MaxCommentSize = 65535,
      };

      U32 mHeaderSig = EndOfCentralDirSignature;
      U16 mDiskNum = 0;
      U16 mStartCDDiskNum = 0;
      U16 mNumEntriesInThisCD = 0;
      U16 mTotalEntriesInCD = 0;
      U32 mCDSize = 0;
      U32 mCDOffset = 0;
      U16 mCommentSize = 0;
      /// Owned; mCommentSize bytes (zero-terminated when read from a file); may be null.
      char* mZipComment = nullptr;

      EndOfCentralDir() = default;
      EndOfCentralDir(const EndOfCentralDir&) = delete;
      EndOfCentralDir& operator=(const EndOfCentralDir&) = delete;
      virtual ~EndOfCentralDir();

      /// Positions the stream at the start of the end record: searched backwards from the end,
      /// accepted only where the record's comment runs exactly to the end of the stream. On
      /// failure the position is left as it was.
      virtual bool findInStream(Stream* stream);
      virtual bool read(Stream* stream);
      virtual bool write(Stream* stream);

      /// Keeps a copy of exactly `length` bytes as the comment.
      virtual void setComment(U32 length, const char* bytes);
      virtual void setComment(const char* text);
   };
}
