/*
 * Tests the deflate streams of the zip code, first alone over memory buffers and then below a
 * window stream on a real archive. Reading goes through ZipSubRStream, which is told the unpacked
 * size and then attached to the packed bytes; writing goes through ZipSubWStream, whose output is
 * complete only once it is detached. The input comes from zlib directly, from the engine's own
 * writer or from the zip tool. Besides the content, the tests check seeking, the status after the
 * end or after damage, and how many bytes are read from below.
 */
#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/resizeStream.h"
#include "core/zip/centralDir.h"
#include "core/zip/zipArchive.h"
#include "core/zip/zipSubStream.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"
#include "zipTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace
{
   /// A memory stream that counts the bytes read through it.
   class CountingStream : public MemStream
   {
   public:
      // Reads straight from the caller's string, which therefore has to outlive the stream.
      CountingStream(std::string& bytes) : MemStream(U32(bytes.size()), bytes.data(), true, false) {}
      // Adds the size asked for before the read is tried, so a short or failed read counts in full
      // and the total is an upper bound.
      bool readBytes(U32 size, void* destination) override
      {
         bytesRead += size;
         return MemStream::readBytes(size, destination);
      }
      U64 bytesRead = 0;
   };

   // Packs with zlib itself, so the reader is tested against data the engine did not write. The
   // negative window size gives raw deflate data without the zlib header and checksum, which is
   // the form zip entries use.
   std::string rawDeflate(const std::string& data)
   {
      z_stream strm{};
      deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
      // deflateBound covers the worst case, so a single deflate call with Z_FINISH can take in the
      // whole input.
      std::string out(deflateBound(&strm, uLong(data.size())) + 16, '\0');
      strm.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      strm.avail_in = uInt(data.size());
      strm.next_out = reinterpret_cast<Bytef*>(out.data());
      strm.avail_out = uInt(out.size());
      deflate(&strm, Z_FINISH);
      out.resize(strm.total_out);
      deflateEnd(&strm);
      return out;
   }

   /// Reads the whole stream in pieces of `piece` bytes, counting what arrived.
   std::string readInPieces(Stream& stream, U32 piece)
   {
      std::string result;
      std::string buffer(piece, '\0');
      // Caps the number of rounds, so a stream that never reports its end gives a wrong result
      // instead of hanging the test.
      for (int guard = 0; guard < 1000000; ++guard)
      {
         const U32 before = stream.getPosition();
         if (!stream.read(piece, buffer.data()))
            break;
         const U32 got = stream.getPosition() - before;
         result.append(buffer.data(), got);
         // Ends on a short piece or on EOS, so data that is an exact multiple of the piece size
         // ends as well.
         if (got < piece || stream.getStatus() == Stream::EOS)
            break;
      }
      return result;
   }

   TEST(ZipStreams, InflateInOddPiecesThenEndOfStream)
   {
      const std::string plain = ZipTest::sampleText(100000, 3);
      // In an archive other records follow the packed data; the reader must not take these bytes
      // for content.
      std::string packed = rawDeflate(plain) + "TRAILING RECORD BYTES";
      MemStream inner(U32(packed.size()), packed.data(), true, false);
      ZipSubRStream stream;
      stream.setUncompressedSize(U32(plain.size()));
      ASSERT_TRUE(stream.attachStream(&inner));

      // 100000 bytes make 100 pieces of 999 and a last one of 100, so piece borders fall at odd
      // places.
      EXPECT_EQ(readInPieces(stream, 999), plain);
      char byte;
      stream.read(1, &byte);
      EXPECT_EQ(stream.getStatus(), Stream::EOS);

      // Rewinding works from anywhere, forward and backward moves land exactly.
      ASSERT_TRUE(stream.setPosition(0));
      EXPECT_EQ(stream.getPosition(), 0u);
      ASSERT_TRUE(stream.setPosition(54321));
      char piece[16];
      ASSERT_TRUE(stream.read(16, piece));
      EXPECT_EQ(std::string(piece, 16), plain.substr(54321, 16));
      // Deflate data can only be unpacked forward, so going back from 54337 to 7 means starting
      // over and skipping 7 bytes.
      ASSERT_TRUE(stream.setPosition(7));
      ASSERT_TRUE(stream.read(16, piece));
      EXPECT_EQ(std::string(piece, 16), plain.substr(7, 16));
      // One byte past the end is refused.
      EXPECT_FALSE(stream.setPosition(U32(plain.size()) + 1));
   }

   // Asks for the full size from data that cannot supply it; the read must return with IOError.
   TEST(ZipStreams, DamagedDeflateDataFailsInsteadOfLooping)
   {
      const std::string plain = ZipTest::sampleText(50000, 4);
      const std::string packed = rawDeflate(plain);
      struct DamageCase
      {
         const char* label;
         std::string bytes;
      };
      // The first 10 bytes stay intact, then every seventh byte is changed, so unpacking starts on
      // good data.
      std::string garbled = packed;
      for (size_t i = 10; i < garbled.size(); i += 7)
         garbled[i] = char(garbled[i] ^ 0x5A);
      const DamageCase cases[] = {
         {"truncated", packed.substr(0, packed.size() / 2)},
         {"garbled", garbled},
         {"empty", ""},
      };
      for (const DamageCase& c : cases)
      {
         std::string bytes = c.bytes;
         MemStream inner(U32(bytes.size()), bytes.data(), true, false);
         ZipSubRStream stream;
         stream.setUncompressedSize(U32(plain.size()));
         // Attaching succeeds even on empty input; the damage shows only at the read.
         ASSERT_TRUE(stream.attachStream(&inner)) << c.label;
         std::string buffer(plain.size(), '\0');
         EXPECT_FALSE(stream.read(U32(buffer.size()), buffer.data())) << c.label;
         EXPECT_EQ(stream.getStatus(), Stream::IOError) << c.label;
      }
   }

   TEST(ZipStreams, DeflateOfMoreThanTheOutputBufferInflatesBack)
   {
      // Random data does not shrink, so 3 MB passes the 2 MB output buffer more than once; the
      // second case ends just short of filling it.
      for (size_t size : {size_t(3) * 1024 * 1024, size_t(2) * 1024 * 1024 - 100})
      {
         const std::string plain = ZipTest::randomBytes(size, 5);
         // Noise grows a little when packed, so the sink gets 1% and 4096 bytes of spare room.
         std::string packed(size + size / 100 + 4096, '\0');
         MemStream sink(U32(packed.size()), packed.data(), false, true);
         {
            ZipSubWStream writer;
            ASSERT_TRUE(writer.attachStream(&sink));
            // The 3 MB case takes 44 writes of 70000 bytes and a last one of 65728.
            for (size_t offset = 0; offset < plain.size(); offset += 70000)
               ASSERT_TRUE(writer.write(U32(std::min<size_t>(70000, plain.size() - offset)), plain.data() + offset));
            // Must come before the sink's position is read, since detaching writes out what is
            // still held back. hasFailed is asked afterwards so that it covers this last step.
            writer.detachStream();
            EXPECT_FALSE(writer.hasFailed());
         }
         packed.resize(sink.getPosition());
         MemStream inner(U32(packed.size()), packed.data(), true, false);
         ZipSubRStream reader;
         reader.setUncompressedSize(U32(plain.size()));
         ASSERT_TRUE(reader.attachStream(&inner));
         EXPECT_TRUE(readInPieces(reader, 65536) == plain) << size;
      }
   }

   TEST(ZipStreams, WindowReadsOfLargeEntriesDoNotDecodeFromTheStartEachTime)
   {
      // A window stream puts its inner stream back after every read. Over a decrypting or
      // inflating entry that must not mean decoding the entry from its start on every read.
      startConsoleForTests();
      TempDirectory dir;
      const std::string plain = ZipTest::randomBytes(4 * 1024 * 1024, 6);
      const std::string text = ZipTest::sampleText(4 * 1024 * 1024, 7);
      dir.writeFile("big.bin", plain);
      dir.writeFile("big.txt", text);
      // One archive is stored and encrypted, the other deflated without encryption, so each kind
      // of decoding is measured by itself.
      ASSERT_EQ(ZipTest::shell(dir.path().string(), "zip -q -0 -P plumtart secret.zip big.bin && zip -q plain.zip big.txt"), 0);

      // content refers to the strings above, which outlive the table, so the 4 MB texts are not
      // copied.
      struct WindowCase
      {
         const char* archive;
         const char* entry;
         const std::string& content;
      };
      const WindowCase cases[] = {{"secret.zip", "big.bin", plain}, {"plain.zip", "big.txt", text}};
      for (const WindowCase& c : cases)
      {
         std::string bytes = TempDirectory::readFile(dir / c.archive);
         CountingStream counting(bytes);
         Zip::ZipArchive archive;
         ASSERT_TRUE(archive.openArchiveStream(&counting, Zip::ZipArchive::Read)) << c.archive;
         Stream* entry = archive.openFile(c.entry, Zip::ZipArchive::Read);
         ASSERT_NE(entry, nullptr) << c.archive;
         ResizeFilterStream window;
         window.attachStream(entry);
         ASSERT_TRUE(window.setStreamOffset(0, U32(c.content.size())));
         // Reset here so that reading the directory and opening the entry do not count.
         counting.bytesRead = 0;
         EXPECT_TRUE(readInPieces(window, 8192) == c.content) << c.archive;
         // 4 MB in pieces of 8192 bytes makes 512 reads. One pass stays below twice the archive
         // size, while decoding from the start each time would come to some 256 passes.
         EXPECT_LT(counting.bytesRead, U64(bytes.size()) * 2) << c.archive << ": bytes read from the archive";
         // The window lets go of the entry before the archive closes it.
         window.detachStream();
         archive.closeFile(entry);
      }
   }
}
