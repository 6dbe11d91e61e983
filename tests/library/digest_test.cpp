// Every platform, compiler and optimisation level must give these very digests. They say that results are reproducible,
// not that they are right: that is the other tests' job. A digest that changes is a change of the interface.
#include <gtest/gtest.h>

#include "tests/library/workloads.h"

namespace vesk::test {
namespace {

TEST(SameBitsEverywhere, RayTracing) {
  const Scene scene;
  EXPECT_EQ(BuildDigest(scene), 0xA84C8F9496A2A30AU);
  EXPECT_EQ(TraceDigest(scene), 0xD95DC13FDCCE6F4FU);
}

TEST(SameBitsEverywhere, Harmonics) {
  EXPECT_EQ(HarmonicsDigest(HarmonicsState(SHModeDirect)), 0xBBD6C51DD98958D2U);
  EXPECT_EQ(HarmonicsDigest(HarmonicsState(SHModeRecurrence)), 0xC5D14D447949DF9AU);
}

TEST(SameBitsEverywhere, Volumes) {
  EXPECT_EQ(ResizeDigest(), 0x9B04579E6EDCEB9AU);
  EXPECT_EQ(FilterDigest(), 0xAD60A47CBDEB22E2U);
  EXPECT_EQ(RemapDigest(), 0xADFDBC96BE015251U);
  EXPECT_EQ(WarpDigest(), 0xA16FC6765358E02EU);
}

}  // namespace
}  // namespace vesk::test
