#pragma once
// The local file header of a zip entry: the 30-byte record (plus name and extra field) in front
// of each entry's data. The engine writes no extra field and reads the CRC and sizes of an entry
// from its central directory record, so local headers that defer them to a data descriptor
// (general-purpose bit 3) read correctly.

#include "core/tVector.h"
#include "platform/types.h"

class Stream;

namespace Zip
{
   class ExtraField;

   class FileHeader
   {
   public:
      enum : U32
      {
         FileHeaderSignature = 0x04034b50,
         FileHeaderSize = 30,
      };

      enum Flags : U16
      {
         Encrypted = 1 << 0,
         /// CRC and sizes follow the data in a descriptor (local header only).
         DataDescriptor = 1 << 3,
      };

      U32 mHeaderSig;
      U16 mExtractVer;
      U16 mFlags;
      U16 mCompressMethod;
      U16 mModTime;
      U16 mModDate;
      U32 mCRC32;
      U32 mCompressedSize;
      U32 mUncompressedSize;
      /// Owned, zero-terminated; may be null.
      char* mFilename;
      Vector<ExtraField*> mExtraFields;

      FileHeader();
      /// Copies every field; the copy gets a name of its own.
      FileHeader(const FileHeader& other);
      FileHeader& operator=(const FileHeader&) = delete;
      virtual ~FileHeader();

      /// Reads a local header at the stream's position and leaves the stream at the entry's data.
      /// False for a wrong signature or a record cut short.
      virtual bool read(Stream* stream);
      /// Writes the local header with the record's name and an empty extra field.
      virtual bool write(Stream* stream);

      /// Walks the extra field's sub-records, keeping those a registered kind reads, and always
      /// leaves the stream at the end of the extra field.
      bool readExtraFields(Stream* stream, U16 extraFieldSize);

      void setFilename(const char* name);

   protected:
      void freeExtraFields();
      /// The fields that the local header and the directory record share, from the version
      /// needed to extract to the uncompressed size, in file order.
      bool readCommonFields(Stream* stream);
      bool writeCommonFields(Stream* stream) const;

   private:
      /// Hands each common field, in file order, to `transfer` (a read or a write of one field);
      /// false when any transfer failed. Every field is visited even after a failure.
      template <typename Header, typename Transfer> static bool transferCommonFields(Header& header, Transfer transfer)
      {
         bool ok = transfer(header.mExtractVer);
         ok &= transfer(header.mFlags);
         ok &= transfer(header.mCompressMethod);
         ok &= transfer(header.mModTime);
         ok &= transfer(header.mModDate);
         ok &= transfer(header.mCRC32);
         ok &= transfer(header.mCompressedSize);
         ok &= transfer(header.mUncompressedSize);
         return ok;
      }
   };

   /// A new zero-terminated copy of text (delete[]), or null for null.
   char* copyText(const char* text);
   /// Replaces the owned text of `field` with a copy of text (which may be null).
   void assignText(char*& field, const char* text);
}
