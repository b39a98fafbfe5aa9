/*
 * Converts math values to and from script text, one getter and one setter for each console type. A
 * getter reads the value behind dataPtr and returns text in a console return buffer. A setter
 * takes either one string holding all the numbers or, except for the box, one argument per number,
 * and writes straight into the value behind dataPtr. Most conversions are plain field copies; the
 * matrix types touch only part of a MatrixF, and the point list replaces its whole contents.
 */
#include "math/mathTypes.h"

#include "console/console.h"
#include "console/numberText.h"
#include "core/tVector.h"
#include "math/mAngAxis.h"
#include "math/mBox.h"
#include "math/mMathFn.h"
#include "math/mathText.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "math/mRect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

// Registered in this order, so the type ids come out the same in every run.

IMPLEMENT_CONSOLE_TYPE(TypePoint2I, Point2I, "Point2I")
CONSOLE_TYPE_GET(TypePoint2I)
{
   const Point2I* p = static_cast<const Point2I*>(dataPtr);
   return MathText::format("%d %d", p->x, p->y);
}
// In the string form sscanf stores only the numbers it manages to read, so "12" changes x and
// leaves y as it was. The plain point, rectangle and box setters share this behaviour.
CONSOLE_TYPE_SET(TypePoint2I)
{
   Point2I* p = static_cast<Point2I*>(dataPtr);
   if (argc == 1)
      std::sscanf(argv[0], "%d %d", &p->x, &p->y);
   else if (argc == 2)
      p->set(textToS32(argv[0]), textToS32(argv[1]));
   else
      Con::print("Point2I must be set as { x, y } or \"x y\"");
}

// The getter rounds to three decimals, so 0.12345 reads back as 0.123; saving and reloading a
// value as text does not keep its full precision.
IMPLEMENT_CONSOLE_TYPE(TypePoint2F, Point2F, "Point2F")
CONSOLE_TYPE_GET(TypePoint2F)
{
   const Point2F* p = static_cast<const Point2F*>(dataPtr);
   return MathText::format("%.3f %.3f", p->x, p->y);
}
CONSOLE_TYPE_SET(TypePoint2F)
{
   Point2F* p = static_cast<Point2F*>(dataPtr);
   if (argc == 1)
      std::sscanf(argv[0], "%g %g", &p->x, &p->y);
   else if (argc == 2)
      p->set(MathText::toFloat(argv[0]), MathText::toFloat(argv[1]));
   else
      Con::print("Point2F must be set as { x, y } or \"x y\"");
}

// %g keeps six significant digits and switches to an exponent for large values: 1234567 is written
// as 1.23457e+06, which the setter's %g reads back.
IMPLEMENT_CONSOLE_TYPE(TypePoint3F, Point3F, "Point3F")
CONSOLE_TYPE_GET(TypePoint3F)
{
   const Point3F* p = static_cast<const Point3F*>(dataPtr);
   return MathText::format("%g %g %g", p->x, p->y, p->z);
}
CONSOLE_TYPE_SET(TypePoint3F)
{
   Point3F* p = static_cast<Point3F*>(dataPtr);
   if (argc == 1)
      std::sscanf(argv[0], "%g %g %g", &p->x, &p->y, &p->z);
   else if (argc == 3)
      p->set(MathText::toFloat(argv[0]), MathText::toFloat(argv[1]), MathText::toFloat(argv[2]));
   else
      Con::print("Point3F must be set as { x, y, z } or \"x y z\"");
}

IMPLEMENT_CONSOLE_TYPE(TypePoint4F, Point4F, "Point4F")
CONSOLE_TYPE_GET(TypePoint4F)
{
   const Point4F* p = static_cast<const Point4F*>(dataPtr);
   return MathText::format("%g %g %g %g", p->x, p->y, p->z, p->w);
}
// The separate form needs exactly four arguments; with two, three or more than four the message is
// printed and the point keeps its value.
CONSOLE_TYPE_SET(TypePoint4F)
{
   Point4F* p = static_cast<Point4F*>(dataPtr);
   if (argc == 1)
      std::sscanf(argv[0], "%g %g %g %g", &p->x, &p->y, &p->z, &p->w);
   else if (argc == 4)
      p->set(MathText::toFloat(argv[0]), MathText::toFloat(argv[1]), MathText::toFloat(argv[2]), MathText::toFloat(argv[3]));
   else
      Con::print("Point4F must be set as { x, y, z, w } or \"x y z w\"");
}

IMPLEMENT_CONSOLE_TYPE(TypeRectI, RectI, "RectI")
CONSOLE_TYPE_GET(TypeRectI)
{
   const RectI* r = static_cast<const RectI*>(dataPtr);
   return MathText::format("%d %d %d %d", r->point.x, r->point.y, r->extent.x, r->extent.y);
}
// The last two numbers are a width and height, not a second corner: "10 20 30 40" covers x from 10
// up to 40 and y from 20 up to 60.
CONSOLE_TYPE_SET(TypeRectI)
{
   RectI* r = static_cast<RectI*>(dataPtr);
   if (argc == 1)
      std::sscanf(argv[0], "%d %d %d %d", &r->point.x, &r->point.y, &r->extent.x, &r->extent.y);
   else if (argc == 4)
      r->set(textToS32(argv[0]), textToS32(argv[1]), textToS32(argv[2]), textToS32(argv[3]));
   else
      Con::print("RectI must be set as { x, y, w, h } or \"x y w h\"");
}

IMPLEMENT_CONSOLE_TYPE(TypeRectF, RectF, "RectF")
CONSOLE_TYPE_GET(TypeRectF)
{
   const RectF* r = static_cast<const RectF*>(dataPtr);
   return MathText::format("%g %g %g %g", r->point.x, r->point.y, r->extent.x, r->extent.y);
}
CONSOLE_TYPE_SET(TypeRectF)
{
   RectF* r = static_cast<RectF*>(dataPtr);
   if (argc == 1)
      std::sscanf(argv[0], "%g %g %g %g", &r->point.x, &r->point.y, &r->extent.x, &r->extent.y);
   else if (argc == 4)
      r->set(MathText::toFloat(argv[0]), MathText::toFloat(argv[1]), MathText::toFloat(argv[2]), MathText::toFloat(argv[3]));
   else
      Con::print("RectF must be set as { x, y, w, h } or \"x y w h\"");
}

// Elements 3, 7, 11 and 15 are the fourth column of the row-major matrix. The w element is written
// out only when it differs from 1, so an ordinary position reads as three numbers.
IMPLEMENT_CONSOLE_TYPE(TypeMatrixPosition, MatrixF, "MatrixPosition")
CONSOLE_TYPE_GET(TypeMatrixPosition)
{
   const MatrixF* m = static_cast<const MatrixF*>(dataPtr);
   if ((*m)[15] == 1.0f)
      return MathText::format("%g %g %g", (*m)[3], (*m)[7], (*m)[11]);
   return MathText::format("%g %g %g %g", (*m)[3], (*m)[7], (*m)[11], (*m)[15]);
}
CONSOLE_TYPE_SET(TypeMatrixPosition)
{
   MatrixF* m = static_cast<MatrixF*>(dataPtr);
   F32* column[4] = {&(*m)[3], &(*m)[7], &(*m)[11], &(*m)[15]};
   if (argc == 1)
   {
      *column[0] = *column[1] = *column[2] = 0.0f;
      *column[3] = 1.0f;
      // The column was reset to 0, 0, 0, 1 first, so numbers absent from the string take those
      // values: "5 6" gives 5, 6, 0, 1. This also lets the getter's three-number text restore w as
      // 1.
      std::sscanf(argv[0], "%g %g %g %g", column[0], column[1], column[2], column[3]);
   }
   else if (argc <= 4)
   {
      // Nothing is reset here: with three arguments the w element keeps its present value.
      for (S32 i = 0; i < argc; i++)
         *column[i] = MathText::toFloat(argv[i]);
   }
   else
      Con::print("Matrix position must be set as { x, y, z, w } or \"x y z w\"");
}

IMPLEMENT_CONSOLE_TYPE(TypeMatrixRotation, MatrixF, "MatrixRotation")
CONSOLE_TYPE_GET(TypeMatrixRotation)
{
   const MatrixF* m = static_cast<const MatrixF*>(dataPtr);
   AxisAngleF aa;
   aa.setFromMatrix(*m);
   Math::normalizePoint3F(&aa.axis);
   // Script sees degrees while AxisAngleF holds radians; the setter does the opposite conversion.
   // An angle of pi / 2 is written as 90.
   return MathText::format("%g %g %g %g", aa.axis.x, aa.axis.y, aa.axis.z, F32(aa.angle * 180.0 / std::numbers::pi));
}
CONSOLE_TYPE_SET(TypeMatrixRotation)
{
   MatrixF* m = static_cast<MatrixF*>(dataPtr);
   // Zeros stand in for numbers the string does not supply, so "0 0 1" means a turn of 0 degrees
   // about z.
   AxisAngleF aa(Point3F(0, 0, 0), 0);
   MatrixF rotation(true);
   if (argc == 1 || argc == 4)
   {
      if (argc == 1)
         std::sscanf(argv[0], "%g %g %g %g", &aa.axis.x, &aa.axis.y, &aa.axis.z, &aa.angle);
      else
         aa.set(Point3F(MathText::toFloat(argv[0]), MathText::toFloat(argv[1]), MathText::toFloat(argv[2])), MathText::toFloat(argv[3]));
      // Must come before toMatrix, which is given radians: 90 becomes about 1.5708.
      aa.angle = F32(aa.angle * std::numbers::pi / 180.0);
      aa.toMatrix(&rotation);
   }
   else
      Con::print("Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\"");
   // Only the rotation block changes; the translation and the fourth row stay.
   for (U32 r = 0; r < 3; r++)
      for (U32 c = 0; c < 3; c++)
         (*m)(r, c) = rotation(r, c);
}

IMPLEMENT_CONSOLE_TYPE(TypeBox3F, Box3F, "Box3F")
CONSOLE_TYPE_GET(TypeBox3F)
{
   const Box3F* b = static_cast<const Box3F*>(dataPtr);
   return MathText::format("%g %g %g %g %g %g", b->min.x, b->min.y, b->min.z, b->max.x, b->max.y, b->max.z);
}
// Takes the single string only. The corners are stored as given, without sorting, so the caller
// supplies min before max.
CONSOLE_TYPE_SET(TypeBox3F)
{
   Box3F* b = static_cast<Box3F*>(dataPtr);
   if (argc == 1)
      std::sscanf(argv[0], "%g %g %g %g %g %g", &b->min.x, &b->min.y, &b->min.z, &b->max.x, &b->max.y, &b->max.z);
   else
      Con::print("Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"");
}

IMPLEMENT_CONSOLE_TYPE(TypePoint2FVector, Vector<Point2F>, "point2FList")
CONSOLE_TYPE_GET(TypePoint2FVector)
{
   // Collision polygons and link points can be long: the text is as long as the list needs.
   const Vector<Point2F>* points = static_cast<const Vector<Point2F>*>(dataPtr);
   std::string text;
   // Large enough for the longest pair: the greatest F32 takes 39 digits, a sign, a point and
   // three decimals, 44 characters in all, so two of them with two blanks and the terminator need
   // 91 bytes.
   char number[96];
   for (U32 i = 0; i < points->size(); i++)
   {
      std::snprintf(number, sizeof(number), "%.3f %.3f ", (*points)[i].x, (*points)[i].y);
      text += number;
   }
   // Drops the blank after the last pair; an empty list has none and yields an empty string.
   if (!text.empty())
      text.pop_back();
   char* buffer = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(buffer, text.c_str(), text.size() + 1);
   return buffer;
}
CONSOLE_TYPE_SET(TypePoint2FVector)
{
   Vector<Point2F>* points = static_cast<Vector<Point2F>*>(dataPtr);
   // Cleared before parsing, so text without numbers leaves an empty list rather than the old
   // points.
   points->clear();
   if (argc == 1)
   {
      // Pairs of numbers, stepping from blank to blank: each step moves past the second blank.
      // A lone number at the end repeats the previous point's y.
      const char* text = argv[0];
      const char* end = text + std::strlen(text);
      F32 x = 0.0f, y = 0.0f;
      for (const char* at = text; at < end;)
      {
         // x and y live outside the loop, which is what lets a lone number reuse the previous y:
         // "1 2 3" gives (1, 2) and (3, 2), while "5" alone gives (5, 0).
         const S32 read = std::sscanf(at, "%g %g", &x, &y);
         if (read < 1)
            break;
         points->push_back(Point2F(x, y));
         // Steps are counted in blanks, not in numbers read, so the text needs exactly one blank
         // between numbers, as the getter writes it. For "1 2 3 4" the second blank is at index 3
         // and the next read starts at index 4.
         const char* blank = std::strchr(at, ' ');
         if (!blank)
            break;
         blank = std::strchr(blank + 1, ' ');
         if (!blank)
            break;
         at = blank + 1;
      }
   }
   else if (argc >= 2)
   {
      // An odd argument at the end has no partner and is dropped: five arguments make two points.
      for (S32 i = 0; i + 1 < argc; i += 2)
         points->push_back(Point2F(MathText::toFloat(argv[i]), MathText::toFloat(argv[i + 1])));
   }
   else
      Con::print("Vector<Point2F> must be set as { a, b, c, ... } or \"a b c ...\"");
}
