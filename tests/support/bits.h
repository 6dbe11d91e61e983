// Comparison to the bit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vesk::test {

// Tells +0 from -0, and takes any two NaNs as alike.
template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0 || (a != a && b != b);
}

// For EXPECT_TRUE; names the first element that differs.
template <class T>
testing::AssertionResult SameBits(const std::vector<T>& actual, const std::vector<T>& expected) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure() << actual.size() << " elements, expected " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (!SameBits(actual[i], expected[i])) {
      return testing::AssertionFailure() << "element " << i << " is " << +actual[i] << ", expected " << +expected[i];
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace vesk::test
