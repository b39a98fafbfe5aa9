// The script functions of the texture manager (group "OpenGLTex").

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"

#include <algorithm>

// Functions up to the matching end macro belong to this group; they turn the script's text into a
// value and pass it to TextureManager or GL.
CONSOLE_FUNCTION_GROUP_BEGIN(OpenGLTex, "Functions controlling OpenGL parameters.");

CONSOLE_FUNCTION(setOpenGLMipReduction, void, 2, 2, "(reductionVal) Mip levels skipped by mip-mapped textures (0-5).")
{
   TextureManager::setMipReduction(Str::toInt(argv[1]));
}

CONSOLE_FUNCTION(setOpenGLSkyMipReduction, void, 2, 2, "(reductionVal) Mip levels skipped by sky textures (0-5).")
{
   TextureManager::setSkyMipReduction(Str::toInt(argv[1]));
}

CONSOLE_FUNCTION(setOpenGLInteriorMipReduction, void, 2, 2,
                 "(reductionVal) Mip levels skipped by interior textures (0-5).")
{
   TextureManager::setInteriorMipReduction(Str::toInt(argv[1]));
}

CONSOLE_FUNCTION(setOpenGLTextureCompressionHint, void, 2, 2,
                 "(hint) GL_FASTEST, GL_NICEST or anything else for GL_DONT_CARE.")
{
   // Any text that matches neither name, case ignored, leaves this default.
   GLenum hint = GL_DONT_CARE;
   if (Str::compareNoCase(argv[1], "GL_FASTEST") == 0)
      hint = GL_FASTEST;
   else if (Str::compareNoCase(argv[1], "GL_NICEST") == 0)
      hint = GL_NICEST;
   TextureManager::setCompressionHint(hint);
   // The manager has the hint either way, but GL knows this enum only with texture compression and
   // would raise an error without it.
   if (glCapTextureCompression())
      glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, hint);
}

CONSOLE_FUNCTION(setOpenGLAnisotropy, void, 2, 2, "(value) Anisotropic filtering, 0 to the device's maximum.")
{
   // With a device maximum of 16, a request for 20 gives 16 and -1 gives 0.
   const F32 value = std::clamp(Str::toFloat(argv[1]), 0.0f, OpenGL::gExtensionState.maxAnisotropy);
   // Stores the clamped value, not the script's, even on a device without anisotropic filtering.
   Con::setFloatVariable("$pref::OpenGL::textureAnisotropy", value);
   if (OpenGL::gExtensionState.anisotropic)
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, OpenGL::gExtensionState.maxAnisotropy * value);
}

CONSOLE_FUNCTION_GROUP_END(OpenGLTex);

// TextureHandle::unlock leaves a holding texture alive at zero references; this call is how a
// script gets rid of those.
CONSOLE_FUNCTION(clearTextureHolds, S32, 1, 1, "() Frees held textures nobody uses; returns how many.")
{
   return TextureManager::clearHolds();
}

CONSOLE_FUNCTION(flushTextureCache, void, 1, 1, "() Releases every GL texture and re-creates it.")
{
   TextureManager::flush();
}
