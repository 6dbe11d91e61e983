// The working memory of the SAH build: a budget, and the stacks and chunk lists that draw on it.
//
// Each pool counts its elements at a nominal size, kCharge, whatever their size on this platform. A budget therefore
// runs out at the same point everywhere.
#pragma once

#include <algorithm>
#include <utility>

#include "frame/addressing.h"
#include "frame/checked.h"
#include "frame/memory.h"
#include "vesk/vesk.h"

namespace vesk {

constexpr i64 kChunkBytes = 1 << 24;
// What a chunk pool charges for the descriptor of each chunk, beside its block.
constexpr i64 kChunkDescriptorCharge = 20;

// Hands out memory while it lasts, and remembers why a request failed.
class Budget {
 public:
  explicit Budget(i64 bytes) : remaining_(bytes) {}

  // StatusOk until a request has failed.
  VeskStatus Status() const { return status_; }

  // For what every build needs. It is granted even if it overdraws the budget; nothing more is, then.
  void Charge(i64 bytes) { remaining_ -= bytes; }
  bool Covers(i64 bytes) const { return remaining_ >= bytes; }

  std::nullptr_t Fail(VeskStatus status) {
    status_ = status;
    return nullptr;
  }

  // Room for `count` elements after `headerBytes`, or null. It does not charge.
  template <class T>
  T* Allocate(i64 count, i32 headerBytes = 0) {
    static_assert(sizeof(T) % sizeof(i32) == 0);
    const CheckedSize bytes = ByteSize<T>(count) + headerBytes;
    if (status_ != StatusOk) return nullptr;
    i32* block = bytes.Fits() ? Malloc_32s(bytes.Value() / i32{sizeof(i32)}) : nullptr;
    return block == nullptr ? Fail(StatusNoMemory) : reinterpret_cast<T*>(block);
  }

 private:
  i64 remaining_;
  VeskStatus status_ = StatusOk;
};

// How many elements a block serves: a request must end strictly before the block does.
constexpr i64 Capacity(i64 bytes, i64 charge) { return (bytes - 1) / charge; }

// One block of fixed size, released by cutting it back to an earlier top.
template <class T, i64 kCharge>
class StackPool {
 public:
  // Takes the next multiple of kChunkBytes above `bytes`.
  StackPool(Budget& budget, i64 bytes) : budget_(budget) {
    const i64 charged = RoundUp(bytes + 1, kChunkBytes);
    budget.Charge(charged);
    block_.reset(budget.Allocate<T>(Capacity(charged, kCharge)));
    top_ = block_.get();
    end_ = top_ == nullptr ? nullptr : top_ + Capacity(charged, kCharge);
  }

  // Null if the stack is full.
  T* Take(i32 count) {
    if (count > end_ - top_) return budget_.Fail(StatusMemAlloc);
    return std::exchange(top_, top_ + count);
  }

  T* Top() const { return top_; }
  void CutBack(T* top) { top_ = top; }

 private:
  Budget& budget_;
  Block<T> block_;
  T* top_;
  T* end_;
};

// Grows chunk by chunk, and releases nothing before its end.
template <class T, i64 kCharge>
class ChunkPool {
 public:
  explicit ChunkPool(Budget& budget) : budget_(budget) {}
  ChunkPool(const ChunkPool&) = delete;
  ~ChunkPool() {
    while (newest_ != nullptr) FreeBlock(std::exchange(newest_, newest_->older));
  }

  // Null if the budget or the memory has run out.
  T* Take(i32 count) {
    if (count > end_ - top_ && !AddChunk(count)) return nullptr;
    return std::exchange(top_, top_ + count);
  }

 private:
  // The elements follow it.
  struct Chunk {
    Chunk* older;
  };
  static_assert(alignof(T) <= alignof(Chunk));

  // A request that no chunk could serve gets one of its own size.
  bool AddChunk(i64 count) {
    const i64 charged = std::max(kChunkBytes, count * kCharge) + kChunkDescriptorCharge;
    const i64 capacity = std::max(Capacity(kChunkBytes, kCharge), count);
    T* block = budget_.Covers(charged) ? budget_.Allocate<T>(capacity, sizeof(Chunk)) : budget_.Fail(StatusMemAlloc);
    if (block == nullptr) return false;
    budget_.Charge(charged);
    newest_ = new (block) Chunk{newest_};
    top_ = AddBytes(block, sizeof(Chunk));
    end_ = top_ + capacity;
    return true;
  }

  Budget& budget_;
  Chunk* newest_ = nullptr;
  T* top_ = nullptr;
  T* end_ = nullptr;
};

}  // namespace vesk
