/*
 * Cuts a block of rays with a common origin into tiles, loads each tile into a packet and walks
 * the KD-tree with it. ForEachTile drives the three entry points, and the callbacks given to
 * TraverseKDTree use the tile's ray indices to find where a hit belongs in the caller's arrays.
 * Triangle results are set to kNoTriangle before the first tile, so a ray that hits nothing needs
 * no further write. LoadRays has to run before the walk's interval is set. Eye and multiple-hit
 * rays take that interval from the scene's box, shadow rays from their own length.
 */
#include "raytrace/coherent.h"

#include "raytrace/packet.h"

namespace vesk {
namespace {

// A shadow ray is walked a little beyond its end.
constexpr f64 kShadowWalkEnd = 1.0001F;
// A repeated triangle is looked for in at most this many preceding layers, which bounds the work
// per hit when depth is large.
constexpr int kRecentHits = 8;

// The rays of a block that share a packet. A lane without a ray repeats the first one.
struct Tile {
  ptrdiff_t ray[kPacketLanes];
  LaneSet lanes = 0;

  F64x2 Gather(const f32* values, ptrdiff_t pair) const {
    return F64x2{values[ray[2 * pair]], values[ray[2 * pair + 1]]};
  }
};

// Tiles are square. A block too thin for that is cut into runs of consecutive rays.
template <class Visit>
void ForEachTile(const RayBlock& block, Visit visit) {
  const ptrdiff_t count = block.Count();
  // In the thin case kPacketSide stands in for the row length, so rays are taken in sequence
  // whatever their row. With a side of 2 and four lanes, a 5 x 1 block gives one tile of rays 0 to
  // 3 and one of ray 4.
  const ptrdiff_t width = std::min(block.size.width, block.size.height) < kPacketSide ? kPacketSide : block.size.width;
  for (ptrdiff_t band = 0; band < count; band += kPacketSide * width) {
    for (ptrdiff_t left = 0; left < width; left += kPacketSide) {
      Tile tile;
      for (int lane = 0; lane < kPacketLanes; ++lane) {
        const ptrdiff_t column = left + lane % kPacketSide, ray = band + lane / kPacketSide * width + column;
        // The column test stops a tile at the right edge from wrapping into the next row; the ray
        // test stops one in the last band from running past the block.
        const bool present = column < width && ray < count;
        tile.ray[lane] = present ? ray : band + left;
        tile.lanes |= LaneSet{present} << lane;
      }
      visit(tile);
    }
  }
}

void LoadRays(Packet& packet, const RayBlock& block, const Tile& tile) {
  for (int pair = 0; pair < kPacketPairs; ++pair) {
    RayPair& rays = packet.pairs[pair];
    rays.origin = Splat<F64x2>(block.origin);
    for (int axis = 0; axis < kAxes; ++axis) rays.dir[axis] = tile.Gather(block.dir[axis], pair);
    SetupRayAxes(rays);
  }
}

// Returns the lanes whose rays meet the box before their `dist`.
template <RayKind kKind>
LaneSet EnterBox(Packet& packet, const Tile& tile, const f32* dist, const Box& box) {
  for (int pair = 0; pair < kPacketPairs; ++pair) packet.pairs[pair].bound = tile.Gather(dist, pair);
  return tile.lanes & packet.Where([&](RayPair& rays) { return ClipRayToBox<kKind>(rays, box); });
}

// Moves the rays to their hit points, to search on from there until they leave the box.
void RestartAtHits(RayPair& rays, const Box& box) {
  const Vec3<F64x2> point = rays.origin + rays.dir * rays.bound;
  // The old bound, the distance to the hit, is already used up in `point`, so it can be lifted
  // here but no earlier.
  F64x2 exit = rays.bound = Splat<F64x2>(FLT_MAX);
  for (int axis = 0; axis < kAxes; ++axis) {
    const F64x2 toLo = f64{box.lo[axis]} - point[axis], toHi = f64{box.hi[axis]} - point[axis];
    // The later of an axis's two planes is where the ray leaves that slab, and the smallest such
    // value is the exit. At x = 3 in a box from 0 to 10, an inverse of -1 gives 3 and -7, so x
    // allows 3.
    exit = Min(Max(toLo * rays.inverse[axis], toHi * rays.inverse[axis]), exit);
    rays.origin[axis] = RoundToFloat(point[axis]);
  }
  StartWalk<RayKind::kMultipleHit>(rays, F64x2{}, exit + kEndPad);
}

// The caller's dist limits the first layer only. A ray drops out at its first layer without a hit,
// and its triangles from there on stay kNoTriangle.
void TraceLayers(const VeskIntersectContext& scene, const RayBlock& block, const Tile& tile, const HitArrays& hits,
                 i32 depth) {
  const Box box = Box::Of(*scene.bound);
  const ptrdiff_t layerSize = block.Count();
  Packet packet;
  LoadRays(packet, block, tile);
  LaneSet lanes = EnterBox<RayKind::kMultipleHit>(packet, tile, hits.dist, box);

  for (i32 layer = 0; lanes != 0; ++layer) {
    LaneSet found = 0;
    TraverseKDTree<RayKind::kMultipleHit>(scene, packet, lanes, [&](int lane, const Hit& hit) {
      const ptrdiff_t at = layer * layerSize + tile.ray[lane];
      // A rounded hit point can lie just before the surface, from where the ray would meet it again.
      for (i32 back = 1; back <= std::min(layer, kRecentHits); ++back) {
        if (hits.triangle[at - back * layerSize] == hit.triangle) return f64{hits.dist[at]};
      }
      found |= 1 << lane;
      return hits.Record(at, hit);
    });

    lanes = layer + 1 < depth ? found : 0;
    ForEachLane(found, [&](int lane) {
      f32* dist = hits.dist + layer * layerSize + tile.ray[lane];
      // Later layers are measured from the previous hit, so the total up to there is added: 5 and
      // then 2 more is stored as 7.
      if (layer > 0) *dist += dist[-layerSize];
      // In the last layer `lanes` is 0, which keeps this from writing past the arrays.
      if (lanes != 0) dist[layerSize] = FLT_MAX;
    });
    ForEachPair(lanes, [&](int pair) { RestartAtHits(packet.pairs[pair], box); });
  }
}

}  // namespace

void IntersectEye(const VeskIntersectContext& scene, const RayBlock& block, const HitArrays& hits) {
  std::fill_n(hits.triangle, block.Count(), kNoTriangle);
  ForEachTile(block, [&](const Tile& tile) {
    Packet packet;
    LoadRays(packet, block, tile);
    const LaneSet lanes = EnterBox<RayKind::kEye>(packet, tile, hits.dist, Box::Of(*scene.bound));
    TraverseKDTree<RayKind::kEye>(scene, packet, lanes,
                                  [&](int lane, const Hit& hit) { return hits.Record(tile.ray[lane], hit); });
  });
}

// A ray takes part only if its mask is not negative, but occluder is reset for the others too.
void IntersectAnyWorker_32f(const VeskIntersectContext& scene, const RayBlock& block, i32* occluder, i32* mask) {
  std::fill_n(occluder, block.Count(), kNoTriangle);
  ForEachTile(block, [&](const Tile& tile) {
    LaneSet lanes = 0;
    for (int lane = 0; lane < kPacketLanes; ++lane) lanes |= LaneSet{mask[tile.ray[lane]] >= 0} << lane;
    if (lanes == 0) return;

    Packet packet;
    LoadRays(packet, block, tile);
    for (RayPair& rays : packet.pairs) {
      // Here dir spans the whole way to the ray's end, so a distance of 1 is that end.
      rays.bound = Splat<F64x2>(1);
      StartWalk<RayKind::kAnyHit>(rays, F64x2{}, Splat<F64x2>(kShadowWalkEnd));
    }
    TraverseKDTree<RayKind::kAnyHit>(scene, packet, lanes & tile.lanes, [&](int lane, const Hit& hit) {
      mask[tile.ray[lane]] = kNoTriangle;
      occluder[tile.ray[lane]] = hit.triangle;
      return 0.0;
    });
  });
}

void IntersectMultiple(const VeskIntersectContext& scene, const RayBlock& block, const HitArrays& hits, i32 depth) {
  std::fill_n(hits.triangle, block.Count() * depth, kNoTriangle);
  ForEachTile(block, [&](const Tile& tile) { TraceLayers(scene, block, tile, hits, depth); });
}

}  // namespace vesk
