// The `threads` preset runs this under the thread sanitizer.
#include <gtest/gtest.h>

#include <array>
#include <future>

#include "tests/library/workloads.h"

namespace vesk::test {
namespace {

TEST(Threads, ShareASceneAndAStateRecord) {
  const TestMesh mesh = MixedMesh();
  const Scene scene(mesh, Sah());
  const Record record(kTopBand, SHModeRecurrence);
  // The captures are references, so all four threads read the same mesh, scene and record at once.
  const auto work = [&] {
    return std::array{TraceDigest(mesh, scene), HarmonicsDigest(record), BuildDigest(mesh), WarpDigest()};
  };

  const auto alone = work();
  std::future<std::array<u64, 4>> threads[4];
  // The launch policy matters: the default one may put the work off until get() and run it on this
  // thread.
  for (auto& thread : threads) thread = std::async(std::launch::async, work);
  for (auto& thread : threads) EXPECT_EQ(thread.get(), alone);
}

}  // namespace
}  // namespace vesk::test
