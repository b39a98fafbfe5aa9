/*
 * Checks the single zip records byte by byte on memory streams, with no archive files and no
 * outside tools. The helpers build records field by field as raw bytes; the tests let
 * EndOfCentralDir, CentralDir and FileHeader read them, and in places write them back for
 * comparison. What matters throughout is where the stream stands afterwards, because the next
 * record or the entry's data is read from there. Expected positions follow from the fixed sizes:
 * 22 bytes for an end record, 46 for a central record and 30 for a local header.
 */
#include "core/memStream.h"
#include "core/zip/centralDir.h"
#include "core/zip/zipArchive.h"
#include "platform/platformTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
   using namespace Zip;

   // Zip fields are stored low byte first: 0x031E becomes 1E 03.
   void put16(std::string& bytes, U16 value)
   {
      bytes += char(value & 0xFF);
      bytes += char(value >> 8);
   }
   // Low half first, so 0x02014b50 becomes 50 4B 01 02, which is "PK" followed by 1 and 2.
   void put32(std::string& bytes, U32 value)
   {
      put16(bytes, U16(value & 0xFFFF));
      put16(bytes, U16(value >> 16));
   }

   // Builds 22 fixed bytes and the comment. The two zeros are disk numbers, and the entry count
   // appears twice, for this disk and for the whole archive.
   std::string endRecord(U16 entries, U32 size, U32 offset, const std::string& comment)
   {
      std::string bytes;
      put32(bytes, 0x06054b50);
      put16(bytes, 0);
      put16(bytes, 0);
      put16(bytes, entries);
      put16(bytes, entries);
      put32(bytes, size);
      put32(bytes, offset);
      put16(bytes, U16(comment.size()));
      return bytes + comment;
   }

   // expectedOffset is where the record starts; it is looked at only when found is true.
   struct EndCase
   {
      const char* label;
      std::string bytes;
      bool found;
      U32 expectedOffset;
   };

   TEST(ZipRecords, EndRecordIsFoundOnlyWhereItsCommentEndsTheFile)
   {
      // With 100 bytes in front, the true record starts at offset 100 in each case that has one.
      const std::string body(100, 'x');
      // A full 22-byte record with a directory offset of 2, where the true one has 3; the check of
      // mCDOffset tells them apart.
      const std::string fakeInComment = endRecord(7, 1, 2, "");
      // The length field is the last two bytes, so its low byte is at size - 2, here index 120 of
      // 122.
      std::string missingComment = body + endRecord(1, 2, 3, "");
      missingComment[missingComment.size() - 2] = 9; // claims 9 comment bytes that are not there
      // In the third case the comment is 22 + 4 = 26 bytes. The fake record claims no comment but
      // "tail" follows it, so it does not end the file; the true one does, as 100 + 22 + 26 = 148.
      // 21 bytes is one short of a record, and 70000 is more than the 65557 (22 + 65535) within
      // which a record can start.
      const std::vector<EndCase> cases = {
         {"no comment", body + endRecord(1, 2, 3, ""), true, 100},
         {"with a comment", body + endRecord(1, 2, 3, "made by a test"), true, 100},
         // A comment that itself holds the signature (and a plausible record) must not win.
         {"signature inside the comment", body + endRecord(1, 2, 3, fakeInComment + "tail"), true, 100},
         {"comment length past the end", missingComment, false, 0},
         {"shorter than a record", std::string(21, 'P'), false, 0},
         {"no signature", std::string(70000, 'z'), false, 0},
      };
      for (const EndCase& c : cases)
      {
         std::string bytes = c.bytes;
         MemStream stream(U32(bytes.size()), bytes.data(), true, false);
         // A start other than 0 lets the failure check tell a position that was kept from one that
         // was reset.
         stream.setPosition(5);
         EndOfCentralDir end;
         EXPECT_EQ(end.findInStream(&stream), c.found) << c.label;
         if (c.found)
         {
            // A successful search stops at the start of the record, so read can follow at once.
            EXPECT_EQ(stream.getPosition(), c.expectedOffset) << c.label;
            ASSERT_TRUE(end.read(&stream)) << c.label;
            EXPECT_EQ(end.mCDOffset, 3u) << c.label;
         }
         else
            EXPECT_EQ(stream.getPosition(), 5u) << c.label << ": the position stays on failure";
      }
   }

   // Builds 46 fixed bytes, then name, extra field and comment, with the three lengths taken from
   // the strings. It serves both as input and as the expected output.
   std::string centralRecord(U16 method, U32 compressed, U32 uncompressed, const std::string& name,
                             const std::string& extra, const std::string& comment)
   {
      std::string bytes;
      put32(bytes, 0x02014b50);
      put16(bytes, 0x031E); // made by
      put16(bytes, 20);
      put16(bytes, 0x0800); // flags
      put16(bytes, method);
      put16(bytes, 0x74BD);
      put16(bytes, 0x3A65);
      put32(bytes, 0xDEADBEEF);
      put32(bytes, compressed);
      put32(bytes, uncompressed);
      put16(bytes, U16(name.size()));
      put16(bytes, U16(extra.size()));
      put16(bytes, U16(comment.size()));
      put16(bytes, 0);
      put16(bytes, 1);          // internal attributes
      put32(bytes, 0x81A40000); // external attributes
      put32(bytes, 1234);
      return bytes + name + extra + comment;
   }

   TEST(ZipRecords, CentralRecordReadsAndWritesBackWithoutItsExtraField)
   {
      // "NEXT" stands for whatever follows the record; the stream must stop just before these 4
      // bytes.
      std::string bytes = centralRecord(8, 0, 0, "dir/empty.txt", std::string(9, 'E'), "note") + "NEXT";
      MemStream in(U32(bytes.size()), bytes.data(), true, false);
      CentralDir record;
      ASSERT_TRUE(record.read(&in));
      EXPECT_EQ(record.mCompressMethod, 0) << "an empty deflated entry needs no decompressor";
      EXPECT_STREQ(record.mFilename, "dir/empty.txt");
      EXPECT_STREQ(record.mFileComment, "note");
      EXPECT_EQ(in.getPosition(), bytes.size() - 4) << "the stream stops after the comment";

      // More room than needed: the record written back takes 46 + 13 + 4 = 63 bytes, and the
      // string is then cut to the final position.
      std::string written(200, '\0');
      MemStream out(U32(written.size()), written.data(), false, true);
      ASSERT_TRUE(record.write(&out));
      written.resize(out.getPosition());
      // Apart from the method, now 0, and the dropped extra field, each value must survive,
      // including flags, time stamp, CRC, attributes and offset.
      EXPECT_EQ(written, centralRecord(0, 0, 0, "dir/empty.txt", "", "note"));

      // A record cut short is refused instead of carrying whatever the failed reads left.
      std::string cut = centralRecord(8, 5, 5, "name.txt", "", "").substr(0, 50);
      // The full record is 46 + 8 = 54 bytes. Cut at 50, the fixed part is whole and the name
      // breaks off after 4 of its 8 bytes.
      MemStream shortStream(U32(cut.size()), cut.data(), true, false);
      CentralDir damaged;
      EXPECT_FALSE(damaged.read(&shortStream));
   }

   // An entry's data starts right after the extra field, so the stream must get there even when
   // the field's content is refused.
   TEST(ZipRecords, LocalHeaderLeavesTheStreamAtTheDataWhateverItsExtraFieldHolds)
   {
      struct ExtraCase
      {
         const char* label;
         std::string extra;
         bool readOk;
      };
      // Each sub-record is a 2-byte id, a 2-byte size and its data: 9 + 7 = 16 bytes here.
      std::string twoRecords;
      put16(twoRecords, 0x5455);
      put16(twoRecords, 5);
      twoRecords += "12345";
      put16(twoRecords, 0x7875);
      put16(twoRecords, 3);
      twoRecords += "abc";
      std::string overlong;
      put16(overlong, 0x0001);
      put16(overlong, 200); // claims more than the extra field holds
      overlong += "xx";
      // One spare byte is too short for a 4-byte sub-record head and is tolerated. A head that
      // claims 200 bytes in a field of 6 makes the read fail.
      const ExtraCase cases[] = {
         {"no extra field", "", true},
         {"two sub-records", twoRecords, true},
         {"a trailing partial sub-record", twoRecords + "Q", true},
         {"a sub-record longer than the field", overlong, false},
      };
      for (const ExtraCase& c : cases)
      {
         std::string bytes;
         put32(bytes, 0x04034b50);
         put16(bytes, 20);
         put16(bytes, 0);
         put16(bytes, 8);
         put16(bytes, 0);
         put16(bytes, 0);
         put32(bytes, 0);
         put32(bytes, 3);
         put32(bytes, 3);
         put16(bytes, 5);
         put16(bytes, U16(c.extra.size()));
         bytes += "a.txt" + c.extra + "DATA";
         MemStream in(U32(bytes.size()), bytes.data(), true, false);
         FileHeader header;
         EXPECT_EQ(header.read(&in), c.readOk) << c.label;
         // Checked for the refused case too: "DATA" is the last 4 bytes, and the stream must stand
         // in front of it.
         EXPECT_EQ(in.getPosition(), bytes.size() - 4) << c.label;
         EXPECT_STREQ(header.mFilename, "a.txt") << c.label;
      }
   }

   // Name and comment lengths are 16-bit fields: a longer text (a script can hand any path) is
   // stored cut to 65,535 bytes, so the record after it is still found where its field says.
   TEST(ZipRecords, OverlongNamesAreCutToWhatTheLengthFieldHolds)
   {
      // Merely narrowing 70000 to 16 bits would give 4464, a length that does not match the text
      // written. The text itself has to be cut to 65535.
      const std::string longName(70000, 'n');
      CentralDir central;
      central.setFilename(longName.c_str());
      central.setFileComment(std::string(66000, 'c').c_str());
      FileHeader local;
      local.setFilename(longName.c_str());

      // Large enough even for uncut texts (about 206000 bytes), so the end of the buffer cannot be
      // what shortens them.
      std::string written(300000, '\0');
      MemStream out(U32(written.size()), written.data(), false, true);
      ASSERT_TRUE(central.write(&out));
      ASSERT_TRUE(local.write(&out));
      CentralDir next;
      next.setFilename("next.txt");
      ASSERT_TRUE(next.write(&out));
      written.resize(out.getPosition());

      MemStream in(U32(written.size()), written.data(), true, false);
      CentralDir readCentral, readNext;
      FileHeader readLocal;
      ASSERT_TRUE(readCentral.read(&in));
      EXPECT_EQ(std::string(readCentral.mFilename), longName.substr(0, 65535));
      EXPECT_EQ(std::strlen(readCentral.mFileComment), 65535u);
      ASSERT_TRUE(readLocal.read(&in));
      EXPECT_EQ(std::string(readLocal.mFilename), longName.substr(0, 65535));
      // This record is found only if both records before it take up exactly what their length
      // fields say.
      ASSERT_TRUE(readNext.read(&in));
      EXPECT_STREQ(readNext.mFilename, "next.txt");
      EXPECT_EQ(in.getPosition(), written.size());
   }

   // Writes a header that was never given a name, then checks the packing of a date and time.
   TEST(ZipRecords, NamelessHeaderAndDosStamp)
   {
      FileHeader header;
      std::string written(64, '\0');
      MemStream out(U32(written.size()), written.data(), false, true);
      ASSERT_TRUE(header.write(&out));
      // Just the fixed part is written; bytes 26 and 27 are the name length and must be 0.
      EXPECT_EQ(out.getPosition(), 30u);
      EXPECT_EQ(written[26], 0);
      EXPECT_EQ(written[27], 0);

      // Months count from 0 and years from 1900, so this is 5 March 2009, 14:37:59.
      LocalTime time{};
      time.hour = 14;
      time.min = 37;
      time.sec = 59;
      time.monthday = 5;
      time.month = 2;
      time.year = 109;
      const U32 stamp = ZipArchive::toDOSDateTime(time);
      // 14 << 11 | 37 << 5 | 29. Seconds are stored halved, so 59 becomes 29 and the odd second is
      // lost.
      EXPECT_EQ(stamp & 0xFFFF, 0x74BDu);
      // 29 << 9 | 3 << 5 | 5, as DOS years count from 1980 and its months from 1.
      EXPECT_EQ(stamp >> 16, 0x3A65u);
   }
}
