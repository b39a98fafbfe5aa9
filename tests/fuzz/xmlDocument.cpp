// Parses arbitrary bytes as an XML document, from text and from a file, walks it with the element
// stack, and prints it. Nothing may crash, and a document that parsed cleanly must print to text
// that parses cleanly again: a saved document that cannot be loaded back would be lost. And the
// limit check must agree with the XML library: a text it lets through never parses into elements
// nested deeper, or holding more attributes, than the limits allow.

#include "sim/simManager.h"
#include "core/resManager.h"
#include "persistence/simXMLDocument.h"
#include "persistence/xmlLimits.h"
#include "fuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <tinyxml.h>

namespace
{
   SimXMLDocument* gDocument = nullptr;
   std::string gFile;

   /// Whether any element of the parsed document lies deeper, or holds more attributes, than the
   /// limits; walked without recursion, so an unchecked document cannot overflow the walk.
   bool beyondLimits(const TiXmlNode* root)
   {
      std::vector<std::pair<const TiXmlNode*, U32>> pending{{root, 0}};
      while (!pending.empty())
      {
         const auto [node, depth] = pending.back();
         pending.pop_back();
         for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
         {
            U32 attributes = 0;
            for (const TiXmlAttribute* a = child->FirstAttribute(); a; a = a->Next())
               attributes++;
            if (depth + 1 > XmlLimits::MaxDepth || attributes > XmlLimits::MaxAttributes)
               return true;
            pending.push_back({child, depth + 1});
         }
      }
      return false;
   }

   void walk(SimXMLDocument* doc, int depth)
   {
      for (S32 i = 0; depth < 8 && doc->pushChildElement(i); i++)
      {
         doc->elementValue();
         for (const char* name = doc->firstAttribute(); *name; name = doc->nextAttribute())
            doc->attribute(name);
         doc->lastAttribute();
         doc->prevAttribute();
         doc->getText();
         doc->getData();
         doc->readComment(0);
         walk(doc, depth + 1);
         doc->nextSiblingElement("x");
         doc->elementValue();
         doc->popElement();
      }
   }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   FuzzConsole::startOnce();
   Sim::init();
   ResourceManager::create();
   gDocument = new SimXMLDocument;
   gDocument->registerObject();
   gFile = "/tmp/zemora-fuzz-xml-" + std::to_string(getpid()) + ".xml";
   std::atexit([] { std::remove(gFile.c_str()); });
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > (1u << 16))
      return 0;
   const std::string text(reinterpret_cast<const char*>(data), size);
   SimXMLDocument* doc = gDocument;

   const std::string repaired = SimXMLDocument::repairUtf8(text.c_str());
   if (XmlLimits::scan(repaired.c_str()) == XmlLimits::Verdict::Fine)
   {
      TiXmlDocument reference;
      reference.Parse(repaired.c_str(), nullptr, TIXML_ENCODING_UTF8);
      if (beyondLimits(&reference))
         __builtin_trap();
   }

   // Every fourth input goes through a file, the rest through text.
   if (size % 4 == 0)
   {
      if (FILE* file = std::fopen(gFile.c_str(), "wb"))
      {
         std::fwrite(data, 1, size, file);
         std::fclose(file);
      }
      doc->loadFile(gFile.c_str());
   }
   else
      doc->parse(text.c_str());
   walk(doc, 0);

   if (!doc->hasError())
   {
      std::string printed;
      doc->print(printed);
      doc->parse(printed.c_str());
      if (doc->hasError() && !printed.empty())
         __builtin_trap();
   }
   doc->clearError();
   return 0;
}
