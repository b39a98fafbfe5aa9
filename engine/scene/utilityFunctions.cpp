// The 2D scene's global utility functions: version and texture limit, bit masks for the layer and
// group masks, minimum and maximum, the default scene graph and script assertions.

#include "scene/defaultScene.h"
#include "scene/hardware.h"
#include "scene/sceneGraph.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "math/mMathFn.h"
#include "platform/platformAssert.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

WatchedObjectPtr<z2dSceneGraph> gDefaultSceneGraph;

z2dSceneGraph* asSceneGraph(SimObject* object)
{
   return dynamic_cast<z2dSceneGraph*>(object);
}

namespace
{
   /// The bit a script names, modulo 32. The number is taken as unsigned so that a negative bit
   /// wraps into 0..31 instead of shifting by a negative count.
   U32 bitOf(const char* text) { return 1u << (U32(Str::toInt(text)) % 32u); }

   /// A mask as scripts write it: unsigned decimal, a negative number wrapping as in C.
   U32 maskOf(const char* text) { return U32(std::strtoll(text, nullptr, 10)); }

   const char* unsignedText(U32 value)
   {
      char* buffer = Con::allocReturnBuffer(16);
      std::snprintf(buffer, 16, "%u", value);
      return buffer;
   }
}

CONSOLE_FUNCTION_GROUP_BEGIN(z2dUtility, "Z2D Utility functions.");

CONSOLE_FUNCTION(getZ2DVersion, const char*, 1, 1, "() - Returns the 2D engine's version.")
{
   return "v1.7.4";
}

CONSOLE_FUNCTION(getZ2DMaxTextureSize, S32, 1, 1, "() - Returns the largest texture size the hardware accepts.")
{
   return getHardwareMaxTextureSize();
}

CONSOLE_FUNCTION(bit, const char*, 2, 2, "(bit) - Returns the mask with only that bit (0-31) set.")
{
   return unsignedText(bitOf(argv[1]));
}

CONSOLE_FUNCTION(bitInverse, const char*, 2, 2, "(bit) - Returns the mask with every bit but that one set.")
{
   return unsignedText(~bitOf(argv[1]));
}

CONSOLE_FUNCTION(addBitToMask, S32, 3, 3, "(mask, bit) - Returns the mask with the bit set.")
{
   return S32(maskOf(argv[1]) | bitOf(argv[2]));
}

CONSOLE_FUNCTION(removeBitFromMask, S32, 3, 3, "(mask, bit) - Returns the mask with the bit cleared.")
{
   return S32(maskOf(argv[1]) & ~bitOf(argv[2]));
}

CONSOLE_FUNCTION(bits, const char*, 2, 2, "(bits) - Returns the mask of a list of bits.")
{
   const U32 count = getWordElementCount(argv[1]);
   if (count == 0)
   {
      Con::print("bits() - Invalid number of parameters!");
      return "0";
   }
   // One walk over the list: picking word i afresh each time would cost the square of a long list.
   U32 mask = 0;
   const char* word = argv[1];
   for (U32 i = 0; i < count; ++i)
   {
      word += std::strspn(word, " \t\n");
      mask |= bitOf(word);
      word += std::strcspn(word, " \t\n");
   }
   return unsignedText(mask);
}

CONSOLE_FUNCTION(z2dGetMin, F32, 3, 3, "(a, b) - Returns the smaller value.")
{
   const F32 a = Str::toFloat(argv[1]);
   const F32 b = Str::toFloat(argv[2]);
   return a < b ? a : b;
}

CONSOLE_FUNCTION(z2dGetMax, F32, 3, 3, "(a, b) - Returns the larger value.")
{
   return getMax(Str::toFloat(argv[1]), Str::toFloat(argv[2]));
}

CONSOLE_FUNCTION(z2dBeginScene, void, 1, 2, "([sceneGraph]) - Sets the scene graph new objects join.")
{
   // Without a scene graph there is nothing to begin: the call ends the default scene.
   if (argc < 2)
   {
      gDefaultSceneGraph = nullptr;
      return;
   }
   gDefaultSceneGraph = asSceneGraph(Sim::findObject(argv[1]));
   if (!gDefaultSceneGraph)
      Con::warn("z2dBeginScene() - Couldn't find/Invalid Scene-Graph Object '%s'.", argv[1]);
}

CONSOLE_FUNCTION(z2dEndScene, void, 1, 1, "() - Clears the default scene graph.")
{
   gDefaultSceneGraph = nullptr;
}

CONSOLE_FUNCTION(z2dAssert, void, 3, 3, "(condition, message) - Does nothing; kept for scripts that call it.")
{
}

CONSOLE_FUNCTION(z2dAssertISV, void, 3, 3, "(condition, message) - Raises a fatal assertion when the condition is false.")
{
   ZEMORA_ASSERT(Fatal_ISV, Str::toBool(argv[1]), argv[2]);
}

CONSOLE_FUNCTION_GROUP_END(z2dUtility);
