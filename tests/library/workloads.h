// Fixed work for every computing export. Each function returns a digest of all the statuses and results.
// The inputs are made without the maths library, so they have the same bits on every platform.
#pragma once

#include "tests/sh/support.h"
#include "tests/support/scene.h"

namespace vesk::test {

// Triangles in any position, among rectangles that are parallel to the axes.
TestMesh MixedMesh();

u64 BuildDigest(const TestMesh& mesh);
u64 TraceDigest(const TestMesh& mesh, const Scene& scene);
u64 HarmonicsDigest(const Record& record);
u64 ResizeDigest();
u64 FilterDigest();
u64 RemapDigest();
u64 WarpDigest();

}  // namespace vesk::test
