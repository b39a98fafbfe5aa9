#pragma once
// Processor detection: the identification instruction's vendor, family, model and feature bits,
// and the processor record the rest of the engine reads (type, name, clock rate, property bits).

#include "core/stringTable.h"
#include "platform/types.h"

enum ProcessorProperties : U32
{
   CPU_PROP_C = 0x01, ///< always set: the engine's plain C routines
   CPU_PROP_FPU = 0x02,
   CPU_PROP_MMX = 0x04,
   CPU_PROP_3DNOW = 0x08,
   CPU_PROP_SSE = 0x10,
   CPU_PROP_RDTSC = 0x20,
};

struct ProcessorInfo
{
   U32 type = 0;
   InternedString name = "Unknown x86 Compatible";
   U32 mhz = 0; ///< 0 while unknown
   U32 properties = CPU_PROP_C;
};

namespace Platform
{
   /// The engine's processor record, filled by initProcessor.
   ProcessorInfo& getProcessor();

   /// Reads the identification instruction. vendor receives 12 characters and a terminator,
   /// processor the family and model bits (leaf 1 eax & 0xff0), properties the leaf 1 edx
   /// feature bits with extended leaf 0x80000001's bit 31 added. False, and nothing written, when
   /// the processor has no such instruction.
   bool detectCpuId(char* vendor, U32& processor, U32& properties);

   /// Fills the record's type, name and property bits from what detectCpuId read.
   void identifyProcessor(ProcessorInfo& info, const char* vendor, U32 processor, U32 properties);

   /// Detects and identifies the processor and takes the clock rate the system states (left 0,
   /// unknown, when it states none).
   void initProcessor();
}

namespace Platform
{
   /// The clock rate the report states for a measured one: the nearer of the closest multiples
   /// of 66 2/3 and of 50 MHz (the first on a tie), 666 written as 667.
   U32 roundProcessorSpeed(U32 measuredMhz);

   /// Prints the report's lines for a detected processor whose mhz holds the measured rate,
   /// replaces that with the stated one (200 when unknown) and installs the bitmap routines.
   void reportProcessorInfo(ProcessorInfo& info);

   /// Puts the platform's own mip-level routines in place of the plain ones, where the
   /// processor has what they need.
   void installBitmapRoutines();
}

/// Start-up's processor report: detects the processor, prints what it found and installs the
/// platform's bitmap routines.
void reportProcessor();
