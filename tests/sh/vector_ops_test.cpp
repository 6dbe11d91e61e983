/*
 * Gives each operation a null pointer or a bad count and checks both the status and that the one
 * shared float stays as it was.
 */
#include "sh/vector_ops.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using namespace sh;

// Their arithmetic is tested through the transforms, which never fail these checks.
TEST(HarmonicsVectorOps, CheckPointersAndThenCounts) {
  f32 value = 3;
  // The counts here are 0, itself an error, so the pointer check has to come first.
  for (const VeskStatus status :
       {MulC_32f(nullptr, 0, &value, 0), MulC_32f(&value, 1, nullptr, 0), MulC_32f_I(1, nullptr, 0),
        Add_32f_I(nullptr, &value, 0), Add_32f_I(&value, nullptr, 0), DotProd_32f(nullptr, &value, 0, &value),
        DotProd_32f(&value, nullptr, 0, &value), DotProd_32f(&value, &value, 0, nullptr), Zero_16s(nullptr, 0)}) {
    EXPECT_EQ(status, StatusNullPointer);
  }
  // The last count is positive but too large.
  for (const VeskStatus status :
       {MulC_32f(&value, 2, &value, 0), MulC_32f_I(1, &value, -1), Add_32f_I(&value, &value, 0),
        DotProd_32f(&value, &value, 0, &value), Zero_16s(&value, 0), Zero_16s(&value, 1 << 30)}) {
    EXPECT_EQ(status, StatusBadSize);
  }
  // A product written before the checks would leave 6 here.
  EXPECT_EQ(value, 3);
}

}  // namespace
}  // namespace vesk::test
