/*
 * Checks how Platform::identifyProcessor turns a vendor string, a processor signature and a
 * feature word into a type, a name and property bits. The first two tests feed it tables of
 * made-up values, so their outcome does not depend on the host. The last test asks the real
 * processor through Platform::detectCpuId and compares the answer with /proc/cpuinfo, which ties
 * it to Linux on x86.
 */
#include "platform/platformCPU.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

TEST(Processor, IdentifyTable)
{
   // The signature carries the family in bits 8 to 11 and the model in bits 4 to 7, so 0x6b0 is
   // family 6, model 11.
   struct Case
   {
      const char* vendor;
      U32 processor;
      U32 type;
      const char* name;
   };
   // An unlisted model falls back to a type of its family: 0x590 shares type 3 with the Pentium.
   // The lower-case vendor row shows that case does not matter.
   const Case cases[] = {
      {"GenuineIntel", 0x400, 2, "Intel 486 class"},
      {"GenuineIntel", 0x520, 3, "Intel Pentium"},
      {"GenuineIntel", 0x540, 4, "Intel Pentium MMX"},
      {"GenuineIntel", 0x590, 3, "Intel (unknown, Pentium family)"},
      {"GenuineIntel", 0x610, 5, "Intel Pentium Pro"},
      {"GenuineIntel", 0x650, 6, "Intel Pentium II"},
      {"GenuineIntel", 0x660, 7, "Intel Pentium Celeron"},
      {"GenuineIntel", 0x6b0, 8, "Intel Pentium III"},
      {"GenuineIntel", 0x6f0, 5, "Intel (unknown, Pentium Pro/II/III family)"},
      {"GenuineIntel", 0xf20, 9, "Intel Pentium 4"},
      {"genuineintel", 0x300, 1, "Intel (unknown)"},
      {"AuthenticAMD", 0x530, 12, "AMD K5"},
      {"AuthenticAMD", 0x560, 10, "AMD K6"},
      {"AuthenticAMD", 0x580, 11, "AMD K6-2"},
      {"AuthenticAMD", 0x5a0, 12, "AMD K6-3"},
      {"AuthenticAMD", 0x640, 13, "AMD Athlon"},
      {"AuthenticAMD", 0xf00, 14, "AMD (unknown)"},
      {"CyrixInstead", 0x440, 16, "Cyrix Media GX"},
      {"CyrixInstead", 0x520, 15, "Cyrix 6x86"},
      {"CyrixInstead", 0x540, 18, "Cyrix GXm"},
      {"CyrixInstead", 0x600, 17, "Cyrix 6x86mx/MII"},
      {"CyrixInstead", 0x610, 19, "Cyrix (unknown)"},
   };
   for (const Case& c : cases)
   {
      ProcessorInfo info;
      Platform::identifyProcessor(info, c.vendor, c.processor, 0);
      EXPECT_EQ(info.type, c.type) << c.vendor << " " << std::hex << c.processor;
      EXPECT_STREQ(info.name, c.name);
   }

   ProcessorInfo other;
   // An unknown vendor with every feature bit set still gets neither SSE nor 3DNOW.
   Platform::identifyProcessor(other, "SomeoneElse!", 0x6b0, 0xffffffffu);
   EXPECT_EQ(other.type, 0u);
   EXPECT_STREQ(other.name, "Unknown x86 Compatible");
   EXPECT_EQ(other.properties, U32(CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC | CPU_PROP_MMX));
}

TEST(Processor, PropertyBitsByVendor)
{
   struct Case
   {
      const char* vendor;
      U32 features;
      U32 expected;
   };
   const U32 all = bit(0) | bit(4) | bit(23) | bit(25) | bit(31);
   // SSE is expected for Intel and AMD, 3DNOW for AMD alone, and CPU_PROP_C even when the FPU bit
   // is the sole one set.
   const Case cases[] = {
      {"GenuineIntel", all, CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC | CPU_PROP_MMX | CPU_PROP_SSE},
      {"AuthenticAMD", all, CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC | CPU_PROP_MMX | CPU_PROP_SSE | CPU_PROP_3DNOW},
      {"CyrixInstead", all, CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC | CPU_PROP_MMX},
      {"AuthenticAMD", bit(0), CPU_PROP_C | CPU_PROP_FPU},
   };
   for (const Case& c : cases)
   {
      ProcessorInfo info;
      Platform::identifyProcessor(info, c.vendor, 0x600, c.features);
      EXPECT_EQ(info.properties, c.expected) << c.vendor;
   }
}

TEST(Processor, DetectionAgreesWithTheSystem)
{
   char vendor[13];
   U32 processor = 0, properties = 0;
   ASSERT_TRUE(Platform::detectCpuId(vendor, processor, properties)) << "every x86-64 processor has the instruction";
   EXPECT_EQ(std::strlen(vendor), 12u);
   // Stepping and extended fields must already be masked out, leaving just family and model.
   EXPECT_EQ(processor & ~0xff0u, 0u);
   EXPECT_TRUE(properties & bit(0)) << "an x86-64 processor has an FPU";

   std::FILE* f = std::fopen("/proc/cpuinfo", "r");
   ASSERT_NE(f, nullptr);
   char line[4096];
   std::string systemVendor;
   int family = -1, model = -1;
   bool hasSse = false;
   while (std::fgets(line, sizeof line, f) && (systemVendor.empty() || family < 0 || model < 0))
   {
      char text[64];
      int value;
      // A space in the format matches any run of blanks, tabs included, and "model :" does not
      // match the "model name" line.
      if (std::sscanf(line, "vendor_id : %63s", text) == 1)
         systemVendor = text;
      else if (std::sscanf(line, "cpu family : %d", &value) == 1)
         family = value;
      else if (std::sscanf(line, "model : %d", &value) == 1)
         model = value;
   }
   std::rewind(f);
   while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "flags", 5) == 0)
      {
         // The surrounding blanks keep "sse2" and the like from matching; the second form catches
         // the flag at the end of the line.
         hasSse = std::strstr(line, " sse ") != nullptr || std::strstr(line, " sse\n") != nullptr;
         break;
      }
   std::fclose(f);

   EXPECT_EQ(systemVendor, vendor);
   // The base family and model (the extended fields are not part of the record).
   EXPECT_EQ(U32(family < 15 ? family : 15), (processor >> 8) & 0xf);
   // Model 151, for example, is 0x97 in full, so the record must hold 7.
   EXPECT_EQ(U32(model & 0xf), (processor >> 4) & 0xf);

   Platform::initProcessor();
   const ProcessorInfo& info = Platform::getProcessor();
   EXPECT_EQ((info.properties & CPU_PROP_SSE) != 0, hasSse && std::strcmp(vendor, "CyrixInstead") != 0);
   EXPECT_TRUE(info.properties & CPU_PROP_FPU);
}
