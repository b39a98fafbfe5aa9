/*
 * Fills the shared processor record at startup, rounds its clock rate to a customary figure and
 * prints the result. reportProcessor resets the record, has initProcessor fill it, then passes it
 * to reportProcessorInfo, which overwrites the rate in place.
 */
#include "console/console.h"
#include "platform/platformCPU.h"

// Takes the nearer of two grids, multiples of 66 2/3 and of 50, with ties going to the thirds. A
// measured 448 gives 466 and 450, so 450; 665 gives 666 and 650, so 666, which is then stated as
// 667.
U32 Platform::roundProcessorSpeed(U32 measuredMhz)
{
   const S32 measured = S32(measuredMhz);
   const S32 thirds = ((measured * 3 + 100) / 200 * 200) / 3;
   const S32 fifties = (measured + 25) / 50 * 50;
   const S32 distanceThirds = thirds > measured ? thirds - measured : measured - thirds;
   const S32 distanceFifties = fifties > measured ? fifties - measured : measured - fifties;
   S32 speed = distanceFifties < distanceThirds ? fifties : thirds;
   if (speed == 666)
      speed = 667;
   return U32(speed);
}

void reportProcessor()
{
   Con::print("Processor Init:");
   ProcessorInfo& info = Platform::getProcessor();
   info = ProcessorInfo();
   // The clock rate comes from what the system states; timing the counter for a second would
   // hold up every start.
   Platform::initProcessor();
   Platform::reportProcessorInfo(info);
}

void Platform::reportProcessorInfo(ProcessorInfo& info)
{
   const U32 measured = info.mhz;
   const bool canTime = (info.properties & CPU_PROP_RDTSC) && (info.properties & CPU_PROP_FPU);
   if (measured == 0 || !canTime)
   {
      Con::print("   %s, (Unknown) Mhz", info.name);
      info.mhz = 200;
   }
   else
   {
      info.mhz = Platform::roundProcessorSpeed(measured);
      // The timed-at line uses the unit of the stated rate.
      if (info.mhz < 1000)
      {
         Con::print("   %s, ~%d Mhz", info.name, S32(info.mhz));
         if (info.mhz != measured)
            Con::print("     (timed at roughly %d Mhz)", S32(measured));
      }
      else
      {
         Con::print("   %s, ~%.2f Ghz", info.name, info.mhz / 1000.0);
         if (info.mhz != measured)
            Con::print("     (timed at roughly %.2f Ghz)", measured / 1000.0);
      }
   }
   if (info.properties & CPU_PROP_FPU)
      Con::print("   FPU detected");
   if (info.properties & CPU_PROP_MMX)
      Con::print("   MMX detected");
   if (info.properties & CPU_PROP_3DNOW)
      Con::print("   3DNow detected");
   if (info.properties & CPU_PROP_SSE)
      Con::print("   SSE detected");
   Con::print(" ");
   Platform::installBitmapRoutines();
}
