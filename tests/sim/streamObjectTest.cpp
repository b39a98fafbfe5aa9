// StreamObject's script methods over a stream in memory.

#include "sim/streamObject.h"
#include "script/stringStack.h"
#include "core/memStream.h"
#include "support/simTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
class StreamObjectTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      startSimForTests();
      object = new StreamObject(&stream);
      ASSERT_TRUE(object->registerObject());
   }
   void TearDown() override { object->deleteObject(); }

   /// Puts a stored length and the bytes that follow it at the start of the stream.
   void store(U32 length, const std::string& bytes)
   {
      stream.setPosition(0);
      stream.write(length);
      stream.writeBytes(U32(bytes.size()), bytes.data());
      stream.setPosition(0);
   }

   std::string readLongString(const char* maxLength)
   {
      return Con::executeArgs(object, 2, "readLongString", maxLength);
   }

   char memory[64] = {};
   MemStream stream{sizeof(memory), memory};
   StreamObject* object = nullptr;
};
} // namespace

TEST_F(StreamObjectTest, ReadLongStringKeepsItsResults)
{
   struct Case
   {
      U32 storedLength;
      const char* bytes;
      const char* maxLength;
      const char* expected;
      const char* status;
   };
   const Case cases[] = {
      {5, "hello", "5", "hello", "Ok"},
      {5, "hello", "1000000", "hello", "Ok"},
      {5, "hello", "4", "", "IOError"},             // longer than the caller allows
      {100, "hello", "1000000", "", "IOError"},     // longer than the stream can hold
      {0, "", "1000000", "", "Ok"},
      {5, "hello", "-1", "", "Ok"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::to_string(c.storedLength) + " " + c.maxLength);
      std::fill(std::begin(memory), std::end(memory), 0);
      store(c.storedLength, c.bytes);
      EXPECT_EQ(readLongString(c.maxLength), c.expected);
      EXPECT_EQ(std::string(Con::executeArgs(object, 1, "getStatus")), c.status);
   }
}

TEST_F(StreamObjectTest, HugeMaxLengthAllocatesNoHugeBuffer)
{
   // A result too big for the return space would grow (and retire) the argument buffer; no other
   // test asks for anything near the largest maxLength, so the buffer cannot be that big already.
   store(5, "hello");
   Interpreter::running().strings.releaseRetiredBuffers();
   EXPECT_EQ(readLongString("2147483647"), "hello");
   EXPECT_EQ(Interpreter::running().strings.getRetiredBufferCount(), 0u);
}
