#include "platform/platformCPU.h"

void Platform::installBitmapRoutines()
{
   // The bitmap layer's routine table arrives with the bitmaps; until then the plain routines
   // are all there is.
}
