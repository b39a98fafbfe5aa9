// Shape files of version 18 and below.

#include "ts/tsShape.h"

bool TSShape::readOldShape(Stream& stream, std::vector<U32>& buffer, S32& size32, S32& size16, S32& size8)
{
   (void)stream, (void)buffer, (void)size32, (void)size16, (void)size8;
   return false;
}
