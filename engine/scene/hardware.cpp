#include "scene/hardware.h"

#include "gl/platformGL.h"
#include "platform/platformVideo.h"

S32 getHardwareMaxTextureSize()
{
   if (!Video::getCurrentDevice() || !OpenGL::isLoaded())
      return 0;
   GLint size = 0;
   glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
   return S32(size);
}
