/*
 * Owns a list of heap-allocated image entries and hands out the ids that scripts use to find them.
 * insert loads and numbers an image; the lookups by id and remove go through findPosition, because
 * an id says nothing about the position once an image has been removed. Entries are freed by
 * remove, which clear and, through it, the destructor also use.
 */
#include "gui/editor/guiImageList.h"

#include "console/console.h"
#include "core/stringFunctions.h"

IMPLEMENT_CONOBJECT(GuiImageList);

GuiImageList::~GuiImageList()
{
   clear();
}

S32 GuiImageList::insert(const char* path)
{
   if (!path || !*path)
      return -1;
   ImageEntry* entry = new ImageEntry;
   entry->path = StringTable->insert(path);
   entry->texture = TextureHandle(entry->path, PlainTexture);
   entry->object = entry->texture.getObject();
   // A failed load drops its entry before an id is taken, so failures leave no gaps in the
   // numbering.
   if (!entry->object)
   {
      delete entry;
      return -1;
   }
   entry->id = ++mNextImageId;
   mImages.push_back(entry);
   return entry->id;
}

S32 GuiImageList::getIndex(const char* path) const
{
   for (const ImageEntry* entry : mImages)
      if (Str::compareNoCase(entry->path, path ? path : "") == 0)
         return entry->id;
   return -1;
}

S32 GuiImageList::findPosition(S32 id) const
{
   // After id 1 of 1, 2 and 3 is removed, id 2 is found at position 0.
   for (U32 i = 0; i < mImages.size(); i++)
      if (mImages[i]->id == id)
         return S32(i);
   return -1;
}

const char* GuiImageList::getImagePath(S32 id) const
{
   const S32 position = findPosition(id);
   return position < 0 ? "" : mImages[U32(position)]->path;
}

TextureObject* GuiImageList::getTexture(S32 id) const
{
   const S32 position = findPosition(id);
   return position < 0 ? nullptr : mImages[U32(position)]->object;
}

bool GuiImageList::remove(S32 id)
{
   const S32 position = findPosition(id);
   if (position < 0)
      return false;
   ImageEntry* entry = mImages[U32(position)];
   entry->texture.unlock();
   delete entry;
   mImages.erase(U32(position));
   return true;
}

void GuiImageList::clear()
{
   // remove erases the entry it frees, so the front is another image each time round until none is
   // left.
   while (!mImages.empty())
      remove(mImages[0]->id);
   // An id that a script kept from before can now name a different image.
   mNextImageId = 0;
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(GuiImageList, insert, S32, 3, 3, "(path) Loads an image and adds it; its id, or -1.")
{
   return object->insert(argv[2]);
}

CONSOLE_METHOD(GuiImageList, getIndex, S32, 3, 3, "(path) The id of the first image of that path, or -1.")
{
   return object->getIndex(argv[2]);
}

CONSOLE_METHOD(GuiImageList, getImage, const char*, 3, 3, "(index) The path of the image with that id.")
{
   return object->getImagePath(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiImageList, remove, bool, 3, 3, "(index) Removes the image with that id.")
{
   return object->remove(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiImageList, clear, bool, 2, 2, "() Removes every image.")
{
   object->clear();
   return true;
}

CONSOLE_METHOD(GuiImageList, count, S32, 2, 2, "() The number of images.")
{
   return S32(object->count());
}
