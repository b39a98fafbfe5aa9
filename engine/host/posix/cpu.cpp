/*
 * Asks an x86 processor for a CPUID leaf; false, with the outputs untouched, for an unsupported
 * leaf or any other processor.
 */
#include "host/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Host
{
   bool cpuId(U32 leaf, U32& eax, U32& ebx, U32& ecx, U32& edx)
   {
#if defined(__x86_64__) || defined(__i386__)
      unsigned a = 0, b = 0, c = 0, d = 0;
      if (!__get_cpuid(leaf, &a, &b, &c, &d))
         return false;
      eax = a;
      ebx = b;
      ecx = c;
      edx = d;
      return true;
#else
      return false;
#endif
   }
}
