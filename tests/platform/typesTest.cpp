/*
 * Pins the byte widths of the fixed-size types and the value of bit(31).
 */
#include "platform/types.h"

#include <gtest/gtest.h>

TEST(Types, FileFormatSizesAreFixed)
{
   EXPECT_EQ(sizeof(U8), 1u);
   EXPECT_EQ(sizeof(U16), 2u);
   EXPECT_EQ(sizeof(U32), 4u);
   EXPECT_EQ(sizeof(U64), 8u);
   EXPECT_EQ(sizeof(F32), 4u);
   EXPECT_EQ(bit(31), 0x80000000u);
}
