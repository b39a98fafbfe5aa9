/*
 * Keeps material names and their textures in two parallel vectors, where one index means the same
 * material in both. read() empties the list and fills it through add() from the binary or text
 * form, leaving the textures unset; load() afterwards gives the named slots their textures. Names
 * added here are heap copies from copyName, and free() deletes them, so a name that some other
 * code owns must be out of the table before this class's free() runs.
 */
#include "dgl/materialList.h"

#include "core/stream.h"
#include "core/stringFunctions.h"

#include <cstdio>
#include <cstring>

namespace
{
   char* copyName(const char* name)
   {
      if (!name)
         return nullptr;
      const size_t length = std::strlen(name);
      char* copy = new char[length + 1];
      std::memcpy(copy, name, length + 1);
      return copy;
   }
}

const char* materialBaseName(const char* name)
{
   // The result points into name, so it lives only as long as name does. "a/b\c.png" gives
   // "c.png", and a name that ends in a slash gives an empty string.
   const char* base = name;
   for (const char* c = name; *c; ++c)
      if (*c == '/' || *c == '\\')
         base = c + 1;
   return base;
}

MaterialList::MaterialList(const MaterialList& other)
   : mMaterials(other.mMaterials), mClamp(other.mClamp), mTextureKind(other.mTextureKind)
{
   // Both lists delete their names in free(), so the copy needs its own strings; the texture
   // handles copied above share their objects.
   mMaterialNames.reserve(other.mMaterialNames.size());
   for (const char* name : other.mMaterialNames)
      mMaterialNames.push_back(copyName(name));
}

MaterialList::~MaterialList()
{
   // The derived list has already freed its own tables and borrowed names by now.
   MaterialList::free();
}

void MaterialList::load(U32 index, const char* path)
{
   if (index >= size())
      return;
   TextureHandle& handle = mMaterials[index];
   if (handle.getBitmap())
      return;
   const char* name = mMaterialNames[index];
   if (!name || !*name)
      return;
   if (path)
   {
      char buffer[512];
      std::snprintf(buffer, sizeof(buffer), "%s/%s", path, name);
      handle.set(buffer, mTextureKind, mClamp);
   }
   else
      handle.set(name, mTextureKind, mClamp);
}

bool MaterialList::load(const char* path)
{
   // Goes through the virtual load, so a derived list's override handles each slot.
   for (U32 i = 0; i < size(); i++)
      load(i, path);
   // The single load reports nothing, so a second pass looks for failures. Unnamed slots are
   // skipped and do not count as failed.
   for (U32 i = 0; i < size(); i++)
      if (mMaterialNames[i] && *mMaterialNames[i] && mMaterials[i].isNull())
         return false;
   return true;
}

void MaterialList::free()
{
   for (char* name : mMaterialNames)
      delete[] name;
   mMaterialNames.clear();
   mMaterials.clear();
}

U32 MaterialList::add(const char* name)
{
   mMaterialNames.push_back(copyName(name));
   mMaterials.emplace_back();
   return size() - 1;
}

bool MaterialList::read(Stream& stream)
{
   free();
   U8 format = 0;
   // Any first byte other than 1 is already the first character of the first text line, so it is
   // handed on instead of being lost.
   if (stream.read(&format) && format != 1)
      return readText(stream, char(format));
   return readBinary(stream);
}

bool MaterialList::readText(Stream& stream, char firstCharacter)
{
   char line[1025];
   line[0] = firstCharacter;
   // The first line is empty here, which ends the list; reading on would take the second line for
   // the first name.
   if (firstCharacter == '\n')
      line[0] = 0;
   else
      stream.readLine(line + 1, sizeof(line) - 1);
   for (;;)
   {
      // A carriage return the line reader left behind is not part of the name.
      const size_t length = std::strlen(line);
      if (length && line[length - 1] == '\r')
         line[length - 1] = 0;
      if (!line[0])
         break;
      add(materialBaseName(line));
      // Checked after add, so a last name that runs into the end of the stream is still kept.
      if (stream.getStatus() != Stream::Ok)
         break;
      stream.readLine(line, sizeof(line));
   }
   return stream.getStatus() == Stream::Ok || stream.getStatus() == Stream::EOS;
}

bool MaterialList::readBinary(Stream& stream)
{
   U32 count = 0;
   if (!stream.read(&count))
      return false;
   // Every name takes at least its length byte, so a count the stream cannot hold is damage.
   const U32 left = stream.getStreamSize() - stream.getPosition();
   if (count > left)
      return false;
   // Room for the longest name a one-byte length allows, 255 characters, and its terminator.
   char name[256];
   for (U32 i = 0; i < count; i++)
   {
      stream.readString(name);
      // Names added before the failure stay in the list, so a caller that gets false may still
      // hold part of it.
      if (!name[0] || stream.getStatus() != Stream::Ok)
         return false;
      add(materialBaseName(name));
   }
   return stream.getStatus() == Stream::Ok;
}
