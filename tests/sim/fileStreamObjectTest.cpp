// FileStreamObject: modes, status, copying, and the length-prefixed strings a file ends up holding,
// decoded by Python's struct so the engine's reader is not what judges its writer.

#include "sim/fileStreamObject.h"
#include "support/gameTreeSupport.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class FileStreamObjectTest : public GameTreeTest
{
protected:
   void SetUp() override
   {
      GameTreeTest::SetUp();
      stream = static_cast<FileStreamObject*>(scriptObject("new FileStreamObject()"));
      ASSERT_NE(stream, nullptr);
   }
   void TearDown() override
   {
      stream->deleteObject();
      GameTreeTest::TearDown();
   }

   std::string call(const char* method) { return Con::executeArgs(stream, 1, method); }
   std::string call(const char* method, const char* a) { return Con::executeArgs(stream, 2, method, a); }
   std::string call(const char* method, const char* a, const char* b)
   {
      return Con::executeArgs(stream, 3, method, a, b);
   }

   FileStreamObject* stream = nullptr;
};
} // namespace

TEST_F(FileStreamObjectTest, OnlyTheFileKindCanBeCreatedFromScript)
{
   ConsoleCapture capture;
   EXPECT_EQ(scriptObject("new StreamObject()"), nullptr);
   EXPECT_TRUE(capture.contains("StreamObject::onAdd - StreamObject can not be instantiated from script."));
   // A closed one answers as having no stream.
   EXPECT_EQ(call("getStatus"), "");
   EXPECT_EQ(call("isEOS"), "1");
   EXPECT_EQ(call("getStreamSize"), "0");
   EXPECT_EQ(call("readString"), "");
}

TEST_F(FileStreamObjectTest, ModesMatchWithoutCase)
{
   dir.writeFile("modes.txt", "abc");
   struct Case
   {
      const char* mode;
      bool opens;
      const char* sizeAfterWriting; ///< after writing the two bytes of a one-letter string
   };
   const Case cases[] = {
      {"Read", true, "3"},           // writing is refused
      {"READ", true, "3"},
      {"readwrite", true, "3"},      // overwrites the first two bytes
      {"WriteAppend", true, "5"},    // adds after the old text
      {"write", true, "2"},          // truncates
      {"append", false, "2"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.mode);
      ConsoleCapture capture;
      EXPECT_EQ(call("open", "modes.txt", c.mode), c.opens ? "1" : "0");
      EXPECT_EQ(capture.contains("FileStreamObject::open - Mode must be one of Read, Write, ReadWrite or WriteAppend."),
                !c.opens);
      call("writeString", "Y");
      call("close");
      EXPECT_EQ(std::to_string(TempDirectory::readFile(dir / "modes.txt").size()), c.sizeAfterWriting);
   }
   EXPECT_EQ(TempDirectory::readFile(dir / "modes.txt"), "\x01Y");
}

TEST_F(FileStreamObjectTest, StatusFollowsTheStream)
{
   dir.writeFile("status.txt", "line\r\n");
   ASSERT_EQ(call("open", "status.txt", "Read"), "1");
   EXPECT_EQ(call("getStatus"), "Ok");
   EXPECT_EQ(call("readLine"), "line");
   EXPECT_EQ(call("readLine"), "");
   EXPECT_EQ(call("getStatus"), "EOS");
   EXPECT_EQ(call("isEOF"), "1");
   EXPECT_EQ(call("setPosition", "0"), "1");
   EXPECT_EQ(call("getStatus"), "Ok");
   call("close");
   EXPECT_EQ(call("getStatus"), "");
   // A missing file does not open.
   EXPECT_EQ(call("open", "missing.txt", "Read"), "0");
   EXPECT_EQ(call("getStatus"), "");
}

TEST_F(FileStreamObjectTest, CopyFromTakesTheRestOfAnOpenStream)
{
   dir.writeFile("source.bin", "0123456789");
   FileStreamObject* source = static_cast<FileStreamObject*>(scriptObject("new FileStreamObject()"));
   ASSERT_NE(source, nullptr);
   const std::string sourceId = std::to_string(source->getId());

   ASSERT_EQ(call("open", "copy.bin", "Write"), "1");
   EXPECT_EQ(call("copyFrom", sourceId.c_str()), "0"); // the source is closed
   EXPECT_EQ(call("copyFrom", "NoSuchStream"), "0");
   ASSERT_EQ(Con::executeArgs(source, 3, "open", "source.bin", "Read"), std::string("1"));
   Con::executeArgs(source, 2, "setPosition", "4");
   EXPECT_EQ(call("copyFrom", sourceId.c_str()), "1");
   call("close");
   source->deleteObject();
   EXPECT_EQ(TempDirectory::readFile(dir / "copy.bin"), "456789");
}

TEST_F(FileStreamObjectTest, LengthPrefixesAlwaysMatchTheBytesWritten)
{
   const std::string long300(300, 'L');
   ASSERT_EQ(call("open", "strings.bin", "Write"), "1");
   Con::executeArgs(stream, 3, "writeString", long300.c_str(), "1000");
   Con::executeArgs(stream, 3, "writeString", "abcdef", "3");
   Con::executeArgs(stream, 3, "writeString", "abcdef", "-4");
   Con::executeArgs(stream, 3, "writeLongString", "-1", "negative");
   Con::executeArgs(stream, 3, "writeLongString", "4", "cut here");
   call("close");

   // Each record as Python reads it: "s<length>" for one-byte prefixes, "l<length>" for U32 ones.
   const std::string decoded = runPython(dir.path().string(), R"(
import struct
data = open('strings.bin', 'rb').read()
out, pos = [], 0
for kind in 'sssll':
    if kind == 's':
        n = data[pos]; pos += 1
    else:
        n, = struct.unpack_from('<I', data, pos); pos += 4
    out.append('%s%d:%s' % (kind, n, data[pos:pos + n][:8].decode()))
    pos += n
out.append('end' if pos == len(data) else 'extra %d' % (len(data) - pos))
print(' '.join(out))
)");
   EXPECT_EQ(decoded, "s255:LLLLLLLL s3:abc s0: l0: l4:cut  end\n");

   // Reading back: the stored length is checked against the caller's bound and what is left.
   ASSERT_EQ(call("open", "strings.bin", "Read"), "1");
   EXPECT_EQ(call("readString"), std::string(255, 'L'));
   EXPECT_EQ(call("readSTString"), "abc");
   EXPECT_EQ(call("readString"), "");
   EXPECT_EQ(call("readLongString", "-5"), "");    // nothing read
   EXPECT_EQ(call("readLongString", "2147483647"), "");
   EXPECT_EQ(call("readLongString", "3"), "");     // "cut " is longer than allowed
   EXPECT_EQ(call("getStatus"), "IOError");
   call("close");
}
