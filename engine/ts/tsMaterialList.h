#pragma once
// A shape's material list: the names and textures of the base list, with per-material flags, the
// indexes of the auxiliary maps (reflectance, bump, detail) and two scalars. Image-file-list
// materials show one frame of a list of frame materials at a time (remap).

#include "dgl/materialList.h"

#include <vector>

class TSMaterialList : public MaterialList
{
   typedef MaterialList Parent;

public:
   /// Material flags.
   enum : U32
   {
      SWrap = 0x1,
      TWrap = 0x2,
      Translucent = 0x4,
      Additive = 0x8,
      Subtractive = 0x10,
      SelfIlluminating = 0x20,
      NeverEnvMap = 0x40,
      NoMipMap = 0x80,
      MipMapZeroBorder = 0x100,
      IflMaterial = 0x08000000,
      IflFrame = 0x10000000,
      DetailMapOnly = 0x20000000,
      BumpMapOnly = 0x40000000,
      ReflectanceMapOnly = 0x80000000,
      AuxiliaryMap = DetailMapOnly | BumpMapOnly | ReflectanceMapOnly,
   };

   TSMaterialList() = default;
   TSMaterialList(const TSMaterialList& other);
   ~TSMaterialList() override;

   /// Loads one material's texture with the kind its flags ask for (0 without mip-maps, 11 with
   /// zeroed borders, 4 otherwise).
   void load(U32 index, const char* path) override;
   using Parent::load;
   void free() override;

   /// The base list, then the tables the global read version of shapes has.
   bool read(Stream& stream);
   void write(Stream& stream) const;

   U32 getFlags(U32 index) const { return index < mFlags.size() ? mFlags[index] : 0; }
   void setFlags(U32 index, U32 value)
   {
      if (index < mFlags.size())
         mFlags[index] = value;
   }
   S32 getReflectanceMapIndex(U32 index) const { return mReflectanceMaps[index]; }
   S32 getBumpMapIndex(U32 index) const { return mBumpMaps[index]; }
   S32 getDetailMapIndex(U32 index) const { return mDetailMaps[index]; }
   F32 getDetailScale(U32 index) const { return mDetailScales[index]; }
   F32 getReflectionAmount(U32 index) const { return mReflectionAmounts[index]; }
   /// The texture of the material's reflectance or detail map, or null.
   TextureHandle* getReflectionMap(U32 index);
   TextureHandle* getDetailMap(U32 index);

   /// Appends a material; reflectance -1 means the new material itself.
   void push(const char* name, U32 flags, S32 reflectance = -1, S32 bump = -1, S32 detail = -1,
             F32 detailScale = 1.0f, F32 reflectionAmount = 1.0f);
   /// The slot shows the frame material: its texture and (borrowed) name; flags stay.
   void remap(U32 slot, U32 frameMaterial);

private:
   std::vector<U32> mFlags;
   std::vector<S32> mReflectanceMaps;
   std::vector<S32> mBumpMaps;
   std::vector<S32> mDetailMaps;
   std::vector<F32> mDetailScales;
   std::vector<F32> mReflectionAmounts;
};
