// Reads arbitrary bytes as a shape followed by a sequence file (a U32 length, that many bytes of
// shape, the rest the sequence file) and imports the one into the other. Nothing may crash, hang
// or take memory out of proportion to the input; an import that is accepted must leave every
// sequence's key frames inside the shape's tables (the animation reads them).

#include "core/memStream.h"
#include "fuzzConsole.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   FuzzConsole::startOnce();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 4 || size > (1u << 20))
      return 0;
   U32 shapeSize = 0;
   std::memcpy(&shapeSize, data, 4);
   if (shapeSize > size - 4)
      return 0;
   std::vector<uint8_t> shapeBytes(data + 4, data + 4 + shapeSize);
   std::vector<uint8_t> sequenceBytes(data + 4 + shapeSize, data + size);
   MemStream shapeStream(U32(shapeBytes.size()), shapeBytes.data(), true, false);
   std::unique_ptr<TSShape> shape(static_cast<TSShape*>(TSShape::readShape(shapeStream)));
   if (!shape)
      return 0;
   MemStream sequenceStream(U32(sequenceBytes.size()), sequenceBytes.data(), true, false);
   if (!shape->importSequences(sequenceStream))
      return 0;
   // Play every sequence a little: the key-frame reads stay inside the tables.
   TSShapeInstance instance(shape.get(), false);
   for (size_t s = 0; s < shape->sequences.size() && s < 16; s++)
      if (TSThread* thread = instance.addThread())
      {
         instance.setSequence(thread, S32(s), 0.3f);
         instance.advanceTime(0.1f, thread);
         instance.animate(0);
         instance.destroyThread(thread);
      }
   return 0;
}
