#pragma once
// z2dObjectStream: the one scheme by which every saveable 2D class writes and reads itself. A
// class's stream is a header (the four-letter ID as a little-endian S32, then the S32 version)
// followed by the body that version's writer produced. Each class keeps a version table, one row
// per version it still reads; it always writes the table's last row. A derived class's stream is
// its base's whole stream followed by its own header and body.
//
// Every message of the scheme carries the class's own name before "::", so a log says which
// class of a chain failed. Deprecated versions still load; they warn only while
// $pref::Z2D::warnFileDeprecated is true.
//
// Each class in a chain keeps its own serialise key (z2dStreamKey): a save under the key it
// already holds writes nothing and succeeds, so an object reached twice in one save is written
// once. Keys come from the scene graph's counter, which every save increments first.
//
// How a kind adds its stream (a z2dStaticSprite, say, with "2DSS" version 3):
//
//   // in the class:
//   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
//   bool saveStream(Stream& stream, U32 key, U32 serial) override;
//   z2dStreamKey mSpriteStreamKey;
//
//   // in scene/kinds/staticSpriteStream.cpp:
//   static bool readVersion3(z2dStaticSprite& sprite, z2dStreamReader& in, const z2dStreamContext& context);
//   static bool writeVersion3(z2dStaticSprite& sprite, z2dStreamWriter& out, U32 key, U32 serial);
//   static const z2dStreamVersion<z2dStaticSprite> kVersions[] = {{3, false, readVersion3, writeVersion3}};
//   static const z2dStreamClass kClass{"z2dStaticSprite", z2dStreamId("2DSS")};
//
//   bool z2dStaticSprite::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
//   {
//      if (!Parent::loadStream(stream, graph, loaded, isCopy))
//         return false;
//      return z2dLoadVersionedStream(*this, kClass, kVersions, stream, {graph, &loaded, isCopy});
//   }
//   bool z2dStaticSprite::saveStream(Stream& stream, U32 key, U32 serial)
//   {
//      if (!mSpriteStreamKey.claim(key))
//         return true;
//      if (!Parent::saveStream(stream, key, serial))
//         return false;
//      return z2dSaveVersionedStream(*this, kClass, kVersions, stream, key, serial);
//   }
//
// A reader reads every value of its version first (through z2dStreamReader, which refuses
// non-finite floats and counts the stream does not hold) and changes the object only after the
// whole body arrived, so a failed read leaves the object as it was.

#include "core/stream.h"
#include "math/mPoint2.h"
#include "platform/types.h"

#include <cmath>
#include <cstddef>
#include <vector>

class z2dSceneGraph;
class z2dLoadedObjects; // scene/loadedObjects.h, above this leaf: it holds scene objects
class ColorF;

/// The four letters of a stream ID as the integer whose little-endian bytes read them in order.
constexpr U32 z2dStreamId(const char (&letters)[5])
{
   return U32(U8(letters[0])) | (U32(U8(letters[1])) << 8) | (U32(U8(letters[2])) << 16) |
          (U32(U8(letters[3])) << 24);
}

/// Serialise keys start here and the scene graph's counter increments before each save, so the
/// first key a save uses is one above it and never matches a fresh object.
constexpr U32 z2dFirstSerialiseKey = 1;

/// The serialise key counter, incremented before each use: the first key handed out is 3.
U32 z2dNextSerialiseKey();
/// The last key handed out (2 before the first).
U32 z2dCurrentSerialiseKey();

/// One class's key of its last save. Each class of a derivation chain has its own.
class z2dStreamKey
{
public:
   /// False when key is the one already held (the object was written with it); otherwise holds
   /// key and answers true.
   bool claim(U32 key)
   {
      if (key == mLast)
         return false;
      mLast = key;
      return true;
   }
   U32 get() const { return mLast; }

private:
   U32 mLast = z2dFirstSerialiseKey;
};

/// What a reader is given besides the stream: the scene graph the object is read into, the
/// objects read so far, and whether this is a copy or clone (true) or a scene file (false).
struct z2dStreamContext
{
   z2dSceneGraph* graph = nullptr;
   z2dLoadedObjects* loaded = nullptr;
   bool isCopy = false;
};

/// Reads values in order and remembers the first failure, so a reader can read a whole body and
/// test once. Floats that are not finite fail the read: nothing in a 2D object has a meaning for
/// them and they would poison every later computation.
class z2dStreamReader
{
public:
   explicit z2dStreamReader(Stream& stream) : mStream(stream) {}

   bool ok() const { return mOk; }
   Stream& stream() { return mStream; }

   z2dStreamReader& read(bool& value) { return step(mStream.read(&value)); }
   z2dStreamReader& read(U8& value) { return step(mStream.read(&value)); }
   z2dStreamReader& read(S32& value) { return step(mStream.read(&value)); }
   z2dStreamReader& read(U32& value) { return step(mStream.read(&value)); }
   /// Fails for NaN and infinities.
   z2dStreamReader& read(F32& value);
   z2dStreamReader& read(Point2F& value);
   z2dStreamReader& read(ColorF& value);
   /// A one-byte length and that many bytes; fails when they did not all arrive.
   z2dStreamReader& readString(char (&buffer)[256]);
   /// An S32 count that must lie in 0..maxCount and whose items (bytesPerItem each) the stream
   /// must still hold, so a damaged count never becomes a large allocation.
   z2dStreamReader& readCount(S32& count, S32 maxCount, U32 bytesPerItem);
   /// The bytes the stream still holds past its position (a stream that cannot tell: all).
   U32 bytesLeft();
   /// Marks the read failed (a value that arrived but is out of range).
   void fail() { mOk = false; }

private:
   z2dStreamReader& step(bool succeeded)
   {
      if (!succeeded)
         mOk = false;
      return *this;
   }

   Stream& mStream;
   bool mOk = true;
};

/// Writes values in order and remembers the first failure.
class z2dStreamWriter
{
public:
   explicit z2dStreamWriter(Stream& stream) : mStream(stream) {}

   bool ok() const { return mOk; }
   Stream& stream() { return mStream; }

   z2dStreamWriter& write(bool value) { return step(mStream.write(value)); }
   z2dStreamWriter& write(U8 value) { return step(mStream.write(value)); }
   z2dStreamWriter& write(S32 value) { return step(mStream.write(value)); }
   z2dStreamWriter& write(U32 value) { return step(mStream.write(value)); }
   z2dStreamWriter& write(F32 value) { return step(mStream.write(value)); }
   z2dStreamWriter& write(const Point2F& value);
   z2dStreamWriter& write(const ColorF& value);
   /// A one-byte length (at most 255) and the bytes.
   z2dStreamWriter& writeString(const char* text);
   /// For a nested stream written by another class's saveStream.
   z2dStreamWriter& require(bool succeeded) { return step(succeeded); }

private:
   z2dStreamWriter& step(bool succeeded)
   {
      if (!succeeded)
         mOk = false;
      return *this;
   }

   Stream& mStream;
   bool mOk = true;
};

/// The class a stream belongs to: the name its messages carry and its four-letter ID.
struct z2dStreamClass
{
   const char* name;
   U32 headerId;
};

/// One row of a class's version table.
template <class Object>
struct z2dStreamVersion
{
   S32 version;
   bool deprecated;
   bool (*reader)(Object& object, z2dStreamReader& in, const z2dStreamContext& context);
   bool (*writer)(Object& object, z2dStreamWriter& out, U32 key, U32 serial);
};

// ---- the scheme's messages, each with the class's name before "::" ----------------------------
namespace z2dStreamMessages
{
   void invalidHeaderId(const char* className);
   void noLoadHandler(const char* className, S32 version);
   void loadingDeprecated(const char* className, S32 version);
   void couldNotSaveHeader(const char* className);
   void noSaveHandler(const char* className, S32 version);
   void savingDeprecated(const char* className, S32 version);
   /// $pref::Z2D::warnFileDeprecated, read as a boolean (false when unset).
   bool warnDeprecated();
}

/// Reads the header; false (without a message) when it did not arrive, false with the class's
/// message for another ID. version receives the stored version.
bool z2dReadStreamHeader(Stream& stream, const z2dStreamClass& desc, S32& version);
/// Writes the header; false with the class's message when a write failed.
bool z2dWriteStreamHeader(Stream& stream, const z2dStreamClass& desc, S32 version);

/// Steps 2 to 6 of loading one class's stream: header, version row, deprecation warning, reader.
template <class Object, std::size_t Rows>
bool z2dLoadVersionedStream(Object& object, const z2dStreamClass& desc, const z2dStreamVersion<Object> (&table)[Rows],
                            Stream& stream, const z2dStreamContext& context)
{
   S32 version = 0;
   if (!z2dReadStreamHeader(stream, desc, version))
      return false;
   for (const z2dStreamVersion<Object>& row : table)
   {
      if (row.version != version)
         continue;
      if (row.deprecated && z2dStreamMessages::warnDeprecated())
         z2dStreamMessages::loadingDeprecated(desc.name, version);
      z2dStreamReader in(stream);
      return row.reader(object, in, context) && in.ok();
   }
   z2dStreamMessages::noLoadHandler(desc.name, version);
   return false;
}

/// Steps 3 to 5 of saving one class's stream: header with the current (last) version, its row,
/// deprecation warning, writer. The caller has claimed the key and saved its base first.
template <class Object, std::size_t Rows>
bool z2dSaveVersionedStream(Object& object, const z2dStreamClass& desc, const z2dStreamVersion<Object> (&table)[Rows],
                            Stream& stream, U32 key, U32 serial)
{
   static_assert(Rows > 0, "a stream class writes the last row of its table");
   const z2dStreamVersion<Object>& current = table[Rows - 1];
   if (!z2dWriteStreamHeader(stream, desc, current.version))
      return false;
   if (current.deprecated && z2dStreamMessages::warnDeprecated())
      z2dStreamMessages::savingDeprecated(desc.name, current.version);
   z2dStreamWriter out(stream);
   return current.writer(object, out, key, serial) && out.ok();
}
