#pragma once

// Raw deflate streams compressed apart, joined into one. libdeflate compresses
// only whole buffers into complete streams, the last block marked final; a
// decoder stops at that mark, so a stream can be followed by another only once
// the mark is cleared and the end brought to a byte boundary, as zlib's sync
// flush leaves it. This is what lets the PNG encoder compress parts of an
// image on several threads into the one stream a PNG holds. Internal to the
// PNG encoder.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

/// Appends the complete raw deflate stream `stream` to `out` so that more
/// blocks may follow: its final block is marked as not final and an empty
/// stored block pads it to a whole byte. False, leaving `out` as it was, when
/// `stream` is not exactly one complete deflate stream whose last block ends
/// in its last byte, with zero bits after it.
bool appendAsNotFinal(std::vector<std::uint8_t> &out, const std::uint8_t *stream, std::size_t size);

} // namespace velmora
