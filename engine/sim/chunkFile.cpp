/*
 * Saves a tree of chunk objects as one binary file and builds the tree again from such a file. The
 * file is a magic number and a version, then one record per chunk, each parent directly followed
 * by its children. A record is a length byte, a bit-packed header and a payload that the chunk
 * class writes and reads itself. The header's four-character code picks the class on load through
 * a table that initChunkMappings must fill first; codes it lacks become UnknownChunk objects.
 * Saving shares two static streams, so a chunk's record has to be written out before its children
 * are visited.
 */
#include "sim/chunkFile.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/simManager.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/tVector.h"
#include "core/wholeFileWriter.h"
#include "platform/platformMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_CONOBJECT(SimChunk);
IMPLEMENT_CONOBJECT(TextChunk);
IMPLEMENT_CONOBJECT(UnknownChunk);

namespace
{
   struct ChunkMapping
   {
      U32 code;
      AbstractClassRep* classRep;
   };
   // Filled by initChunkMappings and searched from the front. While it is empty, every code read
   // from a file gives an UnknownChunk.
   Vector<ChunkMapping> gChunkMappings;

   /// The code's four bytes as text.
   void fourCCText(U32 code, char out[5])
   {
      // The lowest byte comes first: 0x44434241 gives "ABCD". loadInner puts the code together in
      // the same order, so the two must change together.
      for (U32 i = 0; i < 4; i++)
         out[i] = char(code >> (8 * i));
      out[4] = 0;
   }
}

// ---- SimChunk -----------------------------------------------------------------------------------

InternedString SimChunk::getChunkName() const
{
   char name[5];
   fourCCText(getChunkType(), name);
   // The name buffer ends with this call, so the interned copy is what callers get.
   return StringTable->insert(name, true);
}

// Never answers null: a code without a usable mapping gives a plain UnknownChunk, which loadInner
// relies on when it uses the result unchecked. The object is not registered yet and belongs to the
// caller.
SimChunk* SimChunk::createChunkFromFourCC(U32 code)
{
   for (const ChunkMapping& mapping : gChunkMappings)
      if (mapping.code == code)
         if (SimChunk* chunk = dynamic_cast<SimChunk*>(mapping.classRep->create()))
            return chunk;
   Con::warn("SimChunk::createChunkFromFourCC - encountered unknown fourCC '%c%c%c%c'", char(code),
             char(code >> 8), char(code >> 16), char(code >> 24));
   return new UnknownChunk;
}

// ---- TextChunk ----------------------------------------------------------------------------------

void TextChunk::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("textData", TypeString, Offset(mText, TextChunk));
}

// Version 1 holds a short string, version 2 a 32-bit length followed by the characters. Any other
// version leaves the text as it was and raises no error.
void TextChunk::readChunk(BitStream& stream, U32 size, U32 version, U32 crc, U32 code)
{
   if (version == 1)
   {
      mText = stream.readSTString();
      return;
   }
   if (version != 2)
      return;
   U32 length = 0;
   stream.read(&length);
   // The length comes from the file: it must fit in what is left of the payload.
   if (length > U32(std::max(stream.getBytesLeftToRead(), 0)))
   {
      Con::error("TextChunk::readChunk - text length %u exceeds the chunk's payload.", length);
      // loadInner looks at this error after readChunk returns, drops the chunk and fails the load.
      stream.setError();
      return;
   }
   // One byte more than the text, for the terminator. The check above has already limited length
   // to a non-negative S32, so the addition cannot wrap.
   std::vector<char> text(length + 1);
   if (stream.readLongString(length, text.data()))
      mText = StringTable->insert(text.data());
}

// Writes the layout readChunk expects for version 2. A null text is stored as length 0.
void TextChunk::writeChunk(BitStream& stream)
{
   const char* text = mText ? mText : "";
   const U32 length = U32(std::strlen(text));
   stream.write(length);
   stream.writeLongString(length, text);
}

// ---- UnknownChunk -------------------------------------------------------------------------------

UnknownChunk::~UnknownChunk()
{
   delete[] mData;
}

// Keeps the payload as raw bytes together with its code and version. The old buffer is released
// first, so the object can be read into again, and mDataSize becomes non-zero only once all the
// bytes have arrived; writeChunk depends on that.
void UnknownChunk::readChunk(BitStream& stream, U32 size, U32 version, U32 crc, U32 code)
{
   delete[] mData;
   mData = nullptr;
   mDataSize = 0;
   mCode = code;
   mVersion = version;
   if (size == 0)
      return;
   mData = new U8[size];
   if (stream.read(size, mData))
      mDataSize = size;
}

void UnknownChunk::writeChunk(BitStream& stream)
{
   if (mDataSize)
      stream.write(mDataSize, mData);
}

// ---- ChunkFile ----------------------------------------------------------------------------------

void ChunkFile::writeCompressedInt(BitStream& stream, U32 value)
{
   // Each flag answers one size question, smallest first, and the first true one fixes the width.
   // 0 takes a single bit; 200 takes the flags 0, 0, 1 and then 8 bits, 11 in all.
   // readCompressedInt must ask in the same order with the same widths.
   if (stream.writeFlag(value == 0))
      return;
   if (stream.writeFlag(value <= 15))
      stream.writeInt(S32(value), 4);
   else if (stream.writeFlag(value <= 255))
      stream.writeInt(S32(value), 8);
   else if (stream.writeFlag(value <= 65535))
      stream.writeInt(S32(value), 16);
   else if (stream.writeFlag(value <= 16777215))
      stream.writeInt(S32(value), 24);
   else
      stream.writeInt(S32(value), 31);
}

U32 ChunkFile::readCompressedInt(BitStream& stream)
{
   if (stream.readFlag())
      return 0;
   if (stream.readFlag())
      return U32(stream.readInt(4));
   if (stream.readFlag())
      return U32(stream.readInt(8));
   if (stream.readFlag())
      return U32(stream.readInt(16));
   if (stream.readFlag())
      return U32(stream.readInt(24));
   return U32(stream.readInt(31));
}

namespace
{
   // The two streams a save reuses for every chunk: one for payloads, one for headers.
   InfiniteBitStream& payloadStream()
   {
      static InfiniteBitStream stream;
      return stream;
   }
   // Kept apart from the payload stream because the payload still lies in that one's buffer while
   // the header is built.
   InfiniteBitStream& headerStream()
   {
      static InfiniteBitStream stream;
      return stream;
   }

   /// Clears the unused bits of the last byte: the streams are reused, and a file should hold the
   /// same bytes for the same tree.
   void clearPadding(BitStream& stream)
   {
      // The position is in bits. At bit 13, 13 & 7 is 5, so byte 1 is masked with 0x1F and its
      // five used low bits stay. On a byte boundary there is nothing to clear.
      const S32 bits = stream.getCurPos();
      if (bits & 7)
         stream.getBuffer()[bits >> 3] &= U8((1u << (bits & 7)) - 1u);
   }

   void writeChunkRecord(Stream& out, U32 version, U32 payloadSize, const char* name, U32 childCount, U32 crc,
                         const U8* payload)
   {
      InfiniteBitStream& header = headerStream();
      header.setCurPos(0);
      ChunkFile::writeCompressedInt(header, version);
      ChunkFile::writeCompressedInt(header, payloadSize);
      header.writeString(name, 4);
      ChunkFile::writeCompressedInt(header, childCount);
      header.writeInt(S32(crc), 32);
      clearPadding(header);
      const U32 headerLength = header.getPosition();
      // The length is stored in one byte, so a header may take at most 255 bytes.
      out.write(U8(headerLength));
      out.write(headerLength, header.getBuffer());
      if (payloadSize)
         out.write(payloadSize, payload);
      header.setCurPos(0);
   }
}

bool ChunkFile::save(const char* path)
{
   WholeFileWriter stream;
   if (!mRoot || !ResourceManager::openFileForSave(stream, path))
   {
      Con::error("ChunkFile::save - cannot open '%s' for write.", path);
      return false;
   }
   stream.write(Magic);
   stream.write(U32(FileVersion));
   saveInner(stream, mRoot);
   payloadStream().compact();
   return stream.commit();
}

// Writes the chunk's record, then those of its children in order, depth first. The child count
// stored is chunk->size(), which includes children that are not chunks, so each child must produce
// exactly one record.
void ChunkFile::saveInner(Stream& stream, SimChunk* chunk)
{
   InfiniteBitStream& payload = payloadStream();
   payload.setCurPos(0);
   chunk->writeChunk(payload);
   // Has to come before the checksum below, which covers the padded last byte too.
   clearPadding(payload);
   const U32 payloadSize = payload.getPosition();
   writeChunkRecord(stream, chunk->getChunkVersion(), payloadSize, chunk->getChunkName(), chunk->size(),
                    payload.getStreamCRC(), payload.getBuffer());
   // The recursion below overwrites this stream, so nothing of the parent's payload may be needed
   // from here on.
   payload.setCurPos(0);

   for (SimObject* child : *chunk)
   {
      if (SimChunk* childChunk = dynamic_cast<SimChunk*>(child))
         saveInner(stream, childChunk);
      else
      {
         Con::error("ChunkFile::saveInner - got unexpected class '%s' as child of object %d!", child->getClassName(),
                    S32(chunk->getId()));
         // A placeholder keeps the parent's child count right.
         writeChunkRecord(stream, 0, 0, "", 0, 0, nullptr);
      }
   }
}

bool ChunkFile::load(Stream& stream)
{
   U32 magic = 0, version = 0;
   if (!stream.read(&magic) || !stream.read(&version))
   {
      Con::error("ChunkFile::load - file too short for a chunk file header!");
      return false;
   }
   if (magic != Magic)
   {
      Con::error("ChunkFile::load - unexpected header value!");
      return false;
   }
   // Only the exact FileVersion is accepted; the two tests differ just in their message.
   if (version < FileVersion)
   {
      Con::error("ChunkFile::load - encountered file header version from the past!");
      return false;
   }
   if (version > FileVersion)
   {
      Con::error("ChunkFile::load - encountered file header version from the future!");
      return false;
   }
   SimChunk* root = loadInner(stream, 0);
   if (!root)
      return false;
   // Set only once the whole tree has loaded, so a failed load leaves mRoot as it was.
   mRoot = root;
   Sim::getRootGroup()->addObject(root);
   return true;
}

SimChunk* ChunkFile::loadInner(Stream& stream, U32 depth)
{
   // Nesting comes from the file, so this limits the recursion. The root has depth 0 and a chunk
   // at MaxDepth itself is still read.
   if (depth > MaxDepth)
   {
      Con::error("ChunkFile::loadInner - chunks nested deeper than %d levels!", S32(MaxDepth));
      return nullptr;
   }
   U8 headerLength = 0;
   // Holds the longest header a one-byte length can announce, 255 bytes.
   U8 headerBytes[256];
   if (!stream.read(&headerLength) || !stream.readFully(headerLength, headerBytes))
   {
      Con::error("ChunkFile::loadInner - unexpected end of file in a chunk header!");
      return nullptr;
   }
   BitStream header(headerBytes, headerLength);
   const U32 version = readCompressedInt(header);
   const U32 payloadSize = readCompressedInt(header);
   char name[256];
   header.readString(name);
   const U32 childCount = readCompressedInt(header);
   const U32 crc = U32(header.readInt(32));
   if (header.getError())
   {
      Con::error("ChunkFile::loadInner - corrupt chunk header!");
      return nullptr;
   }

   // Every size comes from the file: the payload must be there, and each child takes at least its
   // header length byte.
   const U32 size = stream.getStreamSize(), position = stream.getPosition();
   const U32 bytesLeft = size > position ? size - position : 0;
   // The first test keeps the subtraction in the second from wrapping. With 100 bytes left and a
   // payload of 90, up to 10 children pass and 11 are refused.
   if (payloadSize > bytesLeft || childCount > bytesLeft - payloadSize)
   {
      Con::error("ChunkFile::loadInner - a '%s' chunk claims %u payload bytes and %u children; %u bytes are left!",
                 name, payloadSize, childCount, bytesLeft);
      return nullptr;
   }

   // Freed on every way out of this call, so a chunk must copy what it wants to keep, as
   // UnknownChunk does.
   std::unique_ptr<U8[]> payload(new U8[payloadSize ? payloadSize : 1]);
   if (!stream.readFully(payloadSize, payload.get()))
   {
      Con::error("ChunkFile::loadInner - unexpected end of file in a '%s' chunk!", name);
      return nullptr;
   }
   // An empty payload carries no checksum worth testing (placeholders store 0).
   if (payloadSize && crc32Update(payload.get(), payloadSize, 0xFFFFFFFFu) != crc)
   {
      Con::error("ChunkFile::loadInner - checksum mismatch in a '%s' chunk!", name);
      return nullptr;
   }

   // Bytes past a shorter code count as 0.
   U32 code = 0;
   // The reverse of fourCCText: "AB" gives 0x41 | 0x42 << 8, which is 0x4241. A placeholder's
   // empty name gives 0.
   for (U32 i = 0; i < 4 && name[i]; i++)
      code |= U32(U8(name[i])) << (8 * i);
   SimChunk* chunk = SimChunk::createChunkFromFourCC(code);
   // Only a version newer than the class supports is turned away. Older ones go to readChunk,
   // which is told the version and has to handle it.
   if (chunk->getChunkVersion() < version)
   {
      Con::warn("ChunkFile::loadInner - found a '%s' chunk with version %d; highest supported version is %d. "
                "Treating as unknown chunk...",
                name, S32(version), S32(chunk->getChunkVersion()));
      delete chunk;
      chunk = new UnknownChunk;
   }

   BitStream payloadBits(payload.get(), payloadSize);
   chunk->readChunk(payloadBits, payloadSize, version, crc, code);
   if (payloadBits.getError())
   {
      Con::error("ChunkFile::loadInner - could not read the payload of a '%s' chunk!", name);
      delete chunk;
      return nullptr;
   }
   // Registered only after the payload was read, which is why the failures above use plain delete
   // and the one below uses deleteObject.
   chunk->registerObject();

   // Children follow their parent's record directly, so each call leaves the stream at the start
   // of the next sibling.
   for (U32 i = 0; i < childCount; i++)
   {
      SimChunk* child = loadInner(stream, depth + 1);
      if (!child)
      {
         // The first failure ends the load; nothing of the partial tree stays behind.
         chunk->deleteObject();
         return nullptr;
      }
      chunk->addObject(child);
   }
   return chunk;
}

// The factory registered for ".chunk" files. The caller receives the new ChunkFile, or null when
// the load failed and the object was deleted.
ResourceInstance* ChunkFile::create(Stream& stream)
{
   ChunkFile* file = new ChunkFile;
   if (!file->load(stream))
   {
      delete file;
      return nullptr;
   }
   return file;
}

// ---- mappings and script functions ---------------------------------------------------------------

namespace
{
   // A class counts as derived from itself, so SimChunk passes the first test in initChunkMappings
   // and UnknownChunk is left out by the second. A null rep answers false.
   bool derivesFrom(const AbstractClassRep* rep, const AbstractClassRep* base)
   {
      for (; rep; rep = rep->getParentClass())
         if (rep == base)
            return true;
      return false;
   }
}

void initChunkMappings()
{
   Con::print("Initializing chunk mappings...");
   // Makes a repeated call rebuild the table instead of adding every class twice.
   gChunkMappings.clear();
   for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
   {
      // Only chunk classes are made to ask for their codes: a default object of every class
      // (scene graphs, windows, sockets) cost more than the rest of the start-up's own work.
      if (!derivesFrom(rep, SimChunk::getTypeClassRep()) || derivesFrom(rep, UnknownChunk::getTypeClassRep()))
         continue;
      ConsoleObject* instance = rep->create();
      // UnknownChunk reports the code of SimChunk: mapped, it could shadow SimChunk.
      SimChunk* chunk = dynamic_cast<SimChunk*>(instance);
      if (chunk && !dynamic_cast<UnknownChunk*>(chunk))
      {
         Con::print("   o '%s' maps to %s", chunk->getChunkName(), rep->getClassName());
         // If two classes report the same code, the one earlier in the class list is tried first
         // on load.
         gChunkMappings.push_back(ChunkMapping{chunk->getChunkType(), rep});
      }
      delete instance;
   }
   ResourceManager::registerExtension(".chunk", &ChunkFile::create);
}

CONSOLE_FUNCTION(saveChunkFile, bool, 3, 3, "(SimChunk chunk, Filename file)Write a chunk hierarchy to a file.")
{
   SimChunk* root = nullptr;
   if (!Sim::findObject(argv[1], root) || !root)
   {
      Con::error("writeChunkFile - Unable to locate root chunk '%s'", argv[1]);
      return false;
   }
   ChunkFile file;
   file.mRoot = root;
   const bool saved = file.save(argv[2]);
   if (!saved)
      Con::error("writeChunkFile - Failed to save '%s' to '%s'", argv[1], argv[2]);
   return saved;
}

CONSOLE_FUNCTION(loadChunkFile, S32, 2, 2, "(Filename file)Read a chunk hierarchy from a file.")
{
   // Answers the root's id, or 0 on failure. The resource stays locked while its root is looked
   // up, and each path that got one unlocks it before returning.
   ResourceObject* resource = ResourceManager::load(argv[1]);
   // A file loaded before whose chunks were deleted since has nothing left to give: load it again.
   if (resource && resource->mInstance && !static_cast<ChunkFile*>(resource->mInstance)->mRoot)
   {
      ResourceManager::unlock(resource);
      ResourceManager::unloadResource(resource);
      resource = ResourceManager::load(argv[1]);
   }
   if (!resource || !resource->mInstance)
   {
      ResourceManager::unlock(resource);
      Con::error("loadChunkFile - failed to open '%s'", argv[1]);
      return 0;
   }
   SimChunk* root = static_cast<ChunkFile*>(resource->mInstance)->mRoot;
   const S32 id = root ? S32(root->getId()) : 0;
   ResourceManager::unlock(resource);
   return id;
}
