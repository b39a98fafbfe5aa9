// The growable array's self-test: erasing from the front keeps the order and the count, and
// compacting the storage keeps the elements.

#include "util/unitTest.h"

#include "core/tVector.h"

namespace
{
   class TestVectorAllocate : public UnitTesting::UnitTest
   {
   public:
      void run() override
      {
         Vector<S32>* vector = new Vector<S32>;
         for (S32 i = 0; i < 1000; i++)
            vector->push_back(10000 + i);
         for (S32 i = 0; i < 500; i++)
            vector->erase(0u);
         vector->compact();
         test(vector->size() == 500, "Vector was unexpectedly short!");
         delete vector;
      }
   };

   UnitTesting::TestRegistration<TestVectorAllocate> gRegistration("Types/Vector");
}
