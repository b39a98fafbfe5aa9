/*
 * Checks for a display device before making any dgl call.
 */
#include "scene/hardware.h"

#include "dgl/dgl.h"
#include "platform/platformVideo.h"

S32 getHardwareMaxTextureSize()
{
   if (!Video::getCurrentDevice())
      return 0;
   return dglGetMaxTextureSize();
}
