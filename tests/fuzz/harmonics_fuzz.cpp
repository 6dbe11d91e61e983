// One state record and one call on it, with arrays of exactly the promised size.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "frame/addressing.h"
#include "tests/fuzz/input.h"
#include "tests/sh/calls.h"

namespace vesk::fuzz {
namespace {

using test::Call;
using test::Function;
using Floats = std::vector<f32>;

constexpr i32 kMostDirections = 19;
// Larger records are not built, which bounds the memory and time of a run.
constexpr i32 kLargestRecord = 1 << 16;
constexpr u32 kTopBand = 15;

// A record at any alignment, whose last byte is the last of its block. Empty if there is none to be had.
class Record {
 public:
  explicit Record(Input& in) : offset_(in.Int(0, 15)) {
    // The subtraction is unsigned, so a hostile draw wraps: 18 gives the largest u32, while draws
    // from 0 to 17 give bands from 17 down to 0.
    const u32 maxBand = kTopBand + 2 - static_cast<u32>(in.HostileInt(0, kTopBand + 2));
    const SHMode mode = in.HostileInt(0, 1);
    i32 size = 0;
    const VeskStatus status = veskSHGetSize_32f(maxBand, mode, &size);
    Require(status == StatusOk ? size > 0 : size == 0, "a size is positive, and written only on success");
    // The block is still empty here, so get() returns null and the call runs without a record.
    if (size > kLargestRecord) return;
    // With an offset of 5 and a size of 100 the block has 105 bytes, and the record ends where it
    // ends. The extra byte for a size of zero keeps the index in get() valid.
    block_.resize(offset_ + size + (size == 0 ? 1 : 0));
    // This also runs after a failed size query, since both functions must refuse the same
    // arguments with the same status.
    Require(veskSHInit_32f(get(), maxBand, mode) == status, "the size query and the initialisation agree");
    if (status != StatusOk) {
      block_.clear();
    } else if (in.OneIn(16)) {
      // Another mode is safe to claim: a direct record has null tables, and the other has all that it needs.
      Store(&block_[offset_ + offsetof(SHState_32f, mode)], in.HostileInt(0, 2));
    }
  }

  SHState_32f* get() { return block_.empty() ? nullptr : reinterpret_cast<SHState_32f*>(&block_[offset_]); }

 private:
  size_t offset_;
  std::vector<u8> block_;
};

// The arrays of a call: three of directions, three of samples and three of coefficients.
struct Arrays {
  void Attach(Call* call) {
    for (int i = 0; i < 3; ++i) {
      call->directions[i] = all[i].data();
      call->samples[i] = all[3 + i].data();
      call->coefficients[i] = all[6 + i].data();
    }
  }

  // Only arrays of equal sizes may be compared, as the lengths of the other side are not looked
  // at; Run compares an object with its copy. Any two NaNs match, but 0 and -0 differ.
  bool operator==(const Arrays& other) const {
    return std::equal(all.begin(), all.end(), other.all.begin(), [](const Floats& a, const Floats& b) {
      return std::equal(a.begin(), a.end(), b.begin(), [](f32 p, f32 q) {
        return std::bit_cast<u32>(p) == std::bit_cast<u32>(q) || (std::isnan(p) && std::isnan(q));
      });
    });
  }

  std::array<Floats, 9> all;
};

// For band 2 this is 5 for the single band and 9 for all bands up to it.
size_t FloatsPerDirection(Function function, size_t band) {
  if (function == Function::kBand) return 2 * band + 1;
  if (function == Function::kAll) return (band + 1) * (band + 1);
  return IsInterleaved(function) ? 3 : 1;
}

Arrays MakeArrays(Input& in, Function function, const Call& call) {
  // A band above the top one, or a negative one turned unsigned, must not decide the size of the
  // arrays, so they are sized as for band 0. A count below 1 still gets room for one direction.
  const size_t count = std::max(call.count, 1), band = call.band <= kTopBand ? call.band : 0;
  Arrays arrays;
  for (int i = 0; i < 3; ++i) {
    arrays.all[i].resize(count);
    if (i < SampleArrays(function)) arrays.all[3 + i].resize(count * FloatsPerDirection(function, band));
    if (i < CoefficientArrays(function)) arrays.all[6 + i].resize((band + 1) * (band + 1));
  }
  for (Floats& array : arrays.all) {
    for (f32& value : array) value = in.HostileReal<f32>(-1, 1);
  }
  return arrays;
}

void RunOneByOne(Function function, Call call) {
  // The call is a copy, so its count can become 1 and its pointers can move without touching the
  // caller's. The coefficient pointers stay, because all directions share one set.
  for (i32 left = std::exchange(call.count, 1); left > 0; --left) {
    Require(call(function) == StatusOk, "what works for a batch works for each direction");
    for (f32*& direction : call.directions) ++direction;
    for (int i = 0; i < SampleArrays(function); ++i) call.samples[i] += FloatsPerDirection(function, call.band);
  }
}

void Run(Input& in) {
  const auto function = static_cast<Function>(in.Int(0, static_cast<i32>(Function::kInvP3)));
  Record record(in);
  Call call = {};
  // The cap applies only upwards, so zero and negative counts still reach the function.
  call.count = std::min(in.HostileInt(1, kMostDirections), kMostDirections);
  call.band = in.HostileInt(0, kTopBand + 1);
  call.state = record.get();
  // Indices follow the order in Arrays: 0 to 2 are directions, 3 to 5 samples and 6 to 8
  // coefficients; -1 leaves all in place.
  const int missing = in.OneIn(16) ? in.Int(0, 8) : -1;

  Arrays batch = MakeArrays(in, function, call);
  if (missing >= 0) batch.all[missing] = Floats();
  // The copy must be made before the call. If the call fails, it remains the untouched input that
  // the batch must still equal; if it succeeds, the single calls work on it from the same starting
  // values.
  Arrays expected = batch;
  batch.Attach(&call);
  if (call(function) == StatusOk) {
    expected.Attach(&call);
    RunOneByOne(function, call);
  }
  Require(batch == expected, "a failure writes nothing, and a batch gives what its directions give one by one");
}

}  // namespace
}  // namespace vesk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::fuzz::Input in(data, size);
  vesk::fuzz::Run(in);
  return 0;
}
