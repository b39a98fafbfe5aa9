// A text its object owns: replaced in its own buffer while the new value fits, given back when far
// too large, and safe to assign from a part of itself.

#include "core/ownedText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   TEST(OwnedText, ReplacingReusesTheBufferUntilTheTextOutgrowsIt)
   {
      OwnedText text;
      EXPECT_STREQ(text.c_str(), "");
      EXPECT_EQ(text.getCapacity(), 0u);

      text.assign("points 1");
      const char* buffer = text.c_str();
      const U32 capacity = text.getCapacity();
      for (int i = 2; i < 1000; ++i)
      {
         const std::string value = "points " + std::to_string(i);
         text.assign(value.c_str());
         EXPECT_EQ(std::string(text.c_str()), value);
      }
      // Every value fitted where the first one went: no block was made or lost on the way.
      EXPECT_EQ(text.c_str(), buffer);
      EXPECT_EQ(text.getCapacity(), capacity);

      const std::string longer(200, 'x');
      text.assign(longer.c_str());
      EXPECT_EQ(std::string(text.c_str()), longer);
      EXPECT_GE(text.getCapacity(), 201u);
   }

   TEST(OwnedText, AFarLargerBufferIsGivenBackAndEmptyOrNullStoresNothing)
   {
      OwnedText text;
      text.assign(std::string(4000, 'y').c_str());
      EXPECT_GE(text.getCapacity(), 4001u);
      text.assign("short");
      EXPECT_STREQ(text.c_str(), "short");
      EXPECT_LT(text.getCapacity(), 100u);

      const U32 kept = text.getCapacity();
      text.assign(nullptr);
      EXPECT_STREQ(text.c_str(), "");
      EXPECT_TRUE(text.isEmpty());
      text.assign("");
      EXPECT_STREQ(text.c_str(), "");
      // The buffer stays for the next value.
      EXPECT_EQ(text.getCapacity(), kept);
   }

   TEST(OwnedText, AssigningAPartOfItselfKeepsTheRightBytes)
   {
      // A field read back and written again hands the setter the stored buffer itself.
      OwnedText text("abcdefgh");
      text.assign(text.c_str() + 3);
      EXPECT_STREQ(text.c_str(), "defgh");
      text.assign(text.c_str());
      EXPECT_STREQ(text.c_str(), "defgh");

      // The same when the buffer is given back for a smaller one.
      OwnedText large((std::string(4000, 'y') + "tail").c_str());
      large.assign(large.c_str() + 4000);
      EXPECT_STREQ(large.c_str(), "tail");
      EXPECT_LT(large.getCapacity(), 100u);
   }

   /// A field reads the text through the object's offset as a plain pointer.
   TEST(OwnedText, ReadsAsTheConstCharPointerItStartsWith)
   {
      OwnedText text("caption");
      const char* const* asPointer = reinterpret_cast<const char* const*>(&text);
      EXPECT_EQ(*asPointer, text.c_str());
   }
}
