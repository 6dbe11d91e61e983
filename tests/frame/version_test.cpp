/*
 * Checks that repeated version queries return the same record and that its fields hold fixed
 * values.
 */
#include <gtest/gtest.h>

#include <string>

#include "vesk/vesk.h"

namespace {

TEST(Version, IsOneConstantRecord) {
  const VeskLibVersion* version = veskGetLibVersion();
  EXPECT_EQ(version, veskGetLibVersion());
  EXPECT_EQ(version->major, 8);
  EXPECT_EQ(version->minor, 1);
  EXPECT_EQ(version->majorBuild, 0);
  EXPECT_EQ(version->build, 41664);
  // All four bytes are compared, so the two nulls after the letters count too.
  EXPECT_EQ(std::string(version->targetCpu, 4), std::string("zt\0\0", 4));
  EXPECT_STREQ(version->name, "zokVQ ZT (zt)");
  EXPECT_STREQ(version->version, "8.1.0 (r41664)");
  EXPECT_STREQ(version->buildDate, "Jan 15 2014");
}

}  // namespace
