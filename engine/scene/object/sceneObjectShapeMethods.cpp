// The script methods of a scene object's material values and collision shape: friction,
// restitution, density, damping, mass and inertia, collision materials, the collision polygon in
// its three argument forms, the circle and polygon scales and the detection and response modes.

#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "scene/words.h"
#include "core/stringFunctions.h"

#include <cstdio>
#include <vector>

// ---- material values -----------------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setFriction, void, 3, 3, "(friction) - Sets the friction (0 or above).")
{
   // The result is dropped, so a script learns of a refusal from the console warning only; after
   // -1 or NaN the old friction stays.
   object->setFriction(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getFriction, F32, 2, 2, "() - Returns the friction.")
{
   return object->getPhysics().getFriction();
}

CONSOLE_METHOD(z2dSceneObject, setRestitution, void, 3, 3, "(restitution) - Sets the restitution (0 to 1).")
{
   // Both ends are allowed: 0 and 1 are stored, while 1.2 warns and changes nothing.
   object->setRestitution(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getRestitution, F32, 2, 2, "() - Returns the restitution.")
{
   return object->getPhysics().getRestitution();
}

CONSOLE_METHOD(z2dSceneObject, setDensity, void, 3, 3, "(density) - Sets the density (0 or above).")
{
   // Zero passes the check; only negative values and NaN are refused.
   object->setDensity(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getDensity, F32, 2, 2, "() - Returns the density.")
{
   return object->getPhysics().getDensity();
}

CONSOLE_METHOD(z2dSceneObject, setDamping, void, 3, 3, "(damping) - Sets the damping (0 or above).")
{
   object->setDamping(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getDamping, F32, 2, 2, "() - Returns the damping.")
{
   return object->getPhysics().getDamping();
}

CONSOLE_METHOD(z2dSceneObject, setAutoMassInertia, void, 3, 3, "(on) - Computes mass and inertia from the polygon and density.")
{
   // Mass, inertia and this switch go straight to the physics, without a check by the object as
   // friction or density have.
   object->getPhysics().setAutoMassInertia(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getAutoMassInertia, bool, 2, 2, "() - True when mass and inertia are computed.")
{
   return object->getPhysics().getAutoMassInertia();
}

CONSOLE_METHOD(z2dSceneObject, setMass, void, 3, 3, "(mass) - Sets the mass.")
{
   object->getPhysics().setMass(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMass, F32, 2, 2, "() - Returns the mass.")
{
   return object->getPhysics().getMass();
}

CONSOLE_METHOD(z2dSceneObject, setInertialMoment, void, 3, 3, "(inertia) - Sets the inertial moment.")
{
   object->getPhysics().setInertialMoment(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getInertialMoment, F32, 2, 2, "() - Returns the inertial moment.")
{
   return object->getPhysics().getInertialMoment();
}

CONSOLE_METHOD(z2dSceneObject, setImmovable, void, 2, 3, "([immovable = true]) - Makes the object immovable (and puts it at rest).")
{
   // argc counts the method name and the object, so it is 2 when the script gives no argument, and
   // that means true.
   object->getPhysics().setImmovable(argc > 2 ? Str::toBool(argv[2]) : true);
}

CONSOLE_METHOD(z2dSceneObject, getImmovable, bool, 2, 2, "() - True when immovable or massless.")
{
   return object->getPhysics().getIsImmovable();
}

CONSOLE_METHOD(z2dSceneObject, setCollisionMaterial, void, 3, 3, "(z2dCollisionMaterialDatablock) - Applies the material's values.")
{
   // The material is looked up by name and its values are copied once; later changes to the
   // datablock do not reach the object until this is called again. An empty name is ignored
   // without a warning, an unknown one warns.
   object->setCollisionMaterial(argv[2]);
}

// ---- collision shape and modes -------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setCollisionPolyPrimitive, void, 3, 3, "(edgeCount) - A regular polygon of that many edges (1-64).")
{
   // The count stays signed up to the setter, which can then refuse -3 as negative before
   // converting it to unsigned.
   object->setCollisionPolyPrimitive(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, setCollisionPolyCustom, void, 4, 67, "(count, \"x y\"... | x, y... | \"x1 y1 x2 y2 ...\") - A convex polygon in object space (-1 to +1).")
{
   // Both bounds are checked before anything is allocated: a negative count would become a huge
   // size_t in the vector's constructor, and the upper limit also keeps 2 * count from overflowing
   // below.
   const S32 count = Str::toInt(argv[2]);
   if (count > z2dPhysics::MaxPolygonVertices)
   {
      Con::warn("z2dSceneObject::setCollisionPolyCustom() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
                count, S32(z2dPhysics::MaxPolygonVertices));
      return;
   }
   // A negative count is as empty as 0.
   if (count <= 0)
   {
      Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", count);
      return;
   }

   std::vector<Point2F> points(static_cast<size_t>(count));
   // The first argument after the count decides which form is read. A triangle takes six
   // one-number arguments (argc 9), three two-number arguments (argc 6) or one argument of six
   // numbers.
   const U32 words = getWordElementCount(argv[3]);
   if (words == 1)
   {
      // Every coordinate an argument of its own.
      if (argc != 2 * count + 3)
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '%d'; expected '%d'!",
                   argc - 3, 2 * count);
         return;
      }
      // Vertex i takes a pair of arguments: for i = 2 these are argv[7] and argv[8].
      for (S32 i = 0; i < count; ++i)
         points[i].set(Str::toFloat(argv[3 + 2 * i]), Str::toFloat(argv[4 + 2 * i]));
   }
   else if (words == 2)
   {
      // One "x y" argument per point.
      if (argc != count + 3)
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon '%d'; expected '%d'!", argc - 3,
                   count);
         return;
      }
      for (S32 i = 0; i < count; ++i)
      {
         // Only the first argument was counted when the form was chosen, so every one is checked
         // here. Points go into the local vector, so a bad vertex leaves the object's polygon as
         // it was.
         if (getWordElementCount(argv[3 + i]) != 2)
         {
            Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid vertex found at vertex '%d'", i);
            return;
         }
         points[i] = getWordElementPoint2F(argv[3 + i], 0);
      }
   }
   else if (words > 2)
   {
      // All the points in one argument.
      if (words != U32(2 * count))
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '%d'; expected '%d'!",
                   S32(words), 2 * count);
         return;
      }
      // The second parameter is a word index, two words to a vertex: vertex 2 starts at word 4.
      for (S32 i = 0; i < count; ++i)
         points[i] = getWordElementPoint2F(argv[3], U32(2 * i));
   }
   else
   {
      // The argument holds no words at all, so there is no first vertex to tell the form from.
      Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", 0);
      return;
   }
   // The coordinate range is checked by the object's setter, which refuses the whole polygon if
   // one point lies outside -1 to +1.
   object->setCollisionPolyCustom(U32(count), points.data());
}

CONSOLE_METHOD(z2dSceneObject, getCollisionPolyCount, S32, 2, 2, "() - Returns the number of collision polygon vertices.")
{
   return S32(object->getPhysics().getCollisionPolyBasis().size());
}

CONSOLE_METHOD(z2dSceneObject, getCollisionPoly, const char*, 2, 2, "() - Returns the collision polygon in object space.")
{
   const Vector<Point2F>& basis = object->getPhysics().getCollisionPolyBasis();
   // Within -1 to +1 the longest number is "-1.00000", 8 characters. With its space that is 9, so
   // a vertex needs 18, and the 1 is for the terminator. A triangle takes 55 bytes.
   const U32 size = 18 * basis.size() + 1;
   char* buffer = Con::allocReturnBuffer(size);
   if (!buffer)
   {
      Con::print("z2dSceneObject::getCollisionPoly() - Unable to allocate buffer!");
      return "";
   }
   // Terminated at once, so that a polygon without vertices returns an empty text.
   buffer[0] = '\0';
   U32 used = 0;
   for (U32 i = 0; i < basis.size(); ++i)
   {
      const int written = std::snprintf(buffer + used, size - used, "%0.5f %0.5f ", basis[i].x, basis[i].y);
      // snprintf returns the length it needed, not what it stored, so a result equal to the
      // remaining room already means a cut text: the terminator takes one byte.
      if (written < 0 || U32(written) >= size - used)
      {
         // Only what fitted whole stays.
         buffer[used] = '\0';
         Con::warn("z2dSceneObject::getCollisionPoly() - Error writing to buffer!");
         break;
      }
      // The terminator is not counted, so the next vertex overwrites it and the text stays in one
      // piece, with a space at its end.
      used += U32(written);
   }
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, setCollisionPolyScale, void, 3, 4, "(\"w h\" | w | w, h) - Scales the polygon within the object (0 to 1).")
{
   // One number serves both axes: "0.5" gives (0.5, 0.5). A two-word argument followed by another
   // one matches no form and is refused.
   const U32 words = getWordElementCount(argv[2]);
   Point2F scale;
   if (words == 2 && argc == 3)
      scale = getWordElementPoint2F(argv[2], 0);
   else if (words == 1 && argc == 3)
      scale.set(Str::toFloat(argv[2]), Str::toFloat(argv[2]));
   else if (words == 1 && argc == 4)
      scale.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
   else
   {
      Con::warn("z2dSceneObject::setCollisionPolyScale() - Invalid number of parameters!");
      return;
   }
   // The setter then demands both scales above 0 and at most 1; if one fails, neither is stored.
   object->setCollisionPolyScale(scale);
}

CONSOLE_METHOD(z2dSceneObject, getCollisionPolyScale, const char*, 2, 2, "() - Returns the polygon scale.")
{
   const Point2F& scale = object->getPhysics().getCollisionPolyScale();
   char* buffer = Con::allocReturnBuffer(96);
   std::snprintf(buffer, 96, "%f %f", scale.x, scale.y);
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, setCollisionCircleScale, void, 3, 3, "(scale) - Scales the collision circle (above 0).")
{
   // Unlike the polygon scale this has no upper limit: 2 is accepted, 0 is not.
   object->setCollisionCircleScale(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionCircleScale, F32, 2, 2, "() - Returns the circle scale.")
{
   return object->getPhysics().getCollisionCircleScale();
}

CONSOLE_METHOD(z2dSceneObject, setCollisionCircleSuperscribed, void, 3, 3, "(superscribed) - The circle around the object or inside it.")
{
   object->getPhysics().setCollisionCircleSuperscribed(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionCircleSuperscribed, bool, 2, 2, "() - True when the circle surrounds the object.")
{
   return object->getPhysics().getCollisionCircleSuperscribed();
}

CONSOLE_METHOD(z2dSceneObject, setCollisionDetection, void, 3, 3, "(FULL | CIRCLE | POLYGON | CUSTOM) - Sets the detection mode.")
{
   // z2dPhysics owns the mapping between names and modes in both directions; getCollisionDetection
   // uses the reverse one, so a new mode has to be known to both.
   object->getPhysics().setCollisionDetection(z2dPhysics::getCollisionDetectionEnum(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionDetection, const char*, 2, 2, "() - Returns the detection mode's name.")
{
   return z2dPhysics::getCollisionDetectionDescription(object->getPhysics().getCollisionDetectionMode());
}

CONSOLE_METHOD(z2dSceneObject, setCollisionResponse, void, 3, 3, "(RIGID | BOUNCE | CLAMP | STICKY | KILL | CUSTOM) - Sets the response mode.")
{
   object->getPhysics().setCollisionResponse(z2dPhysics::getCollisionResponseEnum(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionResponse, const char*, 2, 2, "() - Returns the response mode's name.")
{
   return z2dPhysics::getCollisionResponseDescription(object->getPhysics().getCollisionResponseMode());
}

CONSOLE_METHOD(z2dSceneObject, setCollisionMaxIterations, void, 3, 3, "(count) - Sets the collision rounds per step.")
{
   // Passed on as given: no range is checked here.
   object->getPhysics().setCollisionMaxIterations(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getCollisionMaxIterations, S32, 2, 2, "() - Returns the collision rounds per step.")
{
   return object->getPhysics().getCollisionMaxIterations();
}
