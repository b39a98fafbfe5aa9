// The script methods of z2dShape3D. Vectors arrive as x, y, z (one text of three words, or three
// numbers) and are handed on in stored order (x, z, y); angles arrive in degrees.

#include "scene/kinds/shape3D.h"
#include "scene/words.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "math/mAngAxis.h"
#include <cmath>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
   /// Room for three "%f" values of any float: "-3.4e38" prints 40 digits before the point.
   constexpr U32 VectorTextSize = 3 * 48 + 8;

   /// The script's vector in stored order; false, with the method's message, for any other form.
   bool readVector(const char* method, S32 argc, const char** argv, bool oneNumberForAll, Point3F& stored)
   {
      // The word count of the first argument and argc together tell the forms apart. The script's
      // arguments begin at argv[2], so "1 2 3" gives three words with argc 3, while 1, 2, 3 gives
      // one word with argc 5. Two separate numbers make argc 4, which matches no branch and is
      // refused.
      const U32 words = getWordElementCount(argv[2]);
      Point3F v;
      if (words == 3 && argc == 3)
         v = getWordElementPoint3F(argv[2], 0);
      else if (words == 1 && argc == 5)
         v.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]), Str::toFloat(argv[4]));
      else if (oneNumberForAll && words == 1 && argc == 3)
      {
         // The single-number form, open only to callers that pass oneNumberForAll: "2" becomes (2,
         // 2, 2), which the swap below leaves unchanged.
         const F32 all = Str::toFloat(argv[2]);
         v.set(all, all, all);
      }
      else
      {
         // On this path stored is never written, so a caller has to return on false before it uses
         // the vector.
         Con::warn("z2dShape3D::%s() - Invalid number of parameters!", method);
         return false;
      }
      // The second and third components trade places: the script's "1 2 3" is stored as (1, 3, 2).
      stored.set(v.x, v.z, v.y);
      return true;
   }

   // One factor serves all three components, so it makes no difference that callers convert after
   // the swap; 180 becomes about 3.14159. Only angles go through here, since offsets and scales
   // carry no angular unit.
   Point3F degreesToRadians(const Point3F& degrees)
   {
      const F32 factor = F32(M_PI / 180.0);
      return Point3F(degrees.x * factor, degrees.y * factor, degrees.z * factor);
   }

   // Prints the components in the order and unit it is given, so both are decided by the getter
   // whose result is passed in. The buffer comes from the console and the caller does not free it.
   const char* vectorText(const Point3F& v)
   {
      // The longest "%f" of a float takes 47 characters: a sign, 39 digits, the point and 6
      // decimals. Three of them with two spaces and the terminator need 144 bytes, and the buffer
      // has 152.
      char* out = Con::allocReturnBuffer(VectorTextSize);
      std::snprintf(out, VectorTextSize, "%f %f %f", double(v.x), double(v.y), double(v.z));
      return out;
   }

   // The index is the position in argv, not the number of the optional argument. With argc 4,
   // index 3 is read and index 4 gives 0.0, so argv is not touched past its end.
   F32 optionalFloat(S32 argc, const char** argv, S32 index)
   {
      return argc > index ? Str::toFloat(argv[index]) : 0.0f;
   }
}

// The two numbers after the return type are the least and the greatest argc. They count the two
// entries ahead of argv[2], so 3, 3 means exactly one script argument and the body can read
// argv[2] without a check.
CONSOLE_METHOD(z2dShape3D, setShape, bool, 3, 3,
               "( shapeFile$ ) - Loads a shape into the object.@param shapeFile The file where shape is stored.@return "
               "Returns true on success and false otherwise.")
{
   return object->setShape(argv[2]);
}

CONSOLE_METHOD(z2dShape3D, setSkin, bool, 4, 4,
               "( skinSet$, skinName$ ) - Changes the skin to the specified texture\n@param skinSet Set in which "
               "desired skin is located.\n@param Name of desired texture.\n@return Returns true on success, false "
               "otherwise.")
{
   return object->setSkin(argv[2], argv[3]);
}

CONSOLE_METHOD(z2dShape3D, getTextureFileList, const char*, 2, 2,
               "() \n @return Retrieves a tab separated list of all textures used by this shape.")
{
   // The vector holds bare pointers, so the names have to stay alive until they have been joined
   // into the list below.
   std::vector<const char*> files;
   object->getTextureFileList(files);
   // A shape without textures gives an empty text, and no return buffer is taken for it.
   if (files.empty())
      return "";
   std::string list;
   for (const char* file : files)
   {
      // The tab goes in front of a name once the list has text, so two names give one tab between
      // them and none at either end.
      if (!list.empty())
         list += '\t';
      list += file;
   }
   // The list is a local that dies on return, so its text moves to a console buffer; the extra
   // byte is for the terminator, which the copy below takes along.
   char* out = Con::allocReturnBuffer(U32(list.size()) + 1);
   std::memcpy(out, list.c_str(), list.size() + 1);
   return out;
}

CONSOLE_METHOD(z2dShape3D, playAnimation, bool, 3, 5,
               "( animationName, [startTime], [transitionTime] ) - Plays an Animation by Sequence Name.\n@param "
               "animationName The internal name of the desired animation.\n@param startTime (optional) The start time "
               "to set (default 0.0f)\n@param transitionTime The transition time between animations (default 0.0f)\n"
               "@return Returns true on success.")
{
   // Between one and three arguments are accepted. A start time can be given alone, but a
   // transition time needs the start time before it, because both are found by position.
   return object->playAnimation(argv[2], optionalFloat(argc, argv, 3), optionalFloat(argc, argv, 4));
}

CONSOLE_METHOD(z2dShape3D, playAnimationSequence, bool, 3, 5,
               "( sequence, [startTime], [transitionTime]  ) - Plays an Animation by Sequence Index.@param sequence "
               "Index of desired animation.\n@param startTime (optional) The start time to set (default 0.0f)\n@param "
               "transitionTime The transition time (default 0.0f)\n@return Returns true on success.")
{
   // Takes the same optional times as playAnimation, but picks the sequence by its number instead
   // of its name.
   return object->playAnimationSequence(Str::toInt(argv[2]), optionalFloat(argc, argv, 3),
                                        optionalFloat(argc, argv, 4));
}

CONSOLE_METHOD(z2dShape3D, setTimeScale, bool, 3, 3,
               "( timeScale ) Set the animation time-scale.\n@param timeScale Desired time scale value.\n@return "
               "Returns true on success.")
{
   return object->setTimeScale(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dShape3D, setShapeRotation, bool, 3, 5,
               "(x / y / z) - Sets Shape Rotation\n@param x/y/z Directional components either as (x,y,z) or (\"x y "
               "z\")\n@return Returns true on success.")
{
   // Passing false refuses a lone number here, because one angle would not say which axis it
   // belongs to.
   Point3F stored;
   if (!readVector("setShapeRotation", argc, argv, false, stored))
      return false;
   // The setter reports nothing that is used here, so true means only that the arguments had a
   // valid form.
   object->setShapeRotation(degreesToRadians(stored));
   return true;
}

CONSOLE_METHOD(z2dShape3D, setShapeAngularVelocity, bool, 3, 5,
               "(x / y / z) - Sets Shape Angular Velocity.@param x/y/z Directional components either as (x,y,z) or "
               "(\"x y z\")\n@return Returns true on success.")
{
   Point3F stored;
   if (!readVector("setShapeAngularVelocity", argc, argv, false, stored))
      return false;
   // The velocity is given in degrees like the rotation, and is converted the same way before the
   // object gets it.
   object->setShapeAngularVelocity(degreesToRadians(stored));
   return true;
}

CONSOLE_METHOD(z2dShape3D, setShapeOffset, bool, 3, 5,
               "(x / y / z) - Sets Shape Offset.@param x/y/z Directional components either as (x,y,z) or (\"x y z\")\n"
               "@return Returns true on success.")
{
   Point3F stored;
   if (!readVector("setShapeOffset", argc, argv, false, stored))
      return false;
   // An offset is a distance, so it goes on reordered but without the conversion from degrees.
   object->setShapeOffset(stored);
   return true;
}

CONSOLE_METHOD(z2dShape3D, setShapeScale, bool, 3, 5,
               "(x [/ y / z]) - Sets Shape Offset.@param x/y/z Scale components either as (x,y,z) or (\"x y z\")\n"
               "@return Returns true on success.")
{
   Point3F stored;
   // Scale is the one vector here that also takes a single number, for a uniform scale on all
   // axes.
   if (!readVector("setShapeScale", argc, argv, true, stored))
      return false;
   // The object can still refuse a well-formed scale, so its own answer is returned instead of a
   // plain true.
   return object->setShapeScale(stored);
}

CONSOLE_METHOD(z2dShape3D, setTriggerActive, bool, 3, 3,
               "(status) Sets Trigger active/inactive.\n@param status Boolean. Set true for active, false for "
               "inactive.\n@return Returns true on success.")
{
   return object->setTriggerActive(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dShape3D, setDetailLevel, bool, 3, 4,
               "(detailLevel, [intraDetail] ) Sets Current Detail Level.\n@param detailLevel The detail level to "
               "display. It must be defined within the dts shape.\n@param intraDetail (optional) The intra detail "
               "level. This is the percentage to the next detail level. (default 1.0f)\n@return Returns true on "
               "success. False otherwise.")
{
   // The level is parsed as signed and then made unsigned, so -1 reaches the object as 4294967295;
   // the result tells the script whether the object took it.
   return object->setDetailLevel(U32(Str::toInt(argv[2])), optionalFloat(argc, argv, 3));
}

CONSOLE_METHOD(z2dShape3D, getDetailLevelCount, S32, 2, 2,
               "() Gets the number of detail levels defined in the dts shape.\n@return Return the count as a "
               "nonnegative integer. Returns 0 on failure.")
{
   return object->getDetailLevelCount();
}

CONSOLE_METHOD(z2dShape3D, getCurrentDetailLevel, S32, 2, 2,
               "() Get the current detail level.\n@return Returns the detail level as a integer.")
{
   return object->getCurrentDetailLevel();
}

CONSOLE_METHOD(z2dShape3D, getCurrentIntraDetailLevel, F32, 2, 2,
               "() Get current Intra-Detail-Level.\n@return Returns the intra-detail level as a floating point value "
               "between 0.0 and 1.0 (0.0 is return on failure)")
{
   return object->getCurrentIntraDetailLevel();
}

CONSOLE_METHOD(z2dShape3D, getShapeAngularVelocity, const char*, 2, 2,
               "() \n @return Returns the angular velocity as a string formatted as \"val.x val.y val.z\"")
{
   return vectorText(object->getShapeAngularVelocity());
}

CONSOLE_METHOD(z2dShape3D, getShapeAngularRotation, const char*, 2, 2,
               "() \n @return Returns the angular rotation as a string formatted as \"axis.x axis.y axis.z angle\"")
{
   AxisAngleF axisAngle;
   // The object's rotation is a quaternion, turned here into one axis and one angle about it.
   axisAngle.setFromQuat(object->getRotation());
   // A fourth number needs room for another 48 characters, which brings the buffer to 200 bytes;
   // the size given to snprintf has to grow with it.
   char* out = Con::allocReturnBuffer(VectorTextSize + 48);
   std::snprintf(out, VectorTextSize + 48, "%f %f %f %f", double(axisAngle.axis.x), double(axisAngle.axis.y),
                 double(axisAngle.axis.z), double(axisAngle.angle));
   return out;
}

CONSOLE_METHOD(z2dShape3D, getShapeRotation, const char*, 2, 2,
               "()  \n @return Returns the shape rotation as a string formatted as \"val.x val.y val.z\"")
{
   return vectorText(object->getShapeRotation());
}

CONSOLE_METHOD(z2dShape3D, getShapeOffset, const char*, 2, 2,
               "()  \n @return Returns the shape's offset as a string formatted as \"val.x val.y val.z\"")
{
   return vectorText(object->getShapeOffset());
}

CONSOLE_METHOD(z2dShape3D, getShapeScale, const char*, 2, 2,
               "()  \n @return Returns the shape's scale as a string formatted as \"val.x val.y val.z\"")
{
   return vectorText(object->getShapeScale());
}
