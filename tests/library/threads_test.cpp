// The `threads` preset runs this under the thread sanitizer.
#include <gtest/gtest.h>

#include <array>
#include <future>

#include "tests/library/workloads.h"

namespace vesk::test {
namespace {

TEST(Threads, ShareASceneAndAStateRecord) {
  const Scene scene;
  const HarmonicsState state(SHModeRecurrence);
  const auto work = [&] {
    return std::array{TraceDigest(scene), HarmonicsDigest(state), BuildDigest(scene), WarpDigest()};
  };

  const auto alone = work();
  std::future<std::array<u64, 4>> threads[4];
  for (auto& thread : threads) thread = std::async(std::launch::async, work);
  for (auto& thread : threads) EXPECT_EQ(thread.get(), alone);
}

}  // namespace
}  // namespace vesk::test
