// The extension scan: what the current rendering context offers, read once a device's context is
// current.

#include "gl/platformGL.h"

#include "console/console.h"
#include "host/glContext.h"

#include <cstring>

namespace
{
   // Fills the shared extension state from the driver's extension string, binds the matching
   // function groups, reports the result on the console and publishes some flags as script
   // variables. A table pairs each bindable extension with its flag and group, so one loop sets
   // the flags and collects the bits for a single bind. Limits are queried only after their flag
   // is known, and swap control is settled separately before the report. A null extension string
   // makes every lookup answer false.
   bool offers(const char* extensions, const char* name)
   {
      return extensions && std::strstr(extensions, name) != nullptr;
   }
}

bool OpenGL::initExtensions()
{
   ExtensionState& state = gExtensionState;
   // Needs a current context; without one glGetString returns null.
   const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
   state.metricsClass = 0;

   // Flags whose functions need binding, collecting the groups to bind.
   U32 groups = 0;
   // The pointer to member lets one loop write a different flag of the state for each row.
   struct Bound
   {
      bool ExtensionState::*flag;
      const char* name;
      U32 group;
   };
   // A group of 0 marks an extension that only adds texture formats and has no functions to bind.
   // Two names lack the GL_ prefix and still match, because the lookup searches for a substring.
   static const Bound kBound[] = {
      {&ExtensionState::palettedTexture, "GL_EXT_paletted_texture", ExtPalettedTexture},
      {&ExtensionState::compiledVertexArray, "GL_EXT_compiled_vertex_array", ExtCompiledVertexArray},
      {&ExtensionState::multitexture, "GL_ARB_multitexture", ExtMultitexture},
      {&ExtensionState::blendColor, "GL_EXT_blend_color", ExtBlendColor},
      {&ExtensionState::blendMinMax, "GL_EXT_blend_minmax", ExtBlendMinMax},
      {&ExtensionState::fogCoord, "GL_EXT_fog_coord", ExtFogCoord},
      {&ExtensionState::s3tc, "GL_EXT_texture_compression_s3tc", 0},
      {&ExtensionState::arbTextureCompression, "GL_ARB_texture_compression", ExtTextureCompression},
      {&ExtensionState::vertexArrayRange, "NV_vertex_array_range", ExtVertexArrayRange},
      {&ExtensionState::fxt1, "3DFX_texture_compression_FXT1", 0},
   };
   for (const Bound& bound : kBound)
   {
      state.*bound.flag = offers(extensions, bound.name);
      if (state.*bound.flag)
         groups |= bound.group;
   }
   // Runs once, after all the groups are collected. A failure only warns, and the scan goes on.
   if (!bindExtensionFunctions(groups))
      Con::warn("You are missing some OpenGL Extensions.  This is bad.");

   // These extensions add enum values and no functions, so they stay out of the bind table.
   state.packedPixels = offers(extensions, "GL_EXT_packed_pixels");
   state.textureEnvCombine = offers(extensions, "GL_EXT_texture_env_combine");
   // Either name is enough, since both extensions define the same clamp mode.
   state.edgeClamp = offers(extensions, "GL_EXT_texture_edge_clamp") ||
                     offers(extensions, "GL_SGIS_texture_edge_clamp");
   state.textureEnvAdd = offers(extensions, "GL_ARB_texture_env_add") ||
                         offers(extensions, "GL_EXT_texture_env_add");
   state.anisotropic = offers(extensions, "GL_EXT_texture_filter_anisotropic");

   // The limit is written only when the extension is offered; otherwise the field keeps its
   // earlier value, so test the flag before reading it.
   if (state.anisotropic)
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &state.maxAnisotropy);
   if (state.multitexture)
   {
      // Starts at 1 so that a query that fails and writes nothing still leaves one usable unit.
      GLint units = 1;
      glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
      state.maxTextureUnits = U32(units);
   }
   else
      state.maxTextureUnits = 1;

   // Linux drivers never list the swap-control extension: with the system library the host's
   // swap interval stands for it, offered when it can be changed.
   state.swapInterval = usesSystemLibrary() ? Host::swapIntervalAdjustable() : offers(extensions, "WGL_EXT_swap_control");
   // Called with 0 as well when swap control is not offered.
   if (!bindWGLEXTFunctions(state.swapInterval ? U32(WGLExtSwapControl) : 0u))
      Con::warn("You are missing some WGLEXT Functions.  That's possibly VERY bad.");

   struct Line
   {
      bool ExtensionState::*flag;
      const char* text;
   };
   // Both report loops walk this table, so an extension added here is listed as either enabled or
   // disabled. The row order is the printing order.
   static const Line kLines[] = {
      {&ExtensionState::multitexture, "  ARB_multitexture"},
      {&ExtensionState::blendColor, "  EXT_blend_color"},
      {&ExtensionState::blendMinMax, "  EXT_blend_minmax"},
      {&ExtensionState::palettedTexture, "  EXT_paletted_texture"},
      {&ExtensionState::compiledVertexArray, "  EXT_compiled_vertex_array"},
      {&ExtensionState::vertexArrayRange, "  NV_vertex_array_range"},
      {&ExtensionState::textureEnvCombine, "  EXT_texture_env_combine"},
      {&ExtensionState::packedPixels, "  EXT_packed_pixels"},
      {&ExtensionState::fogCoord, "  EXT_fog_coord"},
      {&ExtensionState::arbTextureCompression, "  ARB_texture_compression"},
      {&ExtensionState::s3tc, "  EXT_texture_compression_s3tc"},
      {&ExtensionState::fxt1, "  3DFX_texture_compression_FXT1"},
      {&ExtensionState::textureEnvAdd, "  (ARB|EXT)_texture_env_add"},
      {&ExtensionState::anisotropic, "  EXT_texture_filter_anisotropic"},
      {&ExtensionState::swapInterval, "  WGL_EXT_swap_control"},
   };

   Con::print("OpenGL Init: Enabled Extensions");
   for (const Line& line : kLines)
   {
      if (!(state.*line.flag))
         continue;
      // Comparing the member pointers picks out the two rows that also print a limit.
      if (line.flag == &ExtensionState::multitexture)
         Con::print("%s (Max Texture Units: %d)", line.text, S32(state.maxTextureUnits));
      else if (line.flag == &ExtensionState::anisotropic)
         Con::print("%s (Max anisotropy: %g)", line.text, double(state.maxAnisotropy));
      else
         Con::print("%s", line.text);
   }
   Con::warn("OpenGL Init: Disabled Extensions");
   // The complement of the loop above, so each row is printed exactly once in the whole report.
   for (const Line& line : kLines)
      if (!(state.*line.flag))
         Con::warn("%s", line.text);
   Con::print("%s", "");

   // Script code reads support through these variables; they are written here once per scan, so a
   // new scan refreshes them.
   Con::setBoolVariable("$FogCoordSupported", state.fogCoord);
   Con::setBoolVariable("$TextureCompressionSupported", state.arbTextureCompression);
   Con::setBoolVariable("$AnisotropySupported", state.anisotropic);
   Con::setBoolVariable("$PalettedTextureSupported", state.palettedTexture);
   Con::setBoolVariable("$SwapIntervalSupported", state.swapInterval);

   // A saved preference may ask for paletted textures that this context does not offer. It is then
   // cleared and 16-bit textures are forced in its place; if it was not set, neither preference is
   // touched.
   if (!state.palettedTexture && Con::getBoolVariable("$pref::OpenGL::forcePalettedTexture"))
   {
      Con::setBoolVariable("$pref::OpenGL::forcePalettedTexture", false);
      Con::setBoolVariable("$pref::OpenGL::force16BitTexture", true);
   }
   // Missing extensions do not count as failure: every path through the scan ends here.
   return true;
}
