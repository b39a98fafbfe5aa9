// A scene object's blending: the factor names, applying and resetting the blend state around a
// kind's drawing, the four persistent fields and the script methods in both spellings.
//
// Only values from the factor tables are ever stored: an unknown name from a script, a field or
// a stream is refused with a warning and the previous factor kept, so glBlendFunc never receives
// a value OpenGL would reject.
#include "scene/blending.h"
#include "scene/object/sceneObject.h"
#include "scene/words.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "dgl/dglScene.h"

#include <cstdio>

namespace z2dBlendFactors
{
   namespace
   {
      // The numbers are OpenGL's own enum values, so a stored factor reaches the graphics layer
      // without translation. SRC_ALPHA_SATURATE is listed here and not for the destination, while
      // SRC_COLOR and its inverse are listed there and not here, so a name must be looked up in
      // the table of its own side.
      const FieldEnumTable::Entry gSourceEntries[] = {
         {0, "ZERO"},           {1, "ONE"},
         {774, "DST_COLOR"},    {775, "ONE_MINUS_DST_COLOR"},
         {770, "SRC_ALPHA"},    {771, "ONE_MINUS_SRC_ALPHA"},
         {772, "DST_ALPHA"},    {773, "ONE_MINUS_DST_ALPHA"},
         {776, "SRC_ALPHA_SATURATE"},
      };
      const FieldEnumTable::Entry gDestinationEntries[] = {
         {0, "ZERO"},        {1, "ONE"},
         {768, "SRC_COLOR"}, {769, "ONE_MINUS_SRC_COLOR"},
         {770, "SRC_ALPHA"}, {771, "ONE_MINUS_SRC_ALPHA"},
         {772, "DST_ALPHA"}, {773, "ONE_MINUS_DST_ALPHA"},
      };

      // Returns the value of the first label that matches, ignoring case: "src_alpha" gives 770.
      // Failure needs a value of its own, Invalid, because 0 is the real factor ZERO.
      S32 fromName(const FieldEnumTable& table, const char* name)
      {
         // Testing name in the loop condition sends a null name to Invalid before a comparison
         // reads it.
         for (S32 i = 0; name && i < table.count; ++i)
            if (Str::compareNoCase(table.entries[i].label, name) == 0)
               return table.entries[i].value;
         return Invalid;
      }

      // Gives an empty string, not null, for a value outside the table, so callers can print the
      // result or read its first character without a test.
      const char* toName(const FieldEnumTable& table, S32 value)
      {
         for (S32 i = 0; i < table.count; ++i)
            if (table.entries[i].value == value)
               return table.entries[i].label;
         return "";
      }
   }

   // The count is computed from the array, so a new row reaches the lookups and the fields alike.
   const FieldEnumTable gSourceTable = {S32(sizeof(gSourceEntries) / sizeof(gSourceEntries[0])), gSourceEntries};
   const FieldEnumTable gDestinationTable = {S32(sizeof(gDestinationEntries) / sizeof(gDestinationEntries[0])),
                                             gDestinationEntries};

   S32 sourceFromName(const char* name) { return fromName(gSourceTable, name); }
   S32 destinationFromName(const char* name) { return fromName(gDestinationTable, name); }
   const char* sourceName(S32 value) { return toName(gSourceTable, value); }
   const char* destinationName(S32 value) { return toName(gDestinationTable, value); }
   // Relies on toName's empty result, since each label has at least one character. isSource(768)
   // is false and isDestination(768) is true.
   bool isSource(S32 value) { return *sourceName(value) != '\0'; }
   bool isDestination(S32 value) { return *destinationName(value) != '\0'; }
}

// ---- the graphics state --------------------------------------------------------------------------

void z2dSceneObject::setBlendOptions() const
{
   // Both branches set the blend mode and the colour, so an object does not inherit the factors or
   // tint of the one drawn before it. With blending off the object's own colour, alpha included,
   // gives way to opaque white.
   if (mBlend.enabled)
   {
      dglSceneBlend(true, U32(mBlend.srcFactor), U32(mBlend.dstFactor));
      dglSceneColor(mBlend.color.red, mBlend.color.green, mBlend.color.blue, mBlend.color.alpha);
   }
   else
   {
      dglSceneBlend(false);
      dglSceneColor(1.0f, 1.0f, 1.0f, 1.0f);
   }
}

void z2dSceneObject::resetBlendOptions()
{
   dglResetBlend();
}

// ---- fields --------------------------------------------------------------------------------------

namespace
{
   /// The factor fields take a name from their table; anything else keeps the factor it had.
   bool acceptFactorName(const FieldEnumTable& table, const char* field, const char* data)
   {
      // This function checks the name and writes nothing; true lets the console go on and store
      // the field. The comparison ignores case as fromName does, so fields and script methods
      // accept the same spellings.
      for (S32 i = 0; data && i < table.count; ++i)
         if (Str::compareNoCase(table.entries[i].label, data) == 0)
            return true;
      Con::warn("z2dSceneObject::%s - Invalid blend factor '%s'; the factor is kept.", field, data ? data : "");
      return false;
   }

   bool setSrcBlendFactorField(void*, const char* data)
   {
      return acceptFactorName(z2dBlendFactors::gSourceTable, "SrcBlendFactor", data);
   }

   bool setDstBlendFactorField(void*, const char* data)
   {
      return acceptFactorName(z2dBlendFactors::gDestinationTable, "DstBlendFactor", data);
   }

   /// Three or four numbers in one text (alpha 1 when left out); anything else is ignored.
   bool readColorWords(const char* text, ColorF& color)
   {
      // The count is tested before color is touched, so a refused text leaves the caller's value
      // as it was. "1 0.5 0" gives (1, 0.5, 0, 1); nothing here limits the numbers to 0..1.
      const U32 words = getWordElementCount(text);
      if (words != 3 && words != 4)
         return false;
      color.red = Str::toFloat(getWordElement(text, 0).c_str());
      color.green = Str::toFloat(getWordElement(text, 1).c_str());
      color.blue = Str::toFloat(getWordElement(text, 2).c_str());
      color.alpha = words == 4 ? Str::toFloat(getWordElement(text, 3).c_str()) : 1.0f;
      return true;
   }

   bool setBlendColorField(void* object, const char* data)
   {
      ColorF color;
      if (readColorWords(data ? data : "", color))
         static_cast<z2dSceneObject*>(object)->getBlendState().color = color;
      // False on both paths: the colour has either been stored above or is to be kept, so the
      // console must not write the field from the text as well.
      return false;
   }
}

void z2dSceneObject::registerBlendingFields()
{
   // The fields point straight into mBlend, the same state that the script methods edit and
   // setBlendOptions reads.
   addField("BlendingEnabled", TypeBool, Offset(mBlend.enabled, z2dSceneObject));
   // The table given here must be the one the setter checks against, or a name could be accepted
   // that the field cannot turn into a number.
   addProtectedField("SrcBlendFactor", TypeEnum, Offset(mBlend.srcFactor, z2dSceneObject), &setSrcBlendFactorField,
                     &defaultProtectedGetFunction, 1, &z2dBlendFactors::gSourceTable);
   addProtectedField("DstBlendFactor", TypeEnum, Offset(mBlend.dstFactor, z2dSceneObject), &setDstBlendFactorField,
                     &defaultProtectedGetFunction, 1, &z2dBlendFactors::gDestinationTable);
   addProtectedField("BlendColor", TypeColorF, Offset(mBlend.color, z2dSceneObject), &setBlendColorField);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setBlending, void, 3, 5,
               "(enabled, [srcBlendFactor = SRC_ALPHA], [dstBlendFactor = ONE_MINUS_SRC_ALPHA]) - Sets the blending.")
{
   // Starting from the defaults means a left-out factor is reset, not kept: a call with enabled
   // alone replaces both stored factors. setBlendingStatus leaves them alone.
   S32 source = z2dBlendFactors::DefaultSource;
   S32 destination = z2dBlendFactors::DefaultDestination;
   if (argc > 3)
   {
      source = z2dBlendFactors::sourceFromName(argv[3]);
      // An unknown name falls back to the default here, where setSrcBlendFactor keeps the stored
      // factor, so the rest of the call still takes effect.
      if (source == z2dBlendFactors::Invalid)
      {
         Con::warn("z2dSceneObject::setBlending() - Invalid srcBlendFactor '%s', defaulting to SRC_ALPHA!", argv[3]);
         source = z2dBlendFactors::DefaultSource;
      }
   }
   if (argc > 4)
   {
      destination = z2dBlendFactors::destinationFromName(argv[4]);
      if (destination == z2dBlendFactors::Invalid)
      {
         Con::warn("z2dSceneObject::setBlending() - Invalid dstBlendFactor '%s', defaulting to ONE_MINUS_SRC_ALPHA!",
                   argv[4]);
         destination = z2dBlendFactors::DefaultDestination;
      }
   }
   z2dBlendState& blend = object->getBlendState();
   blend.enabled = Str::toBool(argv[2]);
   blend.srcFactor = source;
   blend.dstFactor = destination;
}

CONSOLE_METHOD(z2dSceneObject, getBlending, const char*, 2, 2, "() - Returns \"enabled srcBlendFactor dstBlendFactor\".")
{
   const z2dBlendState& blend = object->getBlendState();
   // The longest text, one digit and two 19-character names such as ONE_MINUS_DST_COLOR and
   // ONE_MINUS_SRC_ALPHA, is 41 characters plus the terminator, so 64 bytes hold it.
   char* buffer = Con::allocReturnBuffer(64);
   std::snprintf(buffer, 64, "%d %s %s", blend.enabled ? 1 : 0, z2dBlendFactors::sourceName(blend.srcFactor),
                 z2dBlendFactors::destinationName(blend.dstFactor));
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, setBlendingStatus, void, 3, 3, "(enabled) - Switches blending on or off, keeping the factors.")
{
   object->getBlendState().enabled = Str::toBool(argv[2]);
}

CONSOLE_METHOD(z2dSceneObject, getBlendingStatus, bool, 2, 2, "() - True when blending is on.")
{
   return object->getBlendState().enabled;
}

CONSOLE_METHOD(z2dSceneObject, setSrcBlendFactor, void, 3, 3, "(name) - Sets the source blend factor.")
{
   const S32 source = z2dBlendFactors::sourceFromName(argv[2]);
   // Invalid has to be caught before the assignment; once stored, setBlendOptions would pass it on
   // as a factor.
   if (source == z2dBlendFactors::Invalid)
   {
      Con::warn("z2dSceneObject::setSrcBlendFactor() - Invalid srcBlendFactor '%s'; the factor is kept.", argv[2]);
      return;
   }
   object->getBlendState().srcFactor = source;
}

CONSOLE_METHOD(z2dSceneObject, getSrcBlendFactor, const char*, 2, 2, "() - Returns the source blend factor's name.")
{
   return z2dBlendFactors::sourceName(object->getBlendState().srcFactor);
}

CONSOLE_METHOD(z2dSceneObject, setDstBlendFactor, void, 3, 3, "(name) - Sets the destination blend factor.")
{
   // Looks in the destination table, so SRC_COLOR is accepted and SRC_ALPHA_SATURATE refused, the
   // reverse of the source setter.
   const S32 destination = z2dBlendFactors::destinationFromName(argv[2]);
   if (destination == z2dBlendFactors::Invalid)
   {
      Con::warn("z2dSceneObject::setDstBlendFactor() - Invalid dstBlendFactor '%s'; the factor is kept.", argv[2]);
      return;
   }
   object->getBlendState().dstFactor = destination;
}

CONSOLE_METHOD(z2dSceneObject, getDstBlendFactor, const char*, 2, 2, "() - Returns the destination blend factor's name.")
{
   return z2dBlendFactors::destinationName(object->getBlendState().dstFactor);
}

namespace
{
   /// "r g b [a]" as one argument, or r, g, b [, a] as three or four; two numbers are refused.
   void setBlendColorFromArguments(z2dSceneObject* object, S32 argc, const char** argv)
   {
      ColorF color;
      bool read = false;
      // The first two entries of argv belong to the call itself, so argc 3 means one text and 5 or
      // 6 means separate numbers. Two numbers, argc 4, pass the console's range of 3 to 6 and are
      // refused below.
      if (argc == 3)
         read = readColorWords(argv[2], color);
      else if (argc == 5 || argc == 6)
      {
         color.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]), Str::toFloat(argv[4]),
                   argc == 6 ? Str::toFloat(argv[5]) : 1.0f);
         read = true;
      }
      if (!read)
      {
         Con::warn("z2dSceneObject::setBlendColour() - Invalid Number of parameters!");
         return;
      }
      object->getBlendState().color = color;
   }

   const char* blendColorText(const z2dSceneObject* object)
   {
      const ColorF& color = object->getBlendState().color;
      char* buffer = Con::allocReturnBuffer(160);
      // The four words are in the form setBlendColor reads as one argument; half-transparent red
      // comes back as "1.000000 0.000000 0.000000 0.500000".
      std::snprintf(buffer, 160, "%f %f %f %f", color.red, color.green, color.blue, color.alpha);
      return buffer;
   }
}

CONSOLE_METHOD(z2dSceneObject, setBlendColour, void, 3, 6, "(\"r g b [a]\") or (r, g, b, [a]) - Sets the blend colour.")
{
   setBlendColorFromArguments(object, argc, argv);
}

CONSOLE_METHOD(z2dSceneObject, setBlendColor, void, 3, 6, "(\"r g b [a]\") or (r, g, b, [a]) - Sets the blend colour.")
{
   setBlendColorFromArguments(object, argc, argv);
}

CONSOLE_METHOD(z2dSceneObject, getBlendColour, const char*, 2, 2, "() - Returns the blend colour.")
{
   return blendColorText(object);
}

CONSOLE_METHOD(z2dSceneObject, getBlendColor, const char*, 2, 2, "() - Returns the blend colour.")
{
   return blendColorText(object);
}

CONSOLE_METHOD(z2dSceneObject, setBlendAlpha, void, 3, 3, "(alpha) - Sets the blend colour's alpha.")
{
   // Red, green and blue stay as they are. While blending is off the new alpha is stored, but
   // setBlendOptions keeps setting alpha 1.
   object->getBlendState().color.alpha = Str::toFloat(argv[2]);
}

CONSOLE_METHOD(z2dSceneObject, getBlendAlpha, F32, 2, 2, "() - Returns the blend colour's alpha.")
{
   return object->getBlendState().color.alpha;
}
