/*
 * Draws a polygon as an outline with an optional fill, sized, flipped and placed by its scene
 * object. The vertices pass through three stages: mPolygon keeps them in a square from -1 to +1,
 * mLocalPolygon holds them scaled to the object's size and flip, and renderObject turns and moves
 * them into a world copy on each draw. Code that changes the polygon, its scale, the size or the
 * flip must therefore finish with generateLocalPolygon, or the old outline stays on screen. Script
 * methods and persistent fields hand their text to the object's setters, and a refused polygon,
 * scale or colour text leaves the earlier value in place.
 */
#include "scene/kinds/shapeVector.h"

#include "scene/words.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/dglScene.h"
#include "math/mathTypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(z2dShapeVector);

namespace
{
   /// "r g b [a]" as a colour; false with fewer than three words.
   bool colourFromText(const char* text, ColorF& colour)
   {
      // The count is tested before the first write, so a refused text leaves the caller's colour
      // whole; the setters below rely on this when they pass a member directly.
      const U32 words = getWordElementCount(text);
      if (words < 3)
         return false;
      colour.red = Str::toFloat(getWordElement(text, 0).c_str());
      colour.green = Str::toFloat(getWordElement(text, 1).c_str());
      colour.blue = Str::toFloat(getWordElement(text, 2).c_str());
      // "1 0 0" gives an opaque red, "1 0 0 0.5" a half transparent one, and words after the
      // fourth are ignored.
      colour.alpha = words >= 4 ? Str::toFloat(getWordElement(text, 3).c_str()) : 1.0f;
      return true;
   }

   /// Every word of the text in one pass (a long vertex list read word by word would rescan it).
   std::vector<std::string> splitWords(const char* text)
   {
      // A null text gives an empty list, the same as a text of separators only.
      std::vector<std::string> words;
      if (!text)
         return words;
      const char* cursor = text;
      while (*cursor)
      {
         // Runs of separators are skipped together, so two spaces in a row do not make an empty
         // word.
         while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n')
            ++cursor;
         const char* start = cursor;
         while (*cursor && *cursor != ' ' && *cursor != '\t' && *cursor != '\n')
            ++cursor;
         // After trailing separators the cursor already stands on the terminator; without this
         // test "1 2 " would end with an empty third word.
         if (cursor != start)
            words.emplace_back(start, size_t(cursor - start));
      }
      return words;
   }

   const char* colourText(const ColorF& colour)
   {
      // Four values from 0 to 1 take 7 characters each, so with spaces and terminator 32 of the 64
      // bytes are used; snprintf cuts off longer text.
      char* buffer = Con::allocReturnBuffer(64);
      std::snprintf(buffer, 64, "%0.5f %0.5f %0.5f %0.5f", colour.red, colour.green, colour.blue, colour.alpha);
      return buffer;
   }
}

/// The protected fields' setters: each goes through the checking setter and stores nothing itself.
struct z2dShapeVectorFieldAccess
{
   // The untyped pointer is read as a SimObject first and then cast down, so that the compiler can
   // adjust the address if the base does not lie at the start. Nothing checks the type: the object
   // must be a z2dShapeVector.
   static z2dShapeVector& of(void* object) { return *static_cast<z2dShapeVector*>(static_cast<SimObject*>(object)); }
   static bool polyList(void* object, const char* data)
   {
      // The field has no separate count, so it is taken as half the words. An odd list is still
      // refused: 3 words give count 1, which expects 2. An empty text gives count 0 and is refused
      // as well.
      of(object).setPolyCustom(S64(getWordElementCount(data) / 2), data);
      // False tells the console not to write the raw text into the field after this setter has
      // dealt with it.
      return false;
   }
   static bool lineColour(void* object, const char* data)
   {
      of(object).setLineColourString(data);
      return false;
   }
   static bool fillColour(void* object, const char* data)
   {
      of(object).setFillColourString(data);
      return false;
   }
   static bool fillMode(void* object, const char* data)
   {
      of(object).setFillMode(Str::toBool(data));
      return false;
   }
};

// The defaults are an opaque white outline, an opaque mid grey fill and a scale of 1, at which the
// polygon spans the object's full size.
z2dShapeVector::z2dShapeVector()
   : mLineColour(1.0f, 1.0f, 1.0f, 1.0f), mFillColour(0.5f, 0.5f, 0.5f, 1.0f), mPolyScale(1.0f, 1.0f)
{
}

z2dShapeVector::~z2dShapeVector() = default;

void z2dShapeVector::registerPersistentFields()
{
   Parent::registerPersistentFields();
   typedef z2dShapeVector O;
   typedef z2dShapeVectorFieldAccess A;
   // The offset names the member behind the field, while writes go to the setter. A direct write
   // to mPolygon would skip the range check and leave mLocalPolygon out of date.
   addProtectedField("PolyList", TypePoint2FVector, Offset(mPolygon, O), &A::polyList);
   addProtectedField("LineColor", TypeColorF, Offset(mLineColour, O), &A::lineColour);
   addProtectedField("FillColor", TypeColorF, Offset(mFillColour, O), &A::fillColour);
   addProtectedField("FillMode", TypeBool, Offset(mFillMode, O), &A::fillMode);
}

void z2dShapeVector::setFlip(bool flipX, bool flipY)
{
   // The base class has to store the flip first, because generateLocalPolygon reads it back
   // through getFlipX and getFlipY.
   Parent::setFlip(flipX, flipY);
   generateLocalPolygon();
}

void z2dShapeVector::setSize(const Point2F& size)
{
   // Same order as in setFlip: the rebuild reads the half size, which has to be the new one by
   // then.
   Parent::setSize(size);
   generateLocalPolygon();
}

bool z2dShapeVector::setPolyScale(const Point2F& scale)
{
   // Written so that NaN, which compares false, is refused too.
   if (!(scale.x > 0.0f) || !(scale.y > 0.0f))
   {
      Con::warn("z2dShapeVector::setPolyScale() - Polygon Scales must be greater than zero! '%f,%f'.", scale.x, scale.y);
      return false;
   }
   if (scale.x > 1.0f || scale.y > 1.0f)
   {
      Con::warn("z2dShapeVector::setPolyScale() - Polygon Scales cannot be greater than one! '%f,%f'.", scale.x, scale.y);
      return false;
   }
   // Reached only when both factors are above 0 and at most 1, so the scaled polygon cannot grow
   // past the object's box. At 0.5 it spans half of it.
   mPolyScale = scale;
   generateLocalPolygon();
   return true;
}

// One vertex is a point in the middle, four are the corners of the full square, and other counts
// lie evenly spaced on the unit circle.
bool z2dShapeVector::setPolyPrimitive(S32 count)
{
   if (count < 1)
   {
      Con::warn("z2dShapeVector::setPolyPrimitive() - Vertex count must be greater than zero!");
      return false;
   }
   Vector<Point2F> polygon;
   if (count == 1)
      polygon.push_back(Point2F(0.0f, 0.0f));
   else if (count == 4)
   {
      // The circle formula would put the first of four vertices at 135 degrees, about (-0.707,
      // 0.707), and the square would not reach the edges of the box; hence the fixed corners.
      polygon.push_back(Point2F(-1.0f, -1.0f));
      polygon.push_back(Point2F(1.0f, -1.0f));
      polygon.push_back(Point2F(1.0f, 1.0f));
      polygon.push_back(Point2F(-1.0f, 1.0f));
   }
   else
   {
      const F64 step = 2.0 * 3.14159265358979323846 / F64(count);
      // Starting half a step in makes the side facing +x upright. For 3 vertices the step is 120
      // degrees and the start 60, so they fall at 180, 300 and 60 degrees: (-1, 0), (0.5, -0.866)
      // and (0.5, 0.866).
      F64 angle = 3.14159265358979323846 / F64(count);
      for (S32 i = 0; i < count; ++i)
      {
         // The step is added before the vertex is made, so the start angle itself is first used by
         // the last vertex, one full turn later.
         angle += step;
         polygon.push_back(Point2F(F32(std::cos(angle)), F32(std::sin(angle))));
      }
   }
   mPolygon = polygon;
   generateLocalPolygon();
   return true;
}

// Replaces the polygon only if the whole list is valid: a count of at least 1, exactly two words
// per vertex, and each coordinate from -1 to +1.
bool z2dShapeVector::setPolyCustom(S64 count, const char* text)
{
   if (count < 1)
   {
      Con::warn("z2dShapeVector::setPolyCustom() - Vertex count must be greater than zero!");
      return false;
   }
   const U32 words = getWordElementCount(text);
   // The comparison is made in 64 bits, so doubling a large 32-bit count from a script cannot wrap
   // round to a matching number. A count of 3 needs 6 words.
   if (S64(words) != count * 2)
   {
      Con::warn("z2dShapeVector::setPolyCustom() - Invalid Custom Polygon Items '%d'; expected '%lld'!", S32(words),
                static_cast<long long>(count * 2));
      return false;
   }
   // The indexing below trusts that this split finds as many words as getWordElementCount did, so
   // the two must agree on what separates words.
   const std::vector<std::string> numbers = splitWords(text);
   Vector<Point2F> polygon;
   polygon.reserve(U32(count));
   for (U32 i = 0; i < U32(count); ++i)
   {
      // Vertex i uses words 2i and 2i + 1: vertex 1 of "0 0 1 0.5" is (1, 0.5).
      const Point2F point(Str::toFloat(numbers[2 * i].c_str()), Str::toFloat(numbers[2 * i + 1].c_str()));
      // Not (within range) also refuses NaN.
      if (!(point.x >= -1.0f && point.x <= 1.0f && point.y >= -1.0f && point.y <= 1.0f))
      {
         Con::warn("z2dShapeVector::setPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(%f,%f)'",
                   point.x, point.y);
         return false;
      }
      polygon.push_back(point);
   }
   // The list was built in a local, so a bad last vertex has returned by now without touching the
   // polygon in use.
   mPolygon = polygon;
   generateLocalPolygon();
   return true;
}

// Gives the vertices as they were set, before scale, size and flip, in a form that setPolyCustom
// reads back.
std::string z2dShapeVector::getPoly() const
{
   std::string text;
   // A coordinate takes at most 9 characters with its space, as in "-1.00000 ", so 18 per vertex
   // avoids growing the string in the loop.
   text.reserve(size_t(mPolygon.size()) * 18 + 1);
   char vertex[64];
   for (const Point2F& point : mPolygon)
   {
      std::snprintf(vertex, sizeof(vertex), "%0.5f %0.5f ", point.x, point.y);
      text += vertex;
   }
   return text;
}

bool z2dShapeVector::setLineColourString(const char* text)
{
   // Writes straight into the member, which keeps its old colour when the text has fewer than
   // three words.
   if (!colourFromText(text, mLineColour))
   {
      Con::warn("z2dShapeVector::setLineColourString() - Invalid Number of Elements! (%s)", text);
      return false;
   }
   return true;
}

bool z2dShapeVector::setFillColourString(const char* text)
{
   if (!colourFromText(text, mFillColour))
   {
      Con::warn("z2dShapeVector::setFillColourString() - Invalid Number of Elements! (%s)", text);
      return false;
   }
   return true;
}

void z2dShapeVector::generateLocalPolygon()
{
   // Cleared before the empty test, so that without a polygon no old vertices remain and
   // renderObject finds nothing to draw.
   mLocalPolygon.clear();
   if (mPolygon.empty())
      return;
   const Point2F& half = getPhysics().getHalfSize();
   // Flipping is a change of sign on one axis. A single flip also reverses the order in which the
   // vertices run round the shape, while both together keep it.
   const F32 signX = getFlipX() ? -1.0f : 1.0f;
   const F32 signY = getFlipY() ? -1.0f : 1.0f;
   // With scale 0.5 on both axes, half size (10, 4) and a flip in x, the vertex (1, -1) becomes
   // (-5, -2).
   for (const Point2F& point : mPolygon)
      mLocalPolygon.push_back(
         Point2F(point.x * mPolyScale.x * half.x * signX, point.y * mPolyScale.y * half.y * signY));
}

void z2dShapeVector::copyTo(SimObject* target)
{
   if (!copySceneObjectTo(target))
      return;
   // The base copy can succeed on a scene object of another class, which has no polygon or colours
   // to receive.
   z2dShapeVector* shape = dynamic_cast<z2dShapeVector*>(target);
   if (!shape)
      return;
   shape->setFillMode(mFillMode);
   shape->setFillColour(mFillColour);
   shape->setLineColour(mLineColour);
   // The vertices travel as text, so the copy is rounded to five decimals: 0.123456 arrives as
   // 0.12346. setPolyCustom also rebuilds the target's local polygon. An empty polygon is left
   // out, as it would only raise the count warning.
   if (!mPolygon.empty())
      shape->setPolyCustom(S64(mPolygon.size()), getPoly().c_str());
}

void z2dShapeVector::renderObject(const RectF& view, const RectF& clip)
{
   if (mLocalPolygon.empty())
      return;
   // The polygon turned about the object's position and moved there, here rather than by the
   // modelview matrix, so that its vertices can join the queue of the layer.
   const Point2F& position = getPhysics().getRenderPosition();
   // The rotation is kept in degrees, while cos and sin take radians.
   const F64 radians = F64(getPhysics().getRenderRotation()) * (M_PI / 180.0);
   const F32 c = F32(std::cos(radians)), s = F32(std::sin(radians));
   // A member serves as the work space, so its memory is reused from one draw to the next; its
   // contents mean nothing between calls.
   std::vector<Point2F>& world = mWorldPolygonScratch;
   world.resize(mLocalPolygon.size());
   for (size_t i = 0; i < mLocalPolygon.size(); ++i)
   {
      const Point2F& p = mLocalPolygon[i];
      // Rotation comes before the move, so the shape turns about its own position. At 90 degrees
      // and position (10, 5) the local vertex (2, 0) lands on (10, 7).
      world[i].set(position.x + (c * p.x - s * p.y), position.y + (s * p.x + c * p.y));
   }
   dglSceneNoTexture();
   setBlendOptions();

   // The fill is drawn before the outline, which would otherwise be partly covered by it.
   if (mFillMode)
   {
      dglSceneColor(mFillColour.red, mFillColour.green, mFillColour.blue, mFillColour.alpha);
      dglSceneBegin(DglSceneMode::Polygon);
      for (const Point2F& point : world)
         dglSceneVertex(point.x, point.y);
      dglSceneEnd();
   }

   dglSceneColor(mLineColour.red, mLineColour.green, mLineColour.blue, mLineColour.alpha);
   dglSceneBegin(DglSceneMode::Lines);
   const U32 count = U32(world.size());
   for (U32 i = 1; i <= count; ++i)
   {
      const Point2F& from = world[i - 1];
      // The remainder closes the outline: with 4 vertices the last pass joins world[3] to
      // world[0]. A single vertex is joined to itself.
      const Point2F& to = world[i % count];
      // Each line is a pair of its own in this mode, so inner corners are sent twice, as the end
      // of one side and the start of the next.
      dglSceneVertex(from.x, from.y);
      dglSceneVertex(to.x, to.y);
   }
   dglSceneEnd();

   // Back to white, so that the outline's colour does not carry over into what the base class
   // draws next.
   dglSceneColor(1.0f, 1.0f, 1.0f, 1.0f);
   Parent::renderObject(view, clip);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(z2dShapeVector, setPolyScale, void, 3, 3,
               "(widthScale / [heightScale]) - Sets the polygon scale.\n@param width/heightScale The scale values of the "
               "given polygon. If no height is specified, the widthScale value is repeated.\n@return No return value.")
{
   // Both factors come in one argument: "0.5" sets (0.5, 0.5) and "0.5 1" sets (0.5, 1).
   const U32 words = getWordElementCount(argv[2]);
   if (words == 0)
   {
      Con::warn("z2dShapeVector::setPolyScale() - Invalid number of parameters!");
      return;
   }
   const F32 x = Str::toFloat(getWordElement(argv[2], 0).c_str());
   const F32 y = words >= 2 ? Str::toFloat(getWordElement(argv[2], 1).c_str()) : x;
   // The result is dropped because the method returns nothing; a script sees a refused scale only
   // as a console warning.
   object->setPolyScale(Point2F(x, y));
}

CONSOLE_METHOD(z2dShapeVector, setPolyPrimitive, void, 3, 3, "(vertexCount) Sets a regular polygon primitive.\n@return No return value.")
{
   object->setPolyPrimitive(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dShapeVector, setPolyCustom, void, 4, 4,
               "(poly-count, poly-Definition$) Sets Custom Polygon.\n@return No return value.")
{
   // The count has to match the list, so a triangle is 3 with six numbers; a mismatch changes
   // nothing.
   object->setPolyCustom(S64(Str::toInt(argv[2])), argv[3]);
}

CONSOLE_METHOD(z2dShapeVector, getPoly, const char*, 2, 2,
               "() Gets Polygon.\n@return (poly-Definition) The vertices of the polygon in object space.")
{
   const std::string text = object->getPoly();
   char* buffer = Con::allocReturnBuffer(U32(text.size() + 1));
   if (!buffer)
   {
      Con::print("z2dShapeVector::getPoly() - Unable to allocate buffer!");
      return "";
   }
   // The local string ends with this call, so its text and terminator are copied into the
   // console's buffer.
   std::memcpy(buffer, text.c_str(), text.size() + 1);
   return buffer;
}

CONSOLE_METHOD(z2dShapeVector, setLineColour, void, 3, 3,
               "(R / G / B / [A]) Sets the Rendering Line Colour (identical to setLineColor).\n@param R/G/B/[A] Color "
               "values (0.0f - 1.0f) formatted as (\"Red Green Blue [Alpha]\"). Alpha is optional.\n@return No return value.")
{
   object->setLineColourString(argv[2]);
}

CONSOLE_METHOD(z2dShapeVector, setLineColor, void, 3, 3,
               "(R / G / B / [A]) - Sets the Rendering Line Color(identical to setLineColour).\n@param R/G/B/[A] Color "
               "values (0.0f - 1.0f) formatted as (\"Red Green Blue [Alpha]\"). Alpha is optional.\n@return No return value.")
{
   object->setLineColourString(argv[2]);
}

CONSOLE_METHOD(z2dShapeVector, getLineColor, const char*, 2, 2,
               "() Gets the Rendering Line Color.\n@return Returns the fill color as a string formatted with \"Red Green "
               "Blue Alpha\"")
{
   return colourText(object->getLineColour());
}

CONSOLE_METHOD(z2dShapeVector, setLineAlpha, void, 3, 3,
               "(alpha) Sets the Rendering Line Alpha (transparency).\n@param alpha The alpha value.\n@return No return value.")
{
   // Works on a copy and hands back the whole colour, so red, green and blue stay as they were.
   // The alpha is not limited to 0 to 1 here.
   ColorF colour = object->getLineColour();
   colour.alpha = Str::toFloat(argv[2]);
   object->setLineColour(colour);
}

CONSOLE_METHOD(z2dShapeVector, setFillColour, void, 3, 3,
               "(R / G / B / [A]) Sets the Rendering Fill Colour (identical to setFillColor).\n@param R/G/B/[A] Color "
               "values (0.0f - 1.0f) formatted as (\"Red Green Blue [Alpha]\"). Alpha is optional.\n@return No return value.")
{
   object->setFillColourString(argv[2]);
}

CONSOLE_METHOD(z2dShapeVector, setFillColor, void, 3, 3,
               "(R / G / B / [A]) - Sets the Rendering Fill Color (identical to setFillColour).\n@param R/G/B/[A] Color "
               "values (0.0f - 1.0f) formatted as (\"Red Green Blue [Alpha]\"). Alpha is optional.\n@return No return value.")
{
   object->setFillColourString(argv[2]);
}

CONSOLE_METHOD(z2dShapeVector, getFillColor, const char*, 2, 2,
               "() Gets the Rendering Fill Color.\n@return Returns the fill color as a string formatted with \"Red Green "
               "Blue Alpha\"")
{
   return colourText(object->getFillColour());
}

CONSOLE_METHOD(z2dShapeVector, setFillAlpha, void, 3, 3,
               "(alpha) Sets the Rendering Fill Alpha (transparency).\n@param alpha The alpha value.\n@return No return value.")
{
   // The fill's counterpart of setLineAlpha. The new alpha shows only while the fill mode is on,
   // since renderObject skips the fill otherwise.
   ColorF colour = object->getFillColour();
   colour.alpha = Str::toFloat(argv[2]);
   object->setFillColour(colour);
}

CONSOLE_METHOD(z2dShapeVector, setFillMode, void, 3, 3, "(fillMode?) Sets the Rendering Fill Mode.\n@return No return value.")
{
   object->setFillMode(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dShapeVector, getFillMode, bool, 2, 2, "() Gets the Rendering Fill Mode.\n@return The fill mode as a boolean value.")
{
   return object->getFillMode();
}
