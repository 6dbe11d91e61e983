// An image of any layout, seen as one to four channels that differ only in their origin. Past this point nothing
// needs to know whether they are interleaved or planar.
#pragma once

#include <array>

#include "frame/addressing.h"
#include "image/format.h"
#include "image/records.h"

namespace vesk {

template <class Byte>
struct Channels {
  std::array<Byte*, kMaxChannels> origin;
  i32 count;
  ptrdiff_t pixelStep, rowStep;  // In bytes.

  Byte* At(i32 channel, i32 x, i32 y) const { return origin[channel] + (y * rowStep + x * pixelStep); }
};

struct SourceChannels : Channels<const u8> {
  ImageSize size;
};

using DestChannels = Channels<u8>;

SourceChannels ChannelsOf(const SourceImage& image, ChannelLayoutCode layout, i32 elementBytes);
DestChannels ChannelsOf(const DestImage& image, ChannelLayoutCode layout, i32 elementBytes);

// The only channel of a C1 image.
template <class T, class Byte>
Plane<T> PlaneOf(const Channels<Byte>& image) {
  return {reinterpret_cast<T*>(image.origin[0]), image.rowStep};
}

struct DestPixel {
  const DestChannels& image;
  i32 x, y;

  u8* Channel(i32 channel) const { return image.At(channel, x, y); }
};

}  // namespace vesk
