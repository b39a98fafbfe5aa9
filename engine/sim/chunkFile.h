#pragma once
// Chunk files: a tree of chunk objects saved to and loaded from one file. Each chunk is a
// simulation group whose class is known in the file by a four-character code; it carries a version,
// a payload of its own data and its children (the group's members, in group order).
//
// File: the bytes "ZCHK", a U32 version (2), then the root chunk. A chunk is a one-byte header
// length, the header as a bit stream (compressed version, compressed payload size, the code as a
// string of at most four characters, compressed child count, the payload's CRC-32 register), the
// payload, then its children in the same form. Everything little-endian.
//
// Files come from outside: a load checks every size against the bytes left, refuses a payload whose
// checksum does not match, and on the first failure deletes whatever it had built.

#include "sim/simObject.h"
#include "sim/simSet.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/types.h"

class BitStream;
class InfiniteBitStream;
class Stream;

/// A four-character code as a U32: byte 0 in the low bits.
constexpr U32 makeFourCC(char a, char b, char c, char d)
{
   return U32(U8(a)) | (U32(U8(b)) << 8) | (U32(U8(c)) << 16) | (U32(U8(d)) << 24);
}

class SimChunk : public SimGroup
{
   typedef SimGroup Parent;

public:
   DECLARE_CONOBJECT(SimChunk);

   virtual U32 getChunkType() const { return makeFourCC('S', 'C', 'H', 'K'); }
   virtual U32 getChunkVersion() const { return 1; }
   /// Reads the chunk's own data from its payload. size is the payload's byte count, version the
   /// file's version of the chunk, crc and code as stored.
   virtual void readChunk(BitStream& stream, U32 size, U32 version, U32 crc, U32 code) {}
   virtual void writeChunk(BitStream& stream) {}
   /// The code as a four-character text, interned with case.
   virtual InternedString getChunkName() const;

   /// A new chunk of the class mapped to the code; an UnknownChunk (with a warning) when none is.
   static SimChunk* createChunkFromFourCC(U32 code);
};

/// A chunk holding one text.
class TextChunk : public SimChunk
{
   typedef SimChunk Parent;

public:
   InternedString mText = nullptr;

   DECLARE_CONOBJECT(TextChunk);
   static void registerPersistentFields();

   U32 getChunkType() const override { return makeFourCC('T', 'E', 'X', 'T'); }
   U32 getChunkVersion() const override { return 2; }
   void readChunk(BitStream& stream, U32 size, U32 version, U32 crc, U32 code) override;
   void writeChunk(BitStream& stream) override;
};

/// Stands for a chunk of a code no class maps, or of a newer version than its class reads. It keeps
/// the payload, code and version it was loaded with, so that saving writes the chunk back as it was.
class UnknownChunk : public SimChunk
{
   typedef SimChunk Parent;

public:
   DECLARE_CONOBJECT(UnknownChunk);
   ~UnknownChunk() override;

   U32 getChunkType() const override { return mCode; }
   U32 getChunkVersion() const override { return mVersion; }
   void readChunk(BitStream& stream, U32 size, U32 version, U32 crc, U32 code) override;
   void writeChunk(BitStream& stream) override;

   U32 getDataSize() const { return mDataSize; }
   const U8* getData() const { return mData; }

private:
   // Until a payload is read it reports what a plain SimChunk reports.
   U32 mCode = makeFourCC('S', 'C', 'H', 'K');
   U32 mVersion = 1;
   U32 mDataSize = 0;
   U8* mData = nullptr;
};

/// A loaded chunk file: the root chunk. The chunks are simulation objects in the root group; this
/// neither owns nor deletes them.
class ChunkFile : public ResourceInstance
{
public:
   enum Constants
   {
      FileVersion = 2,
      /// Deeper trees are refused rather than risking the stack on a hostile file.
      MaxDepth = 256,
   };
   static constexpr U32 Magic = makeFourCC('Z', 'C', 'H', 'K');

   WatchedObjectPtr<SimChunk> mRoot;

   bool save(const char* path);
   bool load(Stream& stream);

   /// The ".chunk" loader: a new ChunkFile, or null when the file does not load.
   static ResourceInstance* create(Stream& stream);

   /// Compressed integers of chunk headers: one flag for 0, then flags choosing 4, 8, 16, 24 or
   /// 31 bits (values of 2^31 and above lose their top bit).
   static void writeCompressedInt(BitStream& stream, U32 value);
   static U32 readCompressedInt(BitStream& stream);

private:
   void saveInner(Stream& stream, SimChunk* chunk);
   SimChunk* loadInner(Stream& stream, U32 depth);
};

/// Builds the table from four-character codes to chunk classes and registers the ".chunk" loader.
void initChunkMappings();
