#pragma once
// How large an XML document may grow in the two directions that cost more than its size: the XML
// library parses, copies and frees a document by recursion, one level per nested element, so a
// hostile file nested deep enough overflows the stack; and it checks each attribute of an element
// against all those before it, so one element with very many attributes takes quadratic time.
// Documents beyond either limit are refused before the library sees them, and scripts cannot
// build them.

#include "platform/types.h"

namespace XmlLimits
{
   /// Elements nested deeper than this are refused. Game files nest a few levels; this leaves
   /// room for generated ones while keeping the recursion within any thread's stack.
   constexpr U32 MaxDepth = 2000;
   /// Attributes on one element beyond this are refused.
   constexpr U32 MaxAttributes = 256;

   enum class Verdict
   {
      Fine,
      TooDeep,
      TooManyAttributes,
   };

   /// Reads text as the XML library (TinyXML 2.6, UTF-8) will, finding the depth of every element
   /// and the attributes of each, as far as the library would read: where the library stops at an
   /// error, the scan stops too and finds the text fine, since nothing after it gets parsed.
   Verdict scan(const char* text);
}
