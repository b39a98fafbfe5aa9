/*
 * Reads and writes the record in front of an entry's data, and holds the text and field helpers
 * that the directory record shares. `read` takes the signature, the common fields, both lengths,
 * the name and the extra field in that order, which brings the stream to the data. The header owns
 * its name and its extra-field objects.
 */
#include "core/zip/fileHeader.h"

#include "core/zip/extraField.h"
#include "core/zip/zipStreamIO.h"

#include <cstring>

namespace Zip
{
   FileHeader::FileHeader()
      : mHeaderSig(FileHeaderSignature), mExtractVer(20), mFlags(0), mCompressMethod(0), mModTime(0), mModDate(0),
        mCRC32(0), mCompressedSize(0), mUncompressedSize(0), mFilename(nullptr)
   {
   }

   // `mFilename` must be null before `setFilename` runs, since that deletes the old text.
   FileHeader::FileHeader(const FileHeader& other)
      : mHeaderSig(other.mHeaderSig), mExtractVer(other.mExtractVer), mFlags(other.mFlags),
        mCompressMethod(other.mCompressMethod), mModTime(other.mModTime), mModDate(other.mModDate),
        mCRC32(other.mCRC32), mCompressedSize(other.mCompressedSize), mUncompressedSize(other.mUncompressedSize),
        mFilename(nullptr)
   {
      // Extra-field objects are owned one by one, so a copy does not share them.
      setFilename(other.mFilename);
   }

   FileHeader::~FileHeader()
   {
      delete[] mFilename;
      freeExtraFields();
   }

   void FileHeader::freeExtraFields()
   {
      for (ExtraField* field : mExtraFields)
         delete field;
      // Emptied so that a later read or the destructor does not delete the same objects again.
      mExtraFields.clear();
   }

   char* copyText(const char* text)
   {
      if (!text)
         return nullptr;
      const size_t length = std::strlen(text);
      char* copy = new char[length + 1];
      std::memcpy(copy, text, length + 1);
      return copy;
   }

   void assignText(char*& field, const char* text)
   {
      // Copied before the old text is freed, so `text` may be the field's own string.
      char* copy = copyText(text);
      delete[] field;
      field = copy;
   }

   void FileHeader::setFilename(const char* name) { assignText(mFilename, name); }

   bool FileHeader::readCommonFields(Stream* stream)
   {
      // Each field is passed by reference with its own type, so a U16 takes two bytes from the
      // stream and a U32 four.
      return transferCommonFields(*this, [stream](auto& field) { return stream->read(&field); });
   }

   bool FileHeader::writeCommonFields(Stream* stream) const
   {
      return transferCommonFields(*this, [stream](auto field) { return stream->write(field); });
   }

   bool FileHeader::read(Stream* stream)
   {
      if (!readSignature(stream, mHeaderSig, FileHeaderSignature))
         return false;

      bool ok = readCommonFields(stream);
      U16 nameLength = 0, extraLength = 0;
      ok &= readU16(stream, nameLength);
      ok &= readU16(stream, extraLength);
      if (!ok)
         return false;

      if (!readTextInto(stream, nameLength, mFilename))
         return false;
      return readExtraFields(stream, extraLength);
   }

   bool FileHeader::readExtraFields(Stream* stream, U16 extraFieldSize)
   {
      freeExtraFields();
      const U32 end = stream->getPosition() + extraFieldSize;
      bool result = true;
      // A sub-record needs 4 bytes for its id and size. In an extra field of 11 bytes, one with 5
      // data bytes takes 9; the last 2 are too few for another and are passed by the final seek.
      while (stream->getPosition() + 4 <= end)
      {
         U16 id = 0, size = 0;
         if (!readU16(stream, id) || !readU16(stream, size))
         {
            result = false;
            break;
         }
         const U32 dataStart = stream->getPosition();
         if (dataStart + size > end)
         {
            // A sub-record that claims more than the extra field holds is damaged.
            result = false;
            break;
         }
         if (ExtraField* field = ExtraField::create(id))
         {
            // A kind that cannot read its data only loses its object; the header as a whole still
            // reads.
            if (field->read(stream))
               mExtraFields.push_back(field);
            else
               delete field;
         }
         // The next sub-record is found from the declared size, not from how much the reader
         // consumed.
         if (!stream->setPosition(dataStart + size))
         {
            result = false;
            break;
         }
      }
      // Whatever the sub-records held, the entry's data starts right after the extra field.
      if (!stream->setPosition(end))
         result = false;
      return result;
   }

   bool FileHeader::write(Stream* stream)
   {
      mHeaderSig = FileHeaderSignature;
      const U32 nameLength = storedTextLength(mFilename);
      bool ok = writeU32(stream, mHeaderSig);
      ok &= writeCommonFields(stream);
      ok &= writeU16(stream, U16(nameLength));
      // The extra field's length: `mExtraFields` is not written back.
      ok &= writeU16(stream, 0);
      if (nameLength)
         ok &= stream->write(nameLength, mFilename);
      return ok;
   }
}
