/*
 * Turns an image record and its layout code into one origin per computed channel, plus steps in
 * bytes.
 */
#include "image/channels.h"

namespace vesk {
namespace {

template <class Byte, class Image>
Channels<Byte> Split(const Image& image, PixelLayout layout, ptrdiff_t elementBytes) {
  Channels<Byte> channels = {{}, layout.channels, layout.stride * elementBytes, image.step};
  Byte* const first = static_cast<Byte*>(image.pixels);
  for (i32 c = 0; c < layout.channels; ++c) {
    // Planar images hold a table of plane pointers. For AC4 in f32 the origins are 0, 4 and 8 with
    // a pixel step of 16, which skips alpha.
    channels.origin[c] = layout.planar ? Load<Byte*>(first + c * sizeof(Byte*)) : first + c * elementBytes;
  }
  return channels;
}

}  // namespace

SourceChannels ChannelsOf(const SourceImage& image, ChannelLayoutCode layout, i32 elementBytes) {
  return {Split<const u8>(image, kPixelLayouts[layout], elementBytes), image.size};
}

DestChannels ChannelsOf(const DestImage& image, ChannelLayoutCode layout, i32 elementBytes) {
  return Split<u8>(image, kPixelLayouts[layout], elementBytes);
}

}  // namespace vesk
