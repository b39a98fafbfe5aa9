#pragma once
// An ordered list of material names, each with the texture that draws it. Shapes keep one (their
// own list derives from this class) and load its textures relative to the shape's directory.
//
// Stream forms: binary (a byte 1, a U32 count, then count names with a one-byte length), or text
// (one name per line, at most 1,024 characters, an empty line ends the list). Either way a name
// keeps only the part after its last slash or backslash.

#include "core/resManager.h"
#include "dgl/gTexManager.h"

#include <vector>

class Stream;

class MaterialList : public ResourceInstance
{
public:
   MaterialList() = default;
   MaterialList(const MaterialList& other);
   ~MaterialList() override;
   MaterialList& operator=(const MaterialList&) = delete;

   /// Loads the texture of one material (by name, or "path/name"); nothing when the index is out
   /// of range, the name is empty, or its texture already keeps a bitmap.
   virtual void load(U32 index, const char* path);
   /// Releases every name and texture.
   virtual void free();

   /// load for every material; false when some named material still has no texture.
   bool load(const char* path);
   /// Appends a material without a texture; its index.
   U32 add(const char* name);
   bool read(Stream& stream);

   U32 size() const { return U32(mMaterialNames.size()); }
   bool empty() const { return mMaterialNames.empty(); }
   const char* getMaterialName(U32 index) const { return index < size() ? mMaterialNames[index] : nullptr; }
   TextureHandle& getMaterial(U32 index) { return mMaterials[index]; }
   const TextureHandle& getMaterial(U32 index) const { return mMaterials[index]; }

   void setTextureKind(TextureKind kind) { mTextureKind = kind; }
   TextureKind getTextureKind() const { return mTextureKind; }
   void setClamp(bool clamp) { mClamp = clamp; }
   bool getClamp() const { return mClamp; }

protected:
   /// Owned copies; null for an unnamed slot (image-file-list materials borrow theirs).
   std::vector<char*> mMaterialNames;
   std::vector<TextureHandle> mMaterials;
   bool mClamp = false;
   TextureKind mTextureKind = PlainTexture;

private:
   bool readText(Stream& stream, char firstCharacter);
   bool readBinary(Stream& stream);
};

/// The name without its directories (after the last slash or backslash).
const char* materialBaseName(const char* name);
