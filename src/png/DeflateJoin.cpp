#include "png/DeflateJoin_p.h"

#include <endian.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace velmora {

namespace {

constexpr int maxCodeBits = 15;
constexpr int lengthSymbols = 288, distanceSymbols = 30;

/// The stream's bits, least significant first, as deflate packs them; reading
/// past the end gives zeros and is noticed by overrun().
class BitReader {
public:
    BitReader(const std::uint8_t *data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    /// The next 56 bits or more, not taken.
    std::uint64_t window() const
    {
        const std::size_t byte = position_ >> 3;
        std::uint64_t bits = 0;
        if (byte + 8 <= size_) {
            std::memcpy(&bits, data_ + byte, 8);
            bits = le64toh(bits);
        } else {
            for (std::size_t i = byte; i < size_; ++i)
                bits |= std::uint64_t(data_[i]) << (8 * (i - byte));
        }
        return bits >> (position_ & 7);
    }
    void skip(int count) { position_ += static_cast<std::size_t>(count); }
    std::uint32_t take(int count)
    {
        const auto value = static_cast<std::uint32_t>(window() & ((std::uint64_t(1) << count) - 1));
        skip(count);
        return value;
    }
    void alignToByte() { position_ = (position_ + 7) & ~std::size_t(7); }
    void skipBytes(std::size_t count) { position_ += count * 8; }
    std::size_t position() const { return position_; }
    bool overrun() const { return position_ > size_ * 8; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

/// A canonical Huffman code as deflate defines it: codes of up to fastBits
/// bits are looked up in one step, longer ones decoded a bit at a time from
/// how many codes each length has and the symbols in code order.
class HuffmanCode {
public:
    /// False when the lengths over-subscribe the code space.
    bool assign(const std::uint8_t *lengths, int count)
    {
        counts_.fill(0);
        for (int s = 0; s < count; ++s)
            ++counts_[lengths[s]];
        counts_[0] = 0;
        int left = 1;
        for (int length = 1; length <= maxCodeBits; ++length) {
            left = left * 2 - counts_[static_cast<std::size_t>(length)];
            if (left < 0)
                return false;
        }
        std::array<int, maxCodeBits + 2> offsets{};
        std::array<std::uint32_t, maxCodeBits + 1> nextCode{};
        for (int length = 1; length <= maxCodeBits; ++length) {
            const auto l = static_cast<std::size_t>(length);
            offsets[l + 1] = offsets[l] + counts_[l];
            if (length > 1)
                nextCode[l] = (nextCode[l - 1] + static_cast<std::uint32_t>(counts_[l - 1])) << 1;
        }
        fast_.fill(0);
        for (int s = 0; s < count; ++s) {
            const int length = lengths[s];
            if (!length)
                continue;
            symbols_[static_cast<std::size_t>(offsets[static_cast<std::size_t>(length)]++)] =
                static_cast<std::uint16_t>(s);
            const std::uint32_t code = nextCode[static_cast<std::size_t>(length)]++;
            if (length > fastBits)
                continue;
            // The stream holds a code's first bit first: look it up reversed.
            std::uint32_t reversed = 0;
            for (int i = 0; i < length; ++i)
                reversed |= ((code >> i) & 1u) << (length - 1 - i);
            for (std::uint32_t r = reversed; r < fast_.size(); r += 1u << length)
                fast_[r] = static_cast<std::uint16_t>(s << 4 | length);
        }
        return true;
    }

    /// The next symbol; nothing for a code the lengths leave unused.
    std::optional<int> decode(BitReader &in) const
    {
        const std::uint16_t entry = fast_[in.window() & (fast_.size() - 1)];
        if (entry) {
            in.skip(entry & 15);
            return entry >> 4;
        }
        int code = 0, first = 0, index = 0;
        for (int length = 1; length <= maxCodeBits; ++length) {
            code |= static_cast<int>(in.take(1));
            const int count = counts_[static_cast<std::size_t>(length)];
            if (code - first < count)
                return symbols_[static_cast<std::size_t>(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return std::nullopt;
    }

private:
    static constexpr int fastBits = 10;
    std::array<int, maxCodeBits + 1> counts_{};
    std::array<std::uint16_t, lengthSymbols> symbols_{};
    std::array<std::uint16_t, 1 << fastBits> fast_{};
};

/// Skips the compressed data of one block up to and including its end code.
bool skipCodes(BitReader &in, const HuffmanCode &lengths, const HuffmanCode &distances)
{
    static constexpr std::array<std::uint8_t, 29> lengthExtra = {
        0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (;;) {
        const std::optional<int> symbol = lengths.decode(in);
        if (!symbol || *symbol > 285 || in.overrun())
            return false;
        if (*symbol < 256)
            continue;
        if (*symbol == 256)
            return true;
        in.take(lengthExtra[static_cast<std::size_t>(*symbol - 257)]);
        const std::optional<int> distance = distances.decode(in);
        if (!distance || *distance >= distanceSymbols)
            return false;
        in.take(*distance < 4 ? 0 : *distance / 2 - 1);
    }
}

/// Reads the code lengths of a dynamic block's header into its two codes.
bool readDynamicCodes(BitReader &in, HuffmanCode &lengths, HuffmanCode &distances)
{
    static constexpr std::array<std::uint8_t, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                           11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int lengthCount = static_cast<int>(in.take(5)) + 257;
    const int distanceCount = static_cast<int>(in.take(5)) + 1;
    const int codeLengthCount = static_cast<int>(in.take(4)) + 4;
    if (lengthCount > 286 || distanceCount > distanceSymbols)
        return false;
    std::array<std::uint8_t, 19> codeLengthLengths{};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[order[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(in.take(3));
    HuffmanCode codeLengths;
    if (!codeLengths.assign(codeLengthLengths.data(), 19))
        return false;
    std::array<std::uint8_t, 286 + distanceSymbols> all{};
    for (int i = 0; i < lengthCount + distanceCount;) {
        const std::optional<int> symbol = codeLengths.decode(in);
        if (!symbol || in.overrun())
            return false;
        if (*symbol < 16) {
            all[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(*symbol);
            continue;
        }
        std::uint8_t value = 0;
        int repeat = 0;
        if (*symbol == 16) {
            if (i == 0)
                return false;
            value = all[static_cast<std::size_t>(i - 1)];
            repeat = 3 + static_cast<int>(in.take(2));
        } else if (*symbol == 17) {
            repeat = 3 + static_cast<int>(in.take(3));
        } else {
            repeat = 11 + static_cast<int>(in.take(7));
        }
        if (i + repeat > lengthCount + distanceCount)
            return false;
        std::fill_n(all.begin() + i, repeat, value);
        i += repeat;
    }
    if (all[256] == 0) // a block must be able to end
        return false;
    return lengths.assign(all.data(), lengthCount) && distances.assign(all.data() + lengthCount, distanceCount);
}

const HuffmanCode &fixedLengths()
{
    static const HuffmanCode code = [] {
        std::array<std::uint8_t, lengthSymbols> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        HuffmanCode c;
        c.assign(lengths.data(), lengthSymbols);
        return c;
    }();
    return code;
}

const HuffmanCode &fixedDistances()
{
    static const HuffmanCode code = [] {
        std::array<std::uint8_t, 32> lengths{};
        lengths.fill(5);
        HuffmanCode c;
        c.assign(lengths.data(), 32);
        return c;
    }();
    return code;
}

struct FinalBlock {
    std::size_t header = 0; ///< bit where the final block starts
    std::size_t end = 0;    ///< bit just past its end code
};

/// Walks the blocks up to the final one without decoding any data.
std::optional<FinalBlock> findFinalBlock(const std::uint8_t *stream, std::size_t size)
{
    BitReader in(stream, size);
    HuffmanCode lengths, distances;
    for (;;) {
        const std::size_t header = in.position();
        const bool final = in.take(1);
        const std::uint32_t type = in.take(2);
        if (type == 0) {
            in.alignToByte();
            const std::uint32_t length = in.take(16);
            if (in.take(16) != (~length & 0xffffu))
                return std::nullopt;
            in.skipBytes(length);
        } else if (type == 1) {
            if (!skipCodes(in, fixedLengths(), fixedDistances()))
                return std::nullopt;
        } else if (type == 2) {
            if (!readDynamicCodes(in, lengths, distances) || !skipCodes(in, lengths, distances))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (in.overrun())
            return std::nullopt;
        if (final)
            return FinalBlock{header, in.position()};
    }
}

} // namespace

bool appendAsNotFinal(std::vector<std::uint8_t> &out, const std::uint8_t *stream, std::size_t size)
{
    const std::optional<FinalBlock> last = findFinalBlock(stream, size);
    if (!last || (last->end + 7) / 8 != size)
        return false;
    const int spareBits = static_cast<int>((8 - last->end % 8) % 8);
    if (spareBits > 0 && stream[size - 1] >> (8 - spareBits) != 0)
        return false;
    const std::size_t start = out.size();
    out.insert(out.end(), stream, stream + size);
    out[start + last->header / 8] &= static_cast<std::uint8_t>(~(1u << (last->header % 8)));
    // An empty stored block: three zero header bits, which the spare bits may
    // already hold, then padding to the byte, a length of 0 and its complement.
    if (spareBits < 3)
        out.push_back(0);
    out.insert(out.end(), {0x00, 0x00, 0xff, 0xff});
    return true;
}

} // namespace velmora
