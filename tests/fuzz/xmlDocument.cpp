// Parses arbitrary bytes as an XML document, from text and from a file, walks it with the element
// stack, and prints it. Nothing may crash, and a document that parsed cleanly must print to text
// that parses cleanly again: a saved document that cannot be loaded back would be lost.

#include "sim/simManager.h"
#include "core/resManager.h"
#include "persistence/simXMLDocument.h"
#include "fuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
   SimXMLDocument* gDocument = nullptr;
   std::string gFile;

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
