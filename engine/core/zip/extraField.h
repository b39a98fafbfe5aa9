#pragma once
// The registry of extra-field readers of the zip records. An extra-field kind registers itself
// with its header id; a local header asks the registry for every sub-record of its extra field
// and keeps the objects that read themselves. No kind is registered today, so every extra field
// is stepped over; the registry is where one would go.

#include "platform/types.h"

class Stream;

namespace Zip
{
   class ExtraField
   {
   public:
      typedef ExtraField* (*CreateFunction)();

      /// Registers a kind; static instances of this class are the registry's entries.
      ExtraField(U16 headerId, CreateFunction create);
      virtual ~ExtraField() = default;

      /// Reads the sub-record's data (the stream stands at its first byte).
      virtual bool read(Stream* stream) { return true; }

      U16 getId() const { return mId; }

      /// A new object for the kind with that header id, or null when no kind is registered.
      static ExtraField* create(U16 headerId);

   protected:
      /// For the objects a create function makes: they are no registry entries.
      ExtraField() = default;

   private:
      ExtraField* mNext = nullptr;
      U16 mId = 0;
      CreateFunction mCreate = nullptr;
   };
}
