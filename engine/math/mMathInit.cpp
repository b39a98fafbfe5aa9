// Choosing the math routines by processor features.

#include "console/console.h"
#include "host/cpu.h"
#include "math/mMathFn.h"

#include <string_view>

namespace Math
{
   // Without a readable vendor leaf only PropertyC is reported, so installRoutines then keeps the
   // plain matrix product.
   U32 processorProperties()
   {
      U32 properties = PropertyC;
      U32 eax, ebx, ecx, edx;
      if (!Host::cpuId(0, eax, ebx, ecx, edx))
         return properties;
      // The vendor text is ebx, edx, ecx.
      const U32 vendorWords[3] = {ebx, edx, ecx};
      // Twelve characters of vendor text plus a terminating zero, which the string_view built
      // below needs to find the end.
      char vendor[13] = {};
      // Each register holds four characters, lowest byte first: i = 5 takes the second word, edx,
      // shifted right by 8.
      for (U32 i = 0; i < 12; i++)
         vendor[i] = char(vendorWords[i / 4] >> (8 * (i % 4)));

      U32 features = 0;
      if (Host::cpuId(1, eax, ebx, ecx, edx))
         features = edx;
      // The first extended leaf returns the highest one available, so it is checked before
      // 0x80000001 is read. Only bit 31 is merged in; the lower bits keep their leaf 1 meaning.
      if (Host::cpuId(0x80000000, eax, ebx, ecx, edx) && eax > 0x80000000 &&
          Host::cpuId(0x80000001, eax, ebx, ecx, edx))
         features |= edx & 0x80000000u;

      if (features & (1u << 0))
         properties |= PropertyFPU;
      if (features & (1u << 23))
         properties |= PropertyMMX;
      const std::string_view v(vendor);
      // The SSE bit alone is not enough: a processor with another vendor text is left without
      // PropertySSE.
      if ((v == "GenuineIntel" || v == "AuthenticAMD") && (features & (1u << 25)))
         properties |= PropertySSE;
      if (v == "AuthenticAMD" && (features & (1u << 31)))
         properties |= Property3DNow;
      return properties;
   }

   char installRoutines(U32 flags)
   {
      RoutineTable table{};
      // This writes the whole table, so it must come before the replacements below.
      Plain::installAll(table);
      table.mulDivSigned = Assembly::mulDivSigned;
      table.mulDivUnsigned = Assembly::mulDivUnsigned;
      char product = 'C';
      // 3DNow is only looked at on a processor with MMX; SSE, tested later, wins over it.
      if ((flags & PropertyMMX) && (flags & Property3DNow) && ThreeDNow::matrixMultiply)
      {
         table.matrixMultiply = ThreeDNow::matrixMultiply;
         product = '3';
      }
      if ((flags & PropertySSE) && SSE::matrixMultiply)
      {
         table.matrixMultiply = SSE::matrixMultiply;
         product = 'S';
      }
      gRoutines = table;
      return product;
   }

   void init(U32 mask)
   {
      const U32 properties = processorProperties();
      // A mask can only take features away: PropertySSE on a processor without it gives 0, which
      // selects the plain product.
      const U32 flags = mask == 0 ? properties : (mask & properties);
      Con::print("Math Init:");
      Con::print("   Installing Standard C extensions");
      Con::print("   Installing Assembly extensions");
      if (flags & PropertyFPU)
         Con::print("   Installing FPU extensions");
      if (flags & PropertyMMX)
      {
         Con::print("   Installing MMX extensions");
         if (flags & Property3DNow)
            Con::print("   Installing 3DNow extensions");
      }
      if (flags & PropertySSE)
         Con::print("   Installing SSE extensions");
      installRoutines(flags);
      Con::print(" ");
   }
}
