/*
 * Keeps the registered extra-field kinds in a linked list, newest first, and makes a new object
 * through the first kind whose id matches.
 */
#include "core/zip/extraField.h"

namespace Zip
{
   namespace
   {
      ExtraField* gFirstKind = nullptr;
   }

   ExtraField::ExtraField(U16 headerId, CreateFunction create) : mNext(gFirstKind), mId(headerId), mCreate(create)
   {
      gFirstKind = this;
   }

   ExtraField* ExtraField::create(U16 headerId)
   {
      for (ExtraField* kind = gFirstKind; kind; kind = kind->mNext)
         if (kind->mId == headerId && kind->mCreate)
            return kind->mCreate();
      return nullptr;
   }
}
