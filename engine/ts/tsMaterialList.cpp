#include "ts/tsMaterialList.h"

#include "core/stream.h"
#include "core/stringFunctions.h"
#include "ts/tsShape.h"

#include <cstring>

TSMaterialList::TSMaterialList(const TSMaterialList& other)
   : MaterialList(other), mFlags(other.mFlags), mReflectanceMaps(other.mReflectanceMaps), mBumpMaps(other.mBumpMaps),
     mDetailMaps(other.mDetailMaps), mDetailScales(other.mDetailScales), mReflectionAmounts(other.mReflectionAmounts)
{
   // The base copy duplicated every name; an image-file-list slot's name is its current frame's,
   // which the copy may keep as its own.
}

TSMaterialList::~TSMaterialList()
{
   TSMaterialList::free();
}

void TSMaterialList::free()
{
   // IFL slots borrow their frame's name (remap), so they must not free it.
   for (U32 i = 0; i < size() && i < mFlags.size(); i++)
      if (mFlags[i] & IflMaterial)
      {
         bool borrowed = false;
         for (U32 j = 0; j < size(); j++)
            if (j != i && mMaterialNames[j] == mMaterialNames[i])
               borrowed = true;
         if (borrowed)
            mMaterialNames[i] = nullptr;
      }
   mFlags.clear();
   mReflectanceMaps.clear();
   mBumpMaps.clear();
   mDetailMaps.clear();
   mDetailScales.clear();
   mReflectionAmounts.clear();
   Parent::free();
}

void TSMaterialList::load(U32 index, const char* path)
{
   if (index >= size())
      return;
   const U32 flags = getFlags(index);
   // Auxiliary maps and frame materials load as the kind their flags ask for, like any other.
   if (flags & NoMipMap)
      mTextureKind = PlainTexture;
   else if (flags & MipMapZeroBorder)
      mTextureKind = ZeroBorderMipTexture;
   else
      mTextureKind = HeldMipTexture;
   Parent::load(index, path);
}

bool TSMaterialList::read(Stream& stream)
{
   if (!Parent::read(stream))
      return false;
   const S32 version = TSShape::smReadVersion;
   const U32 count = size();
   // Every table needs at least a word per material from here on (or none for old versions).
   mFlags.assign(count, 0);
   mReflectanceMaps.assign(count, -1);
   mBumpMaps.assign(count, -1);
   mDetailMaps.assign(count, -1);
   mDetailScales.assign(count, 1.0f);
   mReflectionAmounts.assign(count, 1.0f);
   bool ok = true;
   if (version > 1)
      for (U32 i = 0; i < count; i++)
         ok &= stream.read(&mFlags[i]);
   else
      for (U32& flags : mFlags)
         flags = SWrap | TWrap;
   if (version > 4)
   {
      for (U32 i = 0; i < count; i++)
         ok &= stream.read(&mReflectanceMaps[i]);
      for (U32 i = 0; i < count; i++)
         ok &= stream.read(&mBumpMaps[i]);
      for (U32 i = 0; i < count; i++)
         ok &= stream.read(&mDetailMaps[i]);
   }
   else
      for (U32 i = 0; i < count; i++)
         mReflectanceMaps[i] = S32(i);
   if (version > 11)
      for (U32 i = 0; i < count; i++)
         ok &= stream.read(&mDetailScales[i]);
   if (version > 20)
      for (U32 i = 0; i < count; i++)
         ok &= stream.read(&mReflectionAmounts[i]);
   if (version < 16)
      for (U32& flags : mFlags)
         if (flags & Translucent)
            flags |= NeverEnvMap;
   // An IFL slot's own name is the list file's, not a texture's: it shows frames instead.
   for (U32 i = 0; i < count; i++)
   {
      char*& name = mMaterialNames[i];
      bool ifl = (mFlags[i] & IflMaterial) != 0;
      if (!ifl && version < 6 && name)
      {
         const size_t length = std::strlen(name);
         ifl = length >= 4 && Str::compareNoCase(name + length - 4, ".ifl") == 0;
      }
      if (ifl)
      {
         delete[] name;
         name = nullptr;
      }
   }
   return ok && stream.getStatus() == Stream::Ok;
}

void TSMaterialList::write(Stream& stream) const
{
   stream.write(U8(1));
   stream.write(U32(size()));
   for (U32 i = 0; i < size(); i++)
      stream.writeString(mMaterialNames[i] ? mMaterialNames[i] : "");
   for (U32 flags : mFlags)
      stream.write(flags);
   for (S32 map : mReflectanceMaps)
      stream.write(map);
   for (S32 map : mBumpMaps)
      stream.write(map);
   for (S32 map : mDetailMaps)
      stream.write(map);
   for (F32 scale : mDetailScales)
      stream.write(scale);
   for (F32 amount : mReflectionAmounts)
      stream.write(amount);
}

TextureHandle* TSMaterialList::getReflectionMap(U32 index)
{
   if (index >= mReflectanceMaps.size() || mReflectanceMaps[index] < 0 || U32(mReflectanceMaps[index]) >= size())
      return nullptr;
   return &mMaterials[U32(mReflectanceMaps[index])];
}

TextureHandle* TSMaterialList::getDetailMap(U32 index)
{
   if (index >= mDetailMaps.size() || mDetailMaps[index] < 0 || U32(mDetailMaps[index]) >= size())
      return nullptr;
   return &mMaterials[U32(mDetailMaps[index])];
}

void TSMaterialList::push(const char* name, U32 flags, S32 reflectance, S32 bump, S32 detail, F32 detailScale,
                          F32 reflectionAmount)
{
   const U32 index = add(name);
   mFlags.push_back(flags);
   mReflectanceMaps.push_back(reflectance == -1 ? S32(index) : reflectance);
   mBumpMaps.push_back(bump);
   mDetailMaps.push_back(detail);
   mDetailScales.push_back(detailScale);
   mReflectionAmounts.push_back(reflectionAmount);
}

void TSMaterialList::remap(U32 slot, U32 frameMaterial)
{
   if (slot >= size() || frameMaterial >= size())
      return;
   mMaterials[slot] = mMaterials[frameMaterial];
   if (mMaterialNames[slot] == mMaterialNames[frameMaterial])
      return;
   // A name the slot owns (a copied list copies every name) goes; a borrowed one is its frame's.
   bool borrowed = false;
   for (U32 i = 0; i < size() && !borrowed; i++)
      borrowed = i != slot && mMaterialNames[i] == mMaterialNames[slot];
   if (!borrowed)
      delete[] mMaterialNames[slot];
   mMaterialNames[slot] = mMaterialNames[frameMaterial];
}
