#pragma once
// GuiImageList: a numbered list of textures loaded by file name, for tool scripts that show icons
// by number. Ids count up from 1 per list and are not reused until the list is cleared.

#include "sim/simObject.h"
#include "core/stringTable.h"
#include "core/tVector.h"
#include "dgl/gTexManager.h"

class GuiImageList : public SimObject
{
   typedef SimObject Parent;

public:
   struct ImageEntry
   {
      InternedString path;
      TextureHandle texture;
      TextureObject* object;
      S32 id;
   };

   GuiImageList() = default;
   ~GuiImageList() override;
   DECLARE_CONOBJECT(GuiImageList);

   /// Loads the texture and appends it; its id, or -1 for an empty path or a file that does not
   /// load.
   S32 insert(const char* path);
   /// The id of the first image of that path (letter case ignored), or -1.
   S32 getIndex(const char* path) const;
   /// The path of the image with that id, or "".
   const char* getImagePath(S32 id) const;
   /// The texture of the image with that id, or null.
   TextureObject* getTexture(S32 id) const;
   /// Releases and removes the image with that id; false when there is none.
   bool remove(S32 id);
   /// Removes every image; ids start again from 1.
   void clear();
   U32 count() const { return mImages.size(); }

private:
   S32 findPosition(S32 id) const;

   Vector<ImageEntry*> mImages;
   S32 mNextImageId = 0;
};
