/*
 * Ties a temporary user folder to the texture manager's life: the constructor sets both up, and
 * end(), called directly or by the destructor, undoes them.
 */
#include "support/textureTestSupport.h"

#include "core/resManager.h"
#include "dgl/gTexManager.h"

#include <cstdlib>

TestTextureManager::TestTextureManager()
{
   // Left empty when the variable was unset, so that end() unsets it again.
   if (const char* previous = std::getenv("XDG_DATA_HOME"))
      mPreviousUserData = previous;
   setenv("XDG_DATA_HOME", mUserData.path().c_str(), 1);
   if (!TextureManager::isCreated())
      TextureManager::create();
}

void TestTextureManager::end()
{
   if (mEnded)
      return;
   mEnded = true;
   if (ResourceManager::isCreated())
      ResourceManager::purge();
   if (TextureManager::isCreated())
   {
      TextureManager::preDestroy();
      TextureManager::destroy();
   }
   if (mPreviousUserData)
      setenv("XDG_DATA_HOME", mPreviousUserData->c_str(), 1);
   else
      unsetenv("XDG_DATA_HOME");
}
