// Chunk files: the saved layout, loading back, unknown and newer chunks, and hostile files that must
// load nothing, leave nothing behind and crash nothing.

#include "sim/simManager.h"
#include "core/bitStream.h"
#include "sim/chunkFile.h"
#include "core/crc.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
   using Bytes = std::vector<U8>;

   // Chunks are registered in the simulation, which outlives a test, so the fixture records the
   // roots that a test makes or loads and deletes them at the end. A chunk made under a parent is
   // not recorded but left to that parent.
   class ChunkFiles : public ::testing::Test
   {
   protected:
      static void SetUpTestSuite()
      {
         startSimForTests();
         if (!ResourceManager::isCreated())
            ResourceManager::create();
         // The suite's set-up can run more than once in a process, for example when the tests are
         // repeated, while the mappings are to be made only once.
         static bool mapped = false;
         if (!mapped)
            initChunkMappings();
         mapped = true;
      }

      void TearDown() override
      {
         // A test may already have deleted a recorded object, so the pointer serves only as a key
         // and for comparison until the lookup by id shows that the object is still there.
         for (SimObject* object : mCreated)
            if (Sim::findObjectById(mIds[object]) == object)
               object->deleteObject();
      }

      // Makes and registers a chunk, then either adds it to the parent or, for a root, records it
      // for clean-up.
      template <class T>
      T* make(SimChunk* parent = nullptr)
      {
         T* chunk = new T;
         chunk->registerObject();
         if (parent)
            parent->addObject(chunk);
         else
            track(chunk);
         return chunk;
      }
      void track(SimObject* object)
      {
         mCreated.push_back(object);
         // The id is noted while the object is certainly alive, as TearDown cannot ask an object
         // that may be gone.
         mIds[object] = object->getId();
      }

      /// A root SimChunk with two TextChunk children.
      SimChunk* sampleTree()
      {
         SimChunk* root = make<SimChunk>();
         make<TextChunk>(root)->mText = StringTable->insert("hello");
         make<TextChunk>(root)->mText = StringTable->insert("a second, longer text");
         return root;
      }

      // Saves through a real file and reads it back. The path is the same each time, so a second
      // save in one test replaces the first.
      Bytes saveToBytes(SimChunk* root)
      {
         const std::string path = mDirectory / "tree.chunk";
         ChunkFile file;
         file.mRoot = root;
         EXPECT_TRUE(file.save(path.c_str()));
         const std::string text = TempDirectory::readFile(path);
         return Bytes(text.begin(), text.end());
      }

      /// Loads bytes; the root chunk (tracked for clean-up) or null.
      SimChunk* loadBytes(Bytes bytes)
      {
         // The stream works directly on this function's own copy of the bytes, which lives until
         // loading is over.
         MemStream stream(U32(bytes.size()), bytes.data(), true, false);
         ChunkFile file;
         if (!file.load(stream))
            return nullptr;
         // The tree outlives the ChunkFile that loaded it: the tests go on using the root after
         // this local object is gone.
         SimChunk* root = file.mRoot;
         track(root);
         return root;
      }

      TempDirectory mDirectory;
      std::vector<SimObject*> mCreated;
      std::map<SimObject*, SimObjectId> mIds;
   };

   /// One chunk record as a writer would make it; the CRC is right unless given.
   Bytes chunkRecord(U32 version, const Bytes& payload, const char* name, U32 childCount,
                     const U32* crcOverride = nullptr, U32 claimedPayloadSize = U32_MAX)
   {
      // The header is packed bit by bit in a buffer of its own, because its length in bytes has to
      // be known before the record can be put together.
      U8 header[64] = {};
      BitStream stream(header, sizeof(header));
      ChunkFile::writeCompressedInt(stream, version);
      // U32_MAX stands for the payload's true size. Other values let a test claim a size that the
      // record does not have, such as 0x7FFFFFFF with an empty payload.
      ChunkFile::writeCompressedInt(stream, claimedPayloadSize == U32_MAX ? U32(payload.size()) : claimedPayloadSize);
      stream.writeString(name, 4);
      ChunkFile::writeCompressedInt(stream, childCount);
      // The checksum covers the payload only, so a false size or child count in the header does
      // not show up as a checksum mismatch.
      const U32 crc = crcOverride ? *crcOverride : crc32Update(payload.data(), U32(payload.size()), 0xFFFFFFFFu);
      stream.writeInt(S32(crc), 32);
      // A record starts with one byte giving the header's length, then come the header and the
      // payload. The braces matter: they make a vector holding that one byte, where parentheses
      // would make a vector of that many zeros.
      Bytes out{U8(stream.getPosition())};
      out.insert(out.end(), header, header + stream.getPosition());
      out.insert(out.end(), payload.begin(), payload.end());
      return out;
   }

   // After the magic and the version, lowest byte first, the records simply follow one another: a
   // parent, then its children, with no end marks. Only the child counts tell where a subtree
   // ends.
   Bytes fileOf(const std::vector<Bytes>& records, U32 version = 2)
   {
      Bytes out = {'Z', 'C', 'H', 'K', U8(version), U8(version >> 8), U8(version >> 16), U8(version >> 24)};
      for (const Bytes& r : records)
         out.insert(out.end(), r.begin(), r.end());
      return out;
   }

   /// A TextChunk payload (version 2): the length, then the text as a long string.
   Bytes textPayload(const std::string& text)
   {
      // The length appears twice, lowest byte first: once for the chunk itself and once as the
      // long string's own prefix. "hello" gives 5 0 0 0, 5 0 0 0 and then its five letters, 13
      // bytes in all.
      Bytes out;
      for (int repeat = 0; repeat < 2; repeat++)
         for (U32 i = 0; i < 4; i++)
            out.push_back(U8(text.size() >> (8 * i)));
      out.insert(out.end(), text.begin(), text.end());
      return out;
   }
}

TEST_F(ChunkFiles, SavesAndLoadsATree)
{
   const Bytes bytes = saveToBytes(sampleTree());
   // The next check slices off the first eight bytes, so a shorter file has to end the test here.
   ASSERT_GE(bytes.size(), 8u);
   EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'Z', 'C', 'H', 'K', 2, 0, 0, 0}));
   // The whole layout, built independently: the root, then the children in group order.
   EXPECT_EQ(bytes, fileOf({chunkRecord(1, {}, "SCHK", 2), chunkRecord(2, textPayload("hello"), "TEXT", 0),
                            chunkRecord(2, textPayload("a second, longer text"), "TEXT", 0)}));

   // Taken after the sample tree was made, so the count already includes that root. Loading may
   // add exactly one object to the root group, since the two children belong to the loaded root.
   const U32 rootGroupSize = Sim::getRootGroup()->size();
   SimChunk* root = loadBytes(bytes);
   ASSERT_NE(root, nullptr);
   EXPECT_EQ(Sim::getRootGroup()->size(), rootGroupSize + 1);
   EXPECT_EQ(root->getGroup(), Sim::getRootGroup());
   // SCHK is always a plain SimChunk (UnknownChunk reports the same code but is never mapped).
   EXPECT_STREQ(root->getClassName(), "SimChunk");
   ASSERT_EQ(root->size(), 2u);
   const char* texts[] = {"hello", "a second, longer text"};
   for (U32 i = 0; i < 2; i++)
   {
      TextChunk* text = dynamic_cast<TextChunk*>(root->at(i));
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->isProperlyAdded());
      EXPECT_STREQ(text->mText, texts[i]);
   }
   EXPECT_STREQ(root->getChunkName(), "SCHK");
}

TEST_F(ChunkFiles, CompressedIntegerWidths)
{
   struct Case
   {
      U32 value;
      S32 bits;
      U32 readBack;
   };
   // Each width is a short prefix plus the smallest field that holds the value. 15 fits 4 bits and
   // takes 2 + 4 = 6, while 16 needs the 8-bit field and takes 3 + 8 = 11; 65536 takes 5 + 24 = 29
   // and 16777216 takes 5 + 31 = 36.
   const Case cases[] = {{0, 1, 0}, {15, 6, 15}, {16, 11, 16}, {255, 11, 255}, {256, 20, 256}, {65535, 20, 65535},
                         {65536, 29, 65536}, {16777215, 29, 16777215}, {16777216, 36, 16777216},
                         {0x80000005u, 36, 5}}; // 31 bits: the top bit is lost
   for (const Case& c : cases)
   {
      U8 buffer[8] = {};
      BitStream stream(buffer, sizeof(buffer));
      ChunkFile::writeCompressedInt(stream, c.value);
      // This position counts bits, so it shows the exact width; the largest, 36 bits, fits easily
      // into the 8-byte buffer.
      EXPECT_EQ(stream.getCurPos(), c.bits) << c.value;
      stream.setCurPos(0);
      EXPECT_EQ(ChunkFile::readCompressedInt(stream), c.readBack);
   }
}

TEST_F(ChunkFiles, UnknownAndNewerChunks)
{
   const Bytes unknownPayload = {1, 2, 3, 4, 5};
   // Two ways for a chunk to be unknown: a code that nothing is mapped to, and a known code with
   // version 5 where 2 is the highest supported.
   const Bytes file = fileOf({chunkRecord(1, {}, "SCHK", 2), chunkRecord(7, unknownPayload, "ABCD", 0),
                              chunkRecord(5, textPayload("from a newer writer"), "TEXT", 0)});
   ConsoleCapture capture;
   SimChunk* root = loadBytes(file);
   ASSERT_NE(root, nullptr);
   EXPECT_TRUE(capture.contains("SimChunk::createChunkFromFourCC - encountered unknown fourCC 'ABCD'"));
   EXPECT_TRUE(capture.contains("ChunkFile::loadInner - found a 'TEXT' chunk with version 5; highest supported "
                                "version is 2. Treating as unknown chunk..."));
   ASSERT_EQ(root->size(), 2u);
   UnknownChunk* unknown = dynamic_cast<UnknownChunk*>(root->at(0));
   ASSERT_NE(unknown, nullptr);
   EXPECT_EQ(Bytes(unknown->getData(), unknown->getData() + unknown->getDataSize()), unknownPayload);
   // The newer TEXT chunk becomes an UnknownChunk although its payload here has the version 2
   // layout: the version number alone decides.
   EXPECT_NE(dynamic_cast<UnknownChunk*>(root->at(1)), nullptr);

   // Unknown chunks keep what they were loaded with, so saving writes the file back unchanged.
   EXPECT_EQ(saveToBytes(root), file);
}

TEST_F(ChunkFiles, NonChunkChildBecomesAPlaceholder)
{
   SimChunk* root = make<SimChunk>();
   // A SimGroup can be a child of a chunk without being a chunk itself, so it has no chunk data to
   // save.
   SimGroup* stranger = new SimGroup;
   stranger->registerObject();
   root->addObject(stranger);
   make<TextChunk>(root)->mText = StringTable->insert("after");

   ConsoleCapture capture;
   const Bytes bytes = saveToBytes(root);
   EXPECT_TRUE(capture.contains("ChunkFile::saveInner - got unexpected class 'SimGroup' as child of object " +
                                std::to_string(root->getId()) + "!"));
   // The placeholder carries a checksum of zero, which has to be given explicitly because
   // chunkRecord would otherwise compute one.
   const U32 zero = 0;
   // The root still counts two children. Without a record in the stranger's place, the loader
   // would take "after" for the first child and find nothing for the second.
   EXPECT_EQ(bytes, fileOf({chunkRecord(1, {}, "SCHK", 2), chunkRecord(0, {}, "", 0, &zero),
                            chunkRecord(2, textPayload("after"), "TEXT", 0)}));

   SimChunk* loaded = loadBytes(bytes);
   ASSERT_NE(loaded, nullptr);
   ASSERT_EQ(loaded->size(), 2u);
   EXPECT_NE(dynamic_cast<UnknownChunk*>(loaded->at(0)), nullptr);
   EXPECT_STREQ(dynamic_cast<TextChunk*>(loaded->at(1))->mText, "after");
}

TEST_F(ChunkFiles, HostileFilesLoadNothing)
{
   const U32 wrongCrc = 0x12345678;
   const Bytes good = fileOf({chunkRecord(1, {}, "SCHK", 1), chunkRecord(2, textPayload("payload"), "TEXT", 0)});
   Bytes badText = textPayload("x");
   // Only the lowest byte of the first length changes, from 1 to 255; the string's own prefix
   // stays 1. The checksum is computed from the altered bytes, so it matches and the false length
   // itself has to be caught.
   badText[0] = 0xFF; // a text length far beyond the payload
   struct Case
   {
      const char* name;
      Bytes file;
      const char* message; // printed when not null
   };
   // Each row spoils one thing and keeps the rest valid; the wrong magic, for instance, is
   // followed by the correct version. 0x7FFFFFFF is the largest size the compressed integers can
   // carry in 31 bits, and "child missing" promises two children but delivers one.
   std::vector<Case> cases = {
      {"from the future", fileOf({chunkRecord(1, {}, "SCHK", 0)}, 3),
       "ChunkFile::load - encountered file header version from the future!"},
      {"from the past", fileOf({chunkRecord(1, {}, "SCHK", 0)}, 1),
       "ChunkFile::load - encountered file header version from the past!"},
      {"wrong magic", Bytes{'Z', 'I', 'P', '!', 2, 0, 0, 0}, "ChunkFile::load - unexpected header value!"},
      {"huge payload size", fileOf({chunkRecord(1, {}, "SCHK", 0, nullptr, 0x7FFFFFFF)}), nullptr},
      {"huge child count", fileOf({chunkRecord(1, {}, "SCHK", 16777215)}), nullptr},
      {"child missing", fileOf({chunkRecord(1, {}, "SCHK", 2), chunkRecord(1, {}, "SCHK", 0)}), nullptr},
      {"checksum mismatch", fileOf({chunkRecord(1, {}, "SCHK", 1), chunkRecord(2, textPayload("x"), "TEXT", 0, &wrongCrc)}),
       "ChunkFile::loadInner - checksum mismatch in a 'TEXT' chunk!"},
      {"text longer than its payload", fileOf({chunkRecord(1, {}, "SCHK", 1), chunkRecord(2, badText, "TEXT", 0)}), nullptr},
   };
   // Every truncation of a good file.
   for (size_t length = 0; length < good.size(); length++)
      cases.push_back({"truncated", Bytes(good.begin(), good.begin() + S64(length)), nullptr});
   // A chain nested far deeper than any real tree.
   std::vector<Bytes> chain(400, chunkRecord(1, {}, "SCHK", 1));
   // The last record has no children, so the chain is complete and its depth is the only ground
   // for refusing it.
   chain.push_back(chunkRecord(1, {}, "SCHK", 0));
   cases.push_back({"nested 400 deep", fileOf(chain), "ChunkFile::loadInner - chunks nested deeper than 256 levels!"});

   for (const Case& c : cases)
   {
      // All truncated files share one name, so the size is what tells them apart in a failure
      // report.
      SCOPED_TRACE(testing::Message() << c.name << ", " << c.file.size() << " bytes");
      const U32 rootGroupSize = Sim::getRootGroup()->size();
      ConsoleCapture capture;
      EXPECT_EQ(loadBytes(c.file), nullptr);
      if (c.message)
      {
         EXPECT_TRUE(capture.contains(c.message));
      }
      // Every refusal must also be explained, including those without a fixed message: at least
      // one line of level 2 has to begin with one of the two class names.
      bool reported = false;
      for (const ConsoleCapture::Line& line : capture.lines())
         reported |= line.level == 2 && (line.text.rfind("ChunkFile::", 0) == 0 || line.text.rfind("TextChunk::", 0) == 0);
      EXPECT_TRUE(reported);
      // Nothing of a partial tree is left in the simulation.
      EXPECT_EQ(Sim::getRootGroup()->size(), rootGroupSize);
   }

   // The good file itself loads, so the cases above fail for their own fault.
   EXPECT_NE(loadBytes(good), nullptr);
}

TEST_F(ChunkFiles, LoaderIsRegisteredForTheExtension)
{
   SimChunk* root = sampleTree();
   const std::string path = mDirectory / "registered.chunk";
   ChunkFile file;
   file.mRoot = root;
   ASSERT_TRUE(file.save(path.c_str()));

   // No ChunkFile is named in this call; the resource manager has to find the loader from the
   // path's extension.
   ResourceObject* resource = ResourceManager::load(path.c_str());
   ASSERT_NE(resource, nullptr);
   ChunkFile* loaded = dynamic_cast<ChunkFile*>(resource->mInstance);
   ASSERT_NE(loaded, nullptr);
   ASSERT_NE(loaded->mRoot.get(), nullptr);
   // The root was made by the loader and not by the fixture's helpers, so it has to be recorded by
   // hand to be deleted at the end.
   track(loaded->mRoot);
   EXPECT_EQ(loaded->mRoot->size(), 2u);
   // Gives back the hold that load took on the resource.
   ResourceManager::unlock(resource);
}

TEST_F(ChunkFiles, ScriptFunctions)
{
   SimChunk* root = sampleTree();
   const std::string path = mDirectory / "script.chunk";
   const std::string id = std::to_string(root->getId());
   // The argument count includes the function's name, so two arguments make 3.
   EXPECT_STREQ(Con::executeFunctionArgs(3, "saveChunkFile", id.c_str(), path.c_str()), "1");
   {
      ConsoleCapture capture;
      EXPECT_STREQ(Con::executeFunctionArgs(3, "saveChunkFile", "noSuchChunk", path.c_str()), "0");
      EXPECT_TRUE(capture.contains("writeChunkFile - Unable to locate root chunk 'noSuchChunk'"));
   }

   // The script function returns the root's id as text, and "0" when loading fails.
   const S32 first = std::atoi(Con::executeFunctionArgs(2, "loadChunkFile", path.c_str()));
   SimChunk* loaded = dynamic_cast<SimChunk*>(Sim::findObjectById(SimObjectId(first)));
   ASSERT_NE(loaded, nullptr);
   // Recorded although the test deletes this chunk itself further down: TearDown then finds no
   // such object under the id and passes over it, while a check that ends the test early still
   // leaves nothing behind.
   track(loaded);
   EXPECT_EQ(loaded->size(), 2u);
   // Loaded once, the file is kept: the same chunks come back.
   EXPECT_EQ(std::atoi(Con::executeFunctionArgs(2, "loadChunkFile", path.c_str())), first);

   // Once the chunks are deleted the kept file has nothing to give: it is read again.
   loaded->deleteObject();
   const S32 again = std::atoi(Con::executeFunctionArgs(2, "loadChunkFile", path.c_str()));
   EXPECT_NE(again, 0);
   // A different id shows that new chunks were made, and not that the deleted root's id was handed
   // out again from the kept file.
   EXPECT_NE(again, first);
   SimChunk* reloaded = dynamic_cast<SimChunk*>(Sim::findObjectById(SimObjectId(again)));
   ASSERT_NE(reloaded, nullptr);
   track(reloaded);
   EXPECT_EQ(reloaded->size(), 2u);

   ConsoleCapture capture;
   const std::string missing = mDirectory / "missing.chunk";
   EXPECT_STREQ(Con::executeFunctionArgs(2, "loadChunkFile", missing.c_str()), "0");
   EXPECT_TRUE(capture.contains("loadChunkFile - failed to open '" + missing + "'"));
}
