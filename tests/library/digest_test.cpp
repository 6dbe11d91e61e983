// Every platform, compiler and optimisation level must give these very digests. They say that results are reproducible,
// not that they are right: that is the other tests' job. A digest that changes is a change of the interface.
#include <gtest/gtest.h>

#include "tests/library/workloads.h"

namespace vesk::test {
namespace {

TEST(SameBitsEverywhere, RayTracing) {
  const TestMesh mesh = MixedMesh();
  EXPECT_EQ(BuildDigest(mesh), 0x2591A7CA1509ED5AU);
  EXPECT_EQ(TraceDigest(mesh, Scene(mesh, Sah(0.5F, 24))), 0xC68CF2FCCA03BE72U);
}

TEST(SameBitsEverywhere, Harmonics) {
  EXPECT_EQ(HarmonicsDigest(Record(kTopBand, SHModeDirect)), 0x6DC6A2BFC31A4255U);
  EXPECT_EQ(HarmonicsDigest(Record(kTopBand, SHModeRecurrence)), 0x998D4EDB622871EEU);
}

TEST(SameBitsEverywhere, Volumes) {
  EXPECT_EQ(ResizeDigest(), 0x9B04579E6EDCEB9AU);
  EXPECT_EQ(FilterDigest(), 0xAD60A47CBDEB22E2U);
  EXPECT_EQ(RemapDigest(), 0xADFDBC96BE015251U);
  EXPECT_EQ(WarpDigest(), 0xA16FC6765358E02EU);
}

}  // namespace
}  // namespace vesk::test
