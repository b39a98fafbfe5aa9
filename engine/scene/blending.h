#pragma once
// The blend settings of a scene object and the names of the blend factors. A factor is one of
// OpenGL's blend factor values; the two tables below list the ones a source and a destination
// may take. Only values from the tables are ever stored, so the blend function never receives a
// value OpenGL would reject.

#include "console/consoleTypes.h"
#include "core/color.h"

/// How an object's picture is blended into the scene, and the colour that tints it.
struct z2dBlendState
{
   bool enabled = true;
   S32 srcFactor = 770; // SRC_ALPHA
   S32 dstFactor = 771; // ONE_MINUS_SRC_ALPHA
   ColorF color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
};

namespace z2dBlendFactors
{
   constexpr S32 Invalid = -1;
   constexpr S32 DefaultSource = 770;
   constexpr S32 DefaultDestination = 771;

   /// The name tables (also the enumerations of the SrcBlendFactor and DstBlendFactor fields).
   extern const FieldEnumTable gSourceTable;
   extern const FieldEnumTable gDestinationTable;

   /// The value of a name (ignoring case), Invalid when the name is not in the table.
   S32 sourceFromName(const char* name);
   S32 destinationFromName(const char* name);
   /// The name of a value, "" when the value is not in the table.
   const char* sourceName(S32 value);
   const char* destinationName(S32 value);
   bool isSource(S32 value);
   bool isDestination(S32 value);
}
