/*
 * Fills the one processor record the engine reads. initProcessor has detectCpuId read the raw
 * vendor string, signature and feature bits, and identifyProcessor turns them into property flags
 * and, through a table per vendor, a type number and name. The clock rate comes separately from
 * the host, so it is set even when identification is impossible.
 */
#include "platform/platformCPU.h"

#include "host/cpu.h"
#include "host/cpuSpeed.h"

#include <cstring>

namespace
{
   ProcessorInfo sProcessor;

   InternedString intern(const char* name)
   {
      // Before the string table exists the literal itself serves (it lives for the whole run).
      return StringTable ? StringTable->insert(name, false) : name;
   }

   bool sameIgnoringCase(const char* a, const char* b)
   {
      for (; *a && *b; a++, b++)
      {
         const char ca = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
         const char cb = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
         if (ca != cb)
            return false;
      }
      // The loop stops at the first terminator, so this is true only if both strings ended
      // together; a mere prefix does not match.
      return *a == *b;
   }

   struct Model
   {
      U32 type;
      const char* name;
   };

   Model intelModel(U32 family, U32 model)
   {
      switch (family)
      {
         case 4: return {2, "Intel 486 class"};
         case 5:
            if (model >= 1 && model <= 3)
               return {3, "Intel Pentium"};
            if (model == 4)
               return {4, "Intel Pentium MMX"};
            return {3, "Intel (unknown, Pentium family)"};
         case 6:
            switch (model)
            {
               case 1: return {5, "Intel Pentium Pro"};
               case 3:
               case 5: return {6, "Intel Pentium II"};
               case 6: return {7, "Intel Pentium Celeron"};
               case 7:
               case 8:
               case 10:
               case 11: return {8, "Intel Pentium III"};
               default: return {5, "Intel (unknown, Pentium Pro/II/III family)"};
            }
         case 15: return {9, "Intel Pentium 4"};
         default: return {1, "Intel (unknown)"};
      }
   }

   Model amdModel(U32 family, U32 model)
   {
      if (family == 5)
      {
         if (model <= 3)
            return {12, "AMD K5"};
         if (model <= 7)
            return {10, "AMD K6"};
         if (model == 8)
            return {11, "AMD K6-2"};
         return {12, "AMD K6-3"};
      }
      if (family == 6)
         return {13, "AMD Athlon"};
      return {14, "AMD (unknown)"};
   }

   // Takes the whole masked signature instead of separate family and model: 0x540 is family 5,
   // model 4.
   Model cyrixModel(U32 processor)
   {
      switch (processor)
      {
         case 0x440: return {16, "Cyrix Media GX"};
         case 0x520: return {15, "Cyrix 6x86"};
         case 0x540: return {18, "Cyrix GXm"};
         case 0x600: return {17, "Cyrix 6x86mx/MII"};
         default: return {19, "Cyrix (unknown)"};
      }
   }
}

ProcessorInfo& Platform::getProcessor()
{
   return sProcessor;
}

bool Platform::detectCpuId(char* vendor, U32& processor, U32& properties)
{
   U32 eax, ebx, ecx, edx;
   if (!Host::cpuId(0, eax, ebx, ecx, edx))
      return false;
   // The vendor text is spread over the registers in the order ebx, edx, ecx: "Genu", "ineI",
   // "ntel" for an Intel processor.
   std::memcpy(vendor, &ebx, 4);
   std::memcpy(vendor + 4, &edx, 4);
   std::memcpy(vendor + 8, &ecx, 4);
   vendor[12] = '\0';

   processor = 0;
   properties = 0;
   if (Host::cpuId(1, eax, ebx, ecx, edx))
   {
      // The mask drops the stepping in the low four bits and keeps the model (bits 4 to 7) and
      // family (bits 8 to 11). An eax of 0x673 becomes 0x670, which identifyProcessor splits into
      // family 6, model 7: a Pentium III.
      processor = eax & 0xff0;
      properties = edx;
   }
   // Leaf 0x80000000 returns the highest extended leaf in eax, so 0x80000001 is read only where it
   // exists. Just bit 31 is merged in, and only the AMD branch of identifyProcessor looks at it.
   if (Host::cpuId(0x80000000, eax, ebx, ecx, edx) && eax > 0x80000000 &&
       Host::cpuId(0x80000001, eax, ebx, ecx, edx))
      properties |= edx & 0x80000000u;
   return true;
}

void Platform::identifyProcessor(ProcessorInfo& info, const char* vendor, U32 processor, U32 properties)
{
   // Flags are added to those already in the record, so the default CPU_PROP_C survives. These
   // three are set before the vendor is examined and therefore hold for unknown vendors too.
   if (properties & bit(0))
      info.properties |= CPU_PROP_FPU;
   if (properties & bit(4))
      info.properties |= CPU_PROP_RDTSC;
   if (properties & bit(23))
      info.properties |= CPU_PROP_MMX;

   const U32 family = (processor >> 8) & 0xf;
   const U32 model = (processor >> 4) & 0xf;
   Model identified;
   if (sameIgnoringCase(vendor, "GenuineIntel"))
   {
      if (properties & bit(25))
         info.properties |= CPU_PROP_SSE;
      identified = intelModel(family, model);
   }
   else if (sameIgnoringCase(vendor, "AuthenticAMD"))
   {
      if (properties & bit(25))
         info.properties |= CPU_PROP_SSE;
      if (properties & bit(31))
         info.properties |= CPU_PROP_3DNOW;
      identified = amdModel(family, model);
   }
   else if (sameIgnoringCase(vendor, "CyrixInstead"))
      identified = cyrixModel(processor);
   else
      return; // an unknown vendor keeps the type and name it had
   info.type = identified.type;
   info.name = intern(identified.name);
}

void Platform::initProcessor()
{
   char vendor[13];
   U32 processor, properties;
   // vendor, processor and properties are uninitialised until detectCpuId succeeds, so they must
   // not be used otherwise. On failure the record keeps its default type and name.
   if (detectCpuId(vendor, processor, properties))
      identifyProcessor(sProcessor, vendor, processor, properties);
   sProcessor.mhz = Host::processorMhz();
}
