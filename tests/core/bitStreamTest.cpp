// Bit streams: the bit layout peers rely on, the limits that protect against short packets, the
// quantised values, and the Huffman-coded strings with prefix reuse.

#include "core/bitStream.h"
#include "core/crc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   // One field of a packet. The same list drives the writer and then the reader, which must take
   // the fields in the same order and widths.
   struct Op
   {
      enum Kind
      {
         Int,
         Flag,
         Bits,
      } kind;
      U32 value;
      // Width of an Int or Bits field; a Flag takes one bit and ignores it.
      S32 bits;
   };

   // Writes the fields over a buffer preset to fill and returns only the bytes used. The position
   // in bytes rounds up: 4 bits give one byte, 33 bits give five.
   std::vector<U8> layout(const std::vector<Op>& ops, U8 fill)
   {
      std::vector<U8> buffer(8, fill);
      BitStream stream(buffer.data(), U32(buffer.size()));
      for (const Op& op : ops)
      {
         if (op.kind == Op::Int)
            stream.writeInt(S32(op.value), op.bits);
         else if (op.kind == Op::Flag)
            stream.writeFlag(op.value != 0);
         else
            stream.writeBits(op.bits, &op.value);
      }
      EXPECT_FALSE(stream.getError());
      // The rest of the last byte is padding and must be zero whatever the buffer held.
      buffer.resize(stream.getPosition());
      return buffer;
   }
}

TEST(BitStream, BitLayout)
{
   struct Case
   {
      const char* name;
      std::vector<Op> ops;
      std::vector<U8> bytes;
   };
   // Fields fill each byte from its low bit. In the first case 5 is 101 in bits 0 to 2 and the
   // flag is bit 3, giving 1101, or 0x0D. In the unaligned case the flag takes bit 0, so the
   // integer's lowest bit lands in bit 1 (0x03) and its top bit becomes bit 0 of the fifth byte.
   const Case cases[] = {
      {"int then flag, low bit first", {{Op::Int, 5, 3}, {Op::Flag, 1, 0}}, {0x0D}},
      {"16-bit int is little-endian", {{Op::Int, 0x1234, 16}}, {0x34, 0x12}},
      {"int across a byte boundary", {{Op::Int, 0, 6}, {Op::Int, 0xF, 4}}, {0xC0, 0x03}},
      {"flags fill a byte", {{Op::Flag, 1, 0}, {Op::Flag, 0, 0}, {Op::Flag, 1, 0}, {Op::Flag, 1, 0}, {Op::Int, 0xF, 4}}, {0xFD}},
      {"unaligned 32 bits", {{Op::Flag, 1, 0}, {Op::Int, 0x80000001u, 32}}, {0x03, 0x00, 0x00, 0x00, 0x01}},
      {"raw bits keep only count bits", {{Op::Bits, 0xFFFF, 9}, {Op::Int, 0, 7}}, {0xFF, 0x01}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      // Bits and padding are set or cleared, so the buffer's old content never shows through.
      EXPECT_EQ(layout(c.ops, 0x00), c.bytes);
      EXPECT_EQ(layout(c.ops, 0xFF), c.bytes);

      std::vector<U8> bytes = c.bytes;
      BitStream reader(bytes.data(), U32(bytes.size()));
      for (const Op& op : c.ops)
      {
         if (op.kind == Op::Flag)
            EXPECT_EQ(reader.readFlag(), op.value != 0);
         else
         {
            // Shifting a 32-bit one by 32 is undefined in C++, so the full width has its own
            // branch. The mask matters for the raw case, where 0xFFFF written in 9 bits reads back
            // as 0x1FF.
            const U32 mask = op.bits == 32 ? U32_MAX : (1u << op.bits) - 1u;
            EXPECT_EQ(U32(reader.readInt(op.bits)), op.value & mask);
         }
      }
      EXPECT_FALSE(reader.getError());
   }
}

TEST(BitStream, LimitsSetTheErrorAndDoNothing)
{
   U8 buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
   BitStream stream(buffer, 2, 1); // readable over 2 bytes, writable over 1
   stream.writeInt(0x3F, 6);
   // Bits 6 to 9 would be needed but the limit is bit 8. The field is refused whole: the position
   // stays at 6 and no part of it is stored.
   stream.writeInt(0xF, 4); // crosses the write limit: nothing written
   EXPECT_TRUE(stream.getError());
   EXPECT_EQ(stream.getCurPos(), 6);
   EXPECT_EQ(buffer[1], 0xAA);
   EXPECT_TRUE(stream.writeFlag(true)); // later operations go on
   EXPECT_FALSE(stream.writeFlag(false));
   EXPECT_EQ(stream.getCurPos(), 8);
   // The position is now at the write limit. The return value is false although true was passed,
   // so a caller that writes optional fields only when writeFlag returns true skips them.
   EXPECT_FALSE(stream.writeFlag(true));
   EXPECT_EQ(stream.getCurPos(), 8);
   // Six ones, then a flag of 1 in bit 6 and a flag of 0 in bit 7: 01111111. The 1 that 0xAA had
   // in bit 7 was cleared by the second flag.
   EXPECT_EQ(buffer[0], 0x7F);
   EXPECT_EQ(buffer[1], 0xAA);

   // Setting a buffer also clears the error and starts again at bit 0, so one stream object can
   // serve several packets.
   stream.setBuffer(buffer, 2);
   EXPECT_FALSE(stream.getError());
   U8 out[4];
   EXPECT_TRUE(stream.readBytes(1, out));
   EXPECT_FALSE(stream.readBytes(2, out)); // past the end: failure, nothing read
   EXPECT_TRUE(stream.getError());
   EXPECT_EQ(stream.getPosition(), 1u);
   // The error does not block a read that fits: this takes the last byte and moves to bit 16. The
   // flag after it is past the end, reads as false and leaves the position there.
   stream.readInt(8);
   EXPECT_FALSE(stream.readFlag());
   EXPECT_EQ(stream.getCurPos(), 16);
   EXPECT_EQ(stream.getBytesLeftToRead(), 0);

   // The typed reads of a stream see the short read too.
   stream.setBuffer(buffer, 3);
   // Starting at bit 3 makes the typed reads unaligned. The first U16 ends at bit 19 of 24; the
   // second would end at bit 35 and fails.
   stream.setCurPos(3);
   U16 value = 0;
   EXPECT_TRUE(stream.read(&value));
   EXPECT_FALSE(stream.read(&value));
}

TEST(BitStream, RangedIntegersAndQuantisedValues)
{
   U8 buffer[64] = {};
   BitStream stream(buffer, sizeof(buffer));

   struct Range
   {
      S32 value, min, max, bits;
   };
   // The width follows from the span, max - min: 3 fits in 2 bits, 4 needs 3, the 20 of -10..10
   // needs 5, and a span of 0 takes no bits at all. Reader and writer must therefore pass the same
   // bounds.
   const Range ranges[] = {{7, 7, 7, 0}, {3, 0, 3, 2}, {4, 0, 4, 3}, {-5, -10, 10, 5}, {1000, 0, 1023, 10}};
   for (const Range& r : ranges)
   {
      const S32 before = stream.getCurPos();
      stream.writeIntInRange(r.value, r.min, r.max);
      EXPECT_EQ(stream.getCurPos() - before, r.bits) << r.min << ".." << r.max;
   }
   stream.writeFloat(1.0f, 8);
   stream.writeSignedFloat(0.0f, 8);
   stream.writeFloat(0.3f, 12);
   stream.writeSignedFloat(-0.7f, 10);
   EXPECT_FALSE(stream.getError());

   stream.setCurPos(0);
   for (const Range& r : ranges)
      EXPECT_EQ(stream.readIntInRange(r.min, r.max), r.value);
   // Remembers the bit position so that the first two floats can be looked at as raw codes and
   // then read again as floats.
   const S32 at = stream.getCurPos();
   EXPECT_EQ(stream.readInt(8), 255);
   // The range -1..1 has 255 steps in 8 bits, which puts zero at 127.5. It is sent as 127, so it
   // comes back within 1/255 and not exactly.
   EXPECT_EQ(stream.readInt(8), 127);
   stream.setCurPos(U32(at));
   EXPECT_EQ(stream.readFloat(8), 1.0f);
   EXPECT_NEAR(stream.readSignedFloat(8), 0.0f, 1.0f / 255);
   // The tolerance is one quantising step: 1/4095 for 12 bits over 0..1, and 2/1023 for 10 bits
   // over the doubled range -1..1.
   EXPECT_NEAR(stream.readFloat(12), 0.3f, 1.0f / 4095);
   EXPECT_NEAR(stream.readSignedFloat(10), -0.7f, 2.0f / 1023);
   EXPECT_FALSE(stream.getError());
}

TEST(BitStream, UnitVectors)
{
   // The axes include both ends of z, where x and y are zero and the direction around the axis has
   // no meaning. The last two are also of unit length: 0.36 + 0.64 = 1 and 0.2304 + 0.36 + 0.4096
   // = 1.
   const Point3F directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0.6f, -0.8f, 0}, {0.48f, 0.6f, 0.64f}};
   for (S32 bits : {8, 12})
      for (const Point3F& v : directions)
      {
         U8 buffer[16] = {};
         BitStream stream(buffer, sizeof(buffer));
         stream.writeUnitVector(v, bits);
         EXPECT_EQ(stream.getCurPos(), 2 * bits + 1);
         stream.setCurPos(0);
         Point3F back;
         stream.readUnitVector(&back, bits);
         // Two angles quantised to bits: a few steps of pi / 2^bits.
         const F32 tolerance = 8.0f / F32(1 << bits);
         // The tolerance is 8/256, about 0.03, for 8 bits and 8/4096, about 0.002, for 12.
         EXPECT_NEAR(back.x, v.x, tolerance);
         EXPECT_NEAR(back.y, v.y, tolerance);
         EXPECT_NEAR(back.z, v.z, tolerance);
         // Much tighter than the components and the same for both widths: quantising may turn the
         // vector a little but must not change its length.
         EXPECT_NEAR(back.len(), 1.0f, 1e-5f);
      }
}

TEST(BitStream, HuffmanStringsMatchTheSharedCode)
{
   // Bytes computed by an independent implementation of the code's construction: peers build the
   // same tree, so any change here breaks every connection.
   struct Case
   {
      const char* text;
      S32 bits;
      std::vector<U8> bytes;
   };
   // "e" shows the format: flag 1 for coded, the length 1 in eight bits, then the code 1111,
   // together 13 bits. Low bit first that gives 0x03, 0x1E. No string buffer is set, so there is
   // no prefix flag in front.
   const Case cases[] = {
      {"ServerName", 59, {0x15, 0xA6, 0x6F, 0xD2, 0x9B, 0x5B, 0xA2, 0x07}},
      {"e", 13, {0x03, 0x1E}},
      {"hello world", 61, {0x17, 0xE6, 0x1F, 0x43, 0xAF, 0x50, 0x1B, 0x01}},
   };
   for (const Case& c : cases)
   {
      U8 buffer[32] = {};
      BitStream stream(buffer, sizeof(buffer));
      stream.writeString(c.text);
      ASSERT_EQ(stream.getCurPos(), c.bits) << c.text;
      EXPECT_EQ(std::vector<U8>(buffer, buffer + stream.getPosition()), c.bytes) << c.text;
   }
}

TEST(BitStream, StringsRoundTripEveryByte)
{
   // Every byte value but 0, in coded runs (common letters) and raw runs (rare bytes cost more
   // than eight bits each, so those strings go raw).
   std::vector<std::string> texts = {"", "a", "The quick brown fox", std::string(255, 'e')};
   // The starts are 1, 86 and 171, so three strings of 85 bytes cover 1 to 255.
   for (U32 start = 1; start < 256; start += 85)
   {
      std::string all;
      for (U32 b = start; b < start + 85 && b < 256; b++)
         all += char(b);
      texts.push_back(all);
   }
   std::string every;
   for (U32 b = 1; b < 256; b++)
      every += char(b);
   texts.push_back(every);

   for (bool withBuffer : {false, true})
   {
      std::vector<U8> packet(4096);
      // Writer and reader each keep their own history. Both must start out equal, here empty,
      // because a prefix is sent only as a length into the previous string.
      char writeHistory[256] = "", readHistory[256] = "";
      BitStream out(packet.data(), U32(packet.size()));
      if (withBuffer)
         out.setStringBuffer(writeHistory);
      for (const std::string& t : texts)
         out.writeString(t.c_str());
      // A null pointer goes out as an empty string. The reader's buffer is preset to "x" below, so
      // the check shows that it was really overwritten.
      out.writeString(nullptr);
      ASSERT_FALSE(out.getError());

      // The reader gets exactly the bytes written, so reading more than was sent would set the
      // error.
      BitStream in(packet.data(), out.getPosition());
      if (withBuffer)
         in.setStringBuffer(readHistory);
      for (const std::string& t : texts)
      {
         char text[256];
         in.readString(text);
         EXPECT_EQ(std::string(text), t) << "with buffer " << withBuffer;
      }
      char text[256] = "x";
      in.readString(text);
      EXPECT_STREQ(text, "");
      EXPECT_FALSE(in.getError());
   }

   // Rare bytes go raw: flag 0, then the length and the bytes themselves.
   U8 buffer[8] = {};
   BitStream raw(buffer, sizeof(buffer));
   raw.writeString("\x01\x02\x03");
   EXPECT_EQ(raw.getCurPos(), 1 + 8 + 24);
   // The flag 0 is bit 0 and the length 3 starts at bit 1, so the first byte is 3 << 1 = 6.
   EXPECT_EQ(buffer[0], 3 << 1);
}

TEST(BitStream, LongStringsAreCutAndPrefixesReused)
{
   std::vector<U8> packet(1024);
   char history[256] = "";
   BitStream out(packet.data(), U32(packet.size()));
   // Written before the string buffer is set, so it carries no prefix flag and does not enter the
   // history. Of its 300 characters 255 are sent, which with the terminator fills a 256-byte text.
   out.writeString(std::string(300, 'a').c_str());
   out.setStringBuffer(history);
   out.writeString("ServerName");
   const S32 beforePing = out.getCurPos();
   out.writeString("ServerPing");
   const S32 afterPing = out.getCurPos();
   out.writeString("Seat"); // two common bytes are not worth a prefix
   ASSERT_FALSE(out.getError());

   BitStream in(packet.data(), out.getPosition());
   char text[256];
   in.readString(text);
   EXPECT_EQ(std::string(text), std::string(255, 'a'));

   // The second string sends the prefix 6 and codes only "Ping".
   in.setCurPos(U32(beforePing));
   in.setStringBuffer(history);
   // The reader's history must be what the writer's was just before "ServerPing". This array
   // served the writer and has moved on since, so it is set back by hand.
   std::strcpy(history, "ServerName");
   EXPECT_TRUE(in.readFlag());
   EXPECT_EQ(in.readInt(8), 6);
   in.setCurPos(U32(beforePing));
   in.readString(text);
   EXPECT_STREQ(text, "ServerPing");
   EXPECT_EQ(in.getCurPos(), afterPing);
   // Flag 0 means that no prefix is used; the position is then set back so that readString sees
   // the whole field.
   EXPECT_FALSE(in.readFlag());
   in.setCurPos(U32(afterPing));
   in.readString(text);
   EXPECT_STREQ(text, "Seat");
}

TEST(BitStream, HostileStringsAreRefused)
{
   struct Case
   {
      const char* name;
      U32 prefix;      // written when not 0
      U32 length;
      bool coded;
   };
   // A text holds 255 characters and its terminator: 200 + 100 is far over and 250 + 6 = 256 is
   // over by one. In the last case 200 raw bytes are claimed from a packet of 64.
   const Case cases[] = {
      {"prefix plus length beyond the buffer", 200, 100, true},
      {"raw prefix plus length beyond the buffer", 250, 6, false},
      {"length longer than the packet", 0, 200, false},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      U8 packet[64];
      // The bytes after the header are filled in, so the six raw bytes of the second case are
      // really there and only the sum of prefix and length can refuse it.
      std::memset(packet, 'A', sizeof(packet));
      BitStream out(packet, sizeof(packet));
      // Builds the string header by hand in the order readString expects: prefix flag, prefix
      // length if there is one, coded flag, length. writeFlag returns the flag it wrote, which
      // decides whether the prefix length follows.
      if (out.writeFlag(c.prefix != 0))
         out.writeInt(S32(c.prefix), 8);
      out.writeFlag(c.coded);
      out.writeInt(S32(c.length), 8);

      char history[256];
      std::memset(history, 'h', sizeof(history));
      history[255] = 0;
      BitStream in(packet, sizeof(packet));
      in.setStringBuffer(history);
      char text[256];
      in.readString(text);
      EXPECT_TRUE(in.getError());
      EXPECT_STREQ(text, "");
      EXPECT_EQ(std::strlen(history), 255u); // the history's terminator was not overrun
   }
}

TEST(BitStream, InfiniteStreamGrowsAndCompacts)
{
   InfiniteBitStream stream;
   const U32 initial = stream.getBufferSize();
   EXPECT_EQ(initial, 3000u);
   // Each round writes 14 bits, so 5000 rounds make 70000 bits or 8750 bytes, and the buffer has
   // to grow past its first 3000. The largest value, 4999, still fits in 13 bits.
   for (U32 i = 0; i < 5000; i++)
   {
      stream.writeInt(S32(i), 13);
      stream.writeFlag(i & 1);
   }
   EXPECT_FALSE(stream.getError());
   // At least 1500 bytes must remain free beyond the position after the last write.
   EXPECT_GT(stream.getBufferSize(), stream.getPosition() + 1500 - 1);
   const U32 written = stream.getPosition();
   EXPECT_EQ(written, (5000u * 14 + 7) / 8);

   // Copied because compacting may move the buffer, which would leave a kept pointer stale.
   std::vector<U8> copy(stream.getBuffer(), stream.getBuffer() + written);
   EXPECT_EQ(stream.getStreamCRC(), crc32Update(copy.data(), written, 0xFFFFFFFFu));

   stream.compact();
   // Compacting keeps the written bytes and 3000 spare ones, here 8750 + 3000 = 11750.
   EXPECT_EQ(stream.getBufferSize(), written + 3000);
   EXPECT_EQ(std::vector<U8>(stream.getBuffer(), stream.getBuffer() + written), copy);

   stream.setCurPos(0);
   for (U32 i = 0; i < 5000; i++)
   {
      ASSERT_EQ(stream.readInt(13), S32(i & 0x1FFF));
      ASSERT_EQ(stream.readFlag(), bool(i & 1));
   }

   // Back at a small position, compacting shrinks the buffer and keeps what fits.
   stream.setCurPos(8);
   stream.compact();
   EXPECT_EQ(stream.getBufferSize(), 3001u);
   EXPECT_EQ(stream.getBuffer()[0], copy[0]);
}

TEST(BitStream, GlobalPacketStream)
{
   BitStream* packet = BitStream::getGlobalPacketStream();
   EXPECT_EQ(packet->getCurPos(), 0);
   EXPECT_EQ(packet->getWriteLimit(), 1500 * 8);
   packet->writeInt(77, 8);
   // The second call hands out the same object, rewound and with a read limit of 10 bytes, so it
   // also changes the stream under anyone holding the earlier pointer. The bytes stay: the 77 is
   // still readable.
   BitStream* again = BitStream::getGlobalPacketStream(10);
   EXPECT_EQ(again, packet);
   EXPECT_EQ(again->getCurPos(), 0);
   EXPECT_EQ(again->getReadLimit(), 80);
   EXPECT_EQ(again->readInt(8), 77);
}

TEST(BitStream, PaddingOfAShorterPacketIsZero)
{
   // The packet buffer is shared, so a short packet is written over a longer one's bytes; the
   // bits after its last field go out with it and must not carry the earlier packet.
   struct Case
   {
      const char* name;
      void (*writeLast)(BitStream&);
   };
   const Case cases[] = {
      {"flag 0", [](BitStream& s) { s.writeFlag(false); }},
      {"flag 1", [](BitStream& s) { s.writeFlag(true); }},
      {"unaligned int", [](BitStream& s) { s.writeInt(1, 3); }},
      {"int in range", [](BitStream& s) { s.writeIntInRange(2, 0, 31); }},
      {"raw bits", [](BitStream& s) {
          const U8 ones[2] = {0xFF, 0xFF};
          // Sixteen ones are offered for 11 bits; the five left over must not end up in the
          // padding.
          s.writeBits(11, ones);
       }},
      {"string", [](BitStream& s) { s.writeString("padding"); }},
      {"float", [](BitStream& s) { s.writeFloat(0.25f, 6); }},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      BitStream* longer = BitStream::getGlobalPacketStream();
      const std::vector<U8> ones(64, 0xFF);
      longer->writeBytes(U32(ones.size()), ones.data());

      BitStream* packet = BitStream::getGlobalPacketStream();
      // The byte and the flag put the last field at bit 9, so it starts inside a byte.
      packet->write(U8(0x42));
      packet->writeFlag(true);
      c.writeLast(*packet);
      ASSERT_FALSE(packet->getError());
      const U32 end = U32(packet->getCurPos());
      // If the packet ended on a byte boundary there would be no padding, and the byte read next
      // would lie after the packet and still hold the old ones. A new case must end inside a byte.
      ASSERT_NE(end & 7, 0u);
      const U8 last = packet->getBuffer()[end >> 3];
      // Shifting out the used bits leaves the padding. For the 3-bit integer the end is bit 12, so
      // the upper four bits of byte 1 must be zero.
      EXPECT_EQ(last >> (end & 7), 0) << "padding of the last byte: " << int(last);
   }
}
