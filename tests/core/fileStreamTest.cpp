/*
 * Exercises the buffered file stream on real files in a temporary directory. Small fixed cases
 * come first: short reads, line reading, open modes and failed opens. Then a seeded random run
 * sends the same reads, writes and seeks to the stream and to an in-memory model and compares
 * result, status and position after each step, and the file's bytes after closing. The last test
 * reads through a window stream laid over a file. Sizes are built from the stream's own block
 * size, so the cases keep meeting block edges if that size changes.
 */
#include "core/fileStream.h"
#include "core/resizeStream.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace
{
   TEST(FileStream, ReadsMeetingTheEndDeliverWhatRemainedThenFail)
   {
      TempDirectory dir;
      dir.writeFile("three", "xyz");
      FileStream stream;
      ASSERT_TRUE(stream.open((dir / "three").c_str(), FileStream::Read));
      EXPECT_EQ(stream.getStreamSize(), 3u);

      char out[4] = {};
      // Status stays Ok because one byte is still unread.
      EXPECT_TRUE(stream.readBytes(2, out));
      EXPECT_EQ(std::string(out, 2), "xy");
      EXPECT_EQ(stream.getStatus(), Stream::Ok);
      EXPECT_TRUE(stream.readBytes(2, out)); // one byte came
      EXPECT_EQ(out[0], 'z');
      EXPECT_EQ(stream.getStatus(), Stream::EOS);
      // Once the status is EOS a further read is refused outright, unlike the short read that
      // first met the end.
      EXPECT_FALSE(stream.readBytes(1, out));

      // The typed form tells the short read apart and zeroes what it was given.
      ASSERT_TRUE(stream.setPosition(1));
      // From position 1 two of the four bytes needed are left. Starting from all ones proves that
      // the failed read itself stored the zero.
      U32 value = 0xFFFFFFFF;
      EXPECT_FALSE(stream.read(&value));
      EXPECT_EQ(value, 0u);
      ASSERT_TRUE(stream.setPosition(1));
      U16 pair = 0;
      EXPECT_TRUE(stream.read(&pair));
      // The first byte in the file becomes the low one: 'y' is 0x79 and 'z' is 0x7A, giving
      // 0x7A79.
      EXPECT_EQ(pair, U16('y' | ('z' << 8)));

      EXPECT_FALSE(stream.writeBytes(1, "a"));
      EXPECT_EQ(stream.getStatus(), Stream::IllegalCall);
   }

   TEST(FileStream, ReadLineAtTheEndOfAFile)
   {
      TempDirectory dir;
      dir.writeFile("lines.txt", "first\r\nlast");
      FileStream stream;
      ASSERT_TRUE(stream.open((dir / "lines.txt").c_str(), FileStream::Read));
      char line[64];
      stream.readLine(line, sizeof(line));
      // Both characters of the "\r\n" ending are consumed and neither is delivered.
      EXPECT_STREQ(line, "first");
      stream.readLine(line, sizeof(line));
      // The final line has no line ending, so the end of the file closes it.
      EXPECT_STREQ(line, "last");
      stream.readLine(line, sizeof(line));
      EXPECT_STREQ(line, "");
      EXPECT_EQ(stream.getStatus(), Stream::EOS);

      // A line longer than the buffer continues on the next call, across a block boundary too.
      std::string text(FileStream::BufferSize - 2, 'a');
      // Seen from BufferSize - 4 the rest reads "aabcdef\n", with 'c' as the last byte of the
      // first block and 'd' as the first of the next.
      text += "bcdef\n";
      dir.writeFile("long.txt", text);
      ASSERT_TRUE(stream.open((dir / "long.txt").c_str(), FileStream::Read));
      ASSERT_TRUE(stream.setPosition(FileStream::BufferSize - 4));
      // Room for three characters and the terminator, so the line arrives as "aab", "cde" and "f".
      // The second piece is the one that crosses the block edge.
      char small[4];
      stream.readLine(small, sizeof(small));
      EXPECT_STREQ(small, "aab");
      stream.readLine(small, sizeof(small));
      EXPECT_STREQ(small, "cde");
      stream.readLine(small, sizeof(small));
      EXPECT_STREQ(small, "f");
   }

   TEST(FileStream, OpenFailuresAndModes)
   {
      TempDirectory dir;
      FileStream stream;
      EXPECT_FALSE(stream.open((dir / "missing").c_str(), FileStream::Read));
      // A failed open leaves the stream without capabilities, and the same object can be opened
      // again afterwards.
      EXPECT_EQ(stream.getStatus(), Stream::IOError);
      EXPECT_FALSE(stream.hasCapability(Stream::StreamRead));

      dir.writeFile("keep", "0123456789");
      ASSERT_TRUE(stream.open((dir / "keep").c_str(), FileStream::WriteAppend));
      EXPECT_EQ(stream.getPosition(), 0u); // opening does not move to the end
      // Without this seek the three bytes would overwrite "012" at the start of the kept content.
      ASSERT_TRUE(stream.setPosition(stream.getStreamSize()));
      stream.writeBytes(3, "abc");
      stream.close();
      EXPECT_EQ(TempDirectory::readFile(dir / "keep"), "0123456789abc");

      // Write mode discards the old content: thirteen bytes become the two written here.
      ASSERT_TRUE(stream.open((dir / "keep").c_str(), FileStream::Write));
      stream.writeBytes(2, "xy");
      stream.close();
      EXPECT_EQ(TempDirectory::readFile(dir / "keep"), "xy");
      EXPECT_EQ(stream.getStatus(), Stream::Closed);
   }

   /// Index of the first byte where the two differ within b's length (b's length when none does).
   size_t firstDifference(const std::string& a, const std::string& b)
   {
      // Also stops when a runs out, so an a shorter than b gives an index below b.size() and
      // counts as a difference. Extra bytes in a go unnoticed, which is why callers compare sizes
      // separately.
      size_t i = 0;
      while (i < b.size() && i < a.size() && a[i] == b[i])
         ++i;
      return i;
   }

   // The stream's observable behaviour, kept in memory: the content, the position, the status.
   struct StreamModel
   {
      std::string content;
      U32 position = 0;
      Stream::Status status = Stream::Ok;
      bool canRead = false, canWrite = false;

      bool read(U32 size, std::string& out)
      {
         out.clear();
         // The mode is checked before the status, so a call the mode forbids replaces whatever
         // status stood before.
         if (!canRead)
         {
            status = Stream::IllegalCall;
            return false;
         }
         // EOS refuses reads too, even one of zero bytes, until a seek sets the status again.
         if (status != Stream::Ok)
            return false;
         if (size == 0)
            return true;
         // The comparison keeps the unsigned subtraction from wrapping. Position can equal the
         // size while the status is Ok, as after a write up to the end; the next read then
         // succeeds with zero bytes and sets EOS.
         const U32 available = position < content.size() ? U32(content.size()) - position : 0;
         const U32 count = std::min(size, available);
         out = content.substr(position, count);
         position += count;
         // Reading exactly up to the end keeps Ok; asking for more than was left is what sets EOS.
         status = count < size ? Stream::EOS : Stream::Ok;
         return true;
      }
      bool write(const std::string& bytes)
      {
         if (!canWrite)
         {
            status = Stream::IllegalCall;
            return false;
         }
         // EOS does not stop a write, since writing at or past the end is how a file grows. An
         // earlier IllegalCall does, until a seek clears it.
         if (status != Stream::Ok && status != Stream::EOS)
            return false;
         if (bytes.empty())
            return true;
         // Fills a hole with zeros: with 10 bytes of content, position 14 and 3 bytes to write,
         // the size becomes 17 and bytes 10 to 13 are zero.
         if (content.size() < position + bytes.size())
            content.resize(position + bytes.size(), '\0');
         content.replace(position, bytes.size(), bytes);
         position += U32(bytes.size());
         // The status is left alone: after a seek to the end and a write it is still EOS, so a
         // read needs another seek first.
         return true;
      }
      void seek(U32 to)
      {
         position = to;
         // Landing exactly on the size already counts as EOS, and a seek clears an IllegalCall.
         status = to < content.size() ? Stream::Ok : Stream::EOS;
      }
   };

   TEST(FileStream, RandomOperationsMatchAnInMemoryModel)
   {
      TempDirectory dir;
      // The fixed seed repeats the same operations on each run, so the round and step in a failure
      // message can be reproduced.
      std::mt19937 random(12345);
      const FileStream::AccessMode modes[] = {FileStream::Read, FileStream::Write, FileStream::ReadWrite,
                                              FileStream::WriteAppend};
      const U32 block = FileStream::BufferSize;
      // Sizes and positions cluster around block boundaries, where the buffer logic turns.
      auto nearBoundary = [&](U32 limit) {
         // Picks a point up to 4 bytes either side of block edge 0, 1, 2 or 3. Edge 0 with offset
         // -4 would be negative and is raised to 0 before the cast back to unsigned.
         const U32 boundary = block * (random() % 4);
         const S32 offset = S32(random() % 9) - 4;
         const U32 value = U32(std::max<S32>(0, S32(boundary) + offset));
         return std::min(value, limit);
      };
      auto pickSize = [&]() -> U32 {
         switch (random() % 4)
         {
         case 0: return random() % 8;
         case 1: return random() % 300;
         case 2: return nearBoundary(3 * block);
         default: return random() % (2 * block + 100);
         }
      };

      int operations = 0;
      for (int round = 0; round < 48; ++round)
      {
         const FileStream::AccessMode mode = modes[round % 4];
         const std::string path = dir / ("f" + std::to_string(round));
         std::string initial(random() % (3 * block), '\0');
         for (char& c : initial)
            c = char(random());
         dir.writeFile("f" + std::to_string(round), initial);

         StreamModel model;
         // Mirrors what opening does to the file: Write starts empty, the other modes keep the
         // initial bytes.
         model.content = mode == FileStream::Write ? std::string() : initial;
         model.canRead = mode == FileStream::Read || mode == FileStream::ReadWrite;
         model.canWrite = mode != FileStream::Read;

         FileStream stream;
         ASSERT_TRUE(stream.open(path.c_str(), mode));
         for (int step = 0; step < 120; ++step, ++operations)
         {
            const int kind = int(random() % 10);
            std::string context = "round " + std::to_string(round) + " step " + std::to_string(step);
            if (kind < 4)
            {
               const U32 size = pickSize();
               std::string expected;
               const bool expectedResult = model.read(size, expected);
               std::string got(size, '\0');
               const U32 before = stream.getPosition();
               const bool result = stream.readBytes(size, got.data());
               ASSERT_EQ(result, expectedResult) << context << " read " << size;
               if (result)
               {
                  // readBytes reports success but no count, so the distance the position moved
                  // tells how many bytes came.
                  const U32 delivered = stream.getPosition() - before;
                  ASSERT_EQ(delivered, expected.size()) << context << " read " << size;
                  ASSERT_EQ(firstDifference(got, expected), expected.size()) << context << " read " << size;
               }
            }
            else if (kind < 7)
            {
               std::string bytes(pickSize(), '\0');
               for (char& c : bytes)
                  c = char(random());
               ASSERT_EQ(stream.writeBytes(U32(bytes.size()), bytes.data()), model.write(bytes))
                  << context << " write " << bytes.size();
            }
            else if (kind < 9)
            {
               // Inside the data, at its end, or past it (a later write leaves a hole of zeros).
               const U32 size = U32(model.content.size());
               // May land as far as 19 bytes past the end. The seek must still succeed, with EOS
               // as the status.
               U32 to = random() % 3 == 0 ? nearBoundary(size + 10) : U32(random() % (size + 20));
               if (random() % 8 == 0)
                  to = size;
               model.seek(to);
               ASSERT_TRUE(stream.setPosition(to)) << context << " seek " << to;
            }
            else
            {
               ASSERT_EQ(stream.getStreamSize(), model.content.size()) << context;
            }
            ASSERT_EQ(stream.getStatus(), model.status) << context << " kind " << kind;
            ASSERT_EQ(stream.getPosition(), model.position) << context << " kind " << kind;
         }
         // Closing comes first so that bytes still held in the stream's buffer are in the file
         // when it is read back.
         stream.close();
         const std::string written = TempDirectory::readFile(path);
         ASSERT_EQ(written.size(), model.content.size()) << "round " << round;
         ASSERT_EQ(firstDifference(written, model.content), written.size()) << "round " << round;
      }
      EXPECT_EQ(operations, 48 * 120);
   }

   TEST(FileStream, WindowOverAFile)
   {
      TempDirectory dir;
      std::string data(3 * FileStream::BufferSize, '\0');
      // The pattern repeats every 251 bytes, so a window starting a few bytes off would deliver
      // different data.
      for (size_t i = 0; i < data.size(); ++i)
         data[i] = char(i % 251);
      dir.writeFile("archive", data);
      FileStream file;
      ASSERT_TRUE(file.open((dir / "archive").c_str(), FileStream::Read));
      // Parks the file at a position the window does not use; finding it there at the end proves
      // that window reads put it back.
      file.setPosition(5);
      ResizeFilterStream window;
      window.attachStream(&file);
      // The window begins 10 bytes before a block edge and runs 90 bytes beyond it.
      ASSERT_TRUE(window.setStreamOffset(FileStream::BufferSize - 10, 100));
      std::string out(100, '\0');
      EXPECT_TRUE(window.readFully(100, out.data()));
      EXPECT_EQ(out, data.substr(FileStream::BufferSize - 10, 100));
      EXPECT_EQ(file.getPosition(), 5u);
   }
}
