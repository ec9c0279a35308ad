#include "png/RunLengthDeflate_p.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

constexpr std::uint16_t endOfBlock = 256;
constexpr std::size_t maxMatch = 258, minMatch = 3;
constexpr std::uint32_t adlerModulus = 65521;
// Tokens per block: bounds the memory held and lets the codes follow the
// image down its height; a block's header costs well under 100 bytes.
constexpr std::size_t tokensPerBlock = std::size_t(1) << 16;

struct LengthCode {
    std::uint16_t symbol;
    std::uint8_t extraBits;
    std::uint16_t extraValue;
};

/// The length symbol (257 to 285) with its extra bits for a match of
/// `length` bytes, 3 to 258.
LengthCode lengthCode(std::size_t length)
{
    static const std::array<LengthCode, maxMatch + 1> table = [] {
        constexpr std::uint16_t base[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        constexpr std::uint8_t extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        std::array<LengthCode, maxMatch + 1> codes{};
        for (std::size_t i = 0; i < std::size(base); ++i) {
            const std::size_t last = i + 1 < std::size(base) ? base[i + 1] - 1u : maxMatch;
            for (std::size_t length = base[i]; length <= last; ++length)
                codes[length] = {static_cast<std::uint16_t>(257 + i), extra[i],
                                 static_cast<std::uint16_t>(length - base[i])};
        }
        return codes;
    }();
    return table[length];
}

/// Code lengths of a Huffman code for `frequencies`, none longer than
/// `maxBits`. At least two symbols get a code, so that the code is complete
/// as inflaters require.
std::vector<std::uint8_t> codeLengths(std::vector<std::uint32_t> frequencies, int maxBits)
{
    const std::size_t count = frequencies.size();
    std::vector<std::uint8_t> lengths(count, 0);
    const auto used = static_cast<std::size_t>(
        std::count_if(frequencies.begin(), frequencies.end(), [](std::uint32_t f) { return f > 0; }));
    for (std::size_t s = 0, added = used; s < count && added < 2; ++s)
        if (frequencies[s] == 0) {
            frequencies[s] = 1;
            ++added;
        }
    std::vector<std::size_t> symbols;
    for (std::size_t s = 0; s < count; ++s)
        if (frequencies[s] > 0)
            symbols.push_back(s);
    for (;;) {
        // Two-queue Huffman construction over the leaves sorted by weight:
        // inner nodes are made in order of weight, so each queue stays sorted.
        std::sort(symbols.begin(), symbols.end(), [&](std::size_t a, std::size_t b) {
            return frequencies[a] < frequencies[b];
        });
        const std::size_t leaves = symbols.size();
        std::vector<std::uint64_t> weight(2 * leaves);
        std::vector<std::size_t> parent(2 * leaves, 0);
        for (std::size_t i = 0; i < leaves; ++i)
            weight[i] = frequencies[symbols[i]];
        std::size_t nextLeaf = 0, nextInner = leaves, made = leaves;
        const auto takeLightest = [&] {
            if (nextLeaf < leaves && (nextInner == made || weight[nextLeaf] <= weight[nextInner]))
                return nextLeaf++;
            return nextInner++;
        };
        while (made < 2 * leaves - 1) {
            const std::size_t a = takeLightest();
            const std::size_t b = takeLightest();
            weight[made] = weight[a] + weight[b];
            parent[a] = parent[b] = made++;
        }
        // Parents come after their children, so one backward pass gives depths.
        std::vector<int> depth(made, 0);
        for (std::size_t n = made - 1; n-- > 0;)
            depth[n] = depth[parent[n]] + 1;
        int longest = 0;
        for (std::size_t i = 0; i < leaves; ++i) {
            lengths[symbols[i]] = static_cast<std::uint8_t>(depth[i]);
            longest = std::max(longest, depth[i]);
        }
        if (longest <= maxBits)
            return lengths;
        // Flatten the distribution and try again; rare, and it converges.
        for (std::size_t s : symbols)
            frequencies[s] = (frequencies[s] + 1) / 2;
    }
}

/// Canonical codes for `lengths`, bit-reversed as deflate writes them.
std::vector<std::uint16_t> canonicalCodes(const std::vector<std::uint8_t> &lengths)
{
    std::array<std::uint16_t, 16> perLength{}, nextCode{};
    for (std::uint8_t l : lengths)
        if (l)
            ++perLength[l];
    std::uint16_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = static_cast<std::uint16_t>((code + perLength[static_cast<std::size_t>(bits - 1)]) << 1);
        nextCode[static_cast<std::size_t>(bits)] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int l = lengths[s];
        if (!l)
            continue;
        const std::uint16_t c = nextCode[static_cast<std::size_t>(l)]++;
        std::uint16_t reversed = 0;
        for (int i = 0; i < l; ++i)
            reversed = static_cast<std::uint16_t>(reversed | (((c >> i) & 1) << (l - 1 - i)));
        codes[s] = reversed;
    }
    return codes;
}

/// Tokens for `count` bytes equal to `byte`, when the byte before them is
/// `byte` already (`continuesRun`) or not.
void appendRun(std::vector<std::uint16_t> &tokens, std::uint8_t byte, std::size_t count, bool continuesRun)
{
    if (count > 0 && !continuesRun) {
        tokens.push_back(byte);
        --count;
    }
    while (count >= minMatch) {
        std::size_t length = std::min(count, maxMatch);
        // Leave no tail of one or two bytes where a match could take it.
        if (count - length > 0 && count - length < minMatch)
            length = count - minMatch;
        tokens.push_back(static_cast<std::uint16_t>(256 + length));
        count -= length;
    }
    for (; count > 0; --count)
        tokens.push_back(byte);
}

} // namespace

RunLengthDeflate::RunLengthDeflate()
    : m_out{0x78, 0x01} // deflate, 32 KB window, no dictionary
{
}

void RunLengthDeflate::putBits(std::uint32_t value, int count)
{
    m_bits |= std::uint64_t(value) << m_bitCount;
    m_bitCount += count;
    if (m_bitCount < 32)
        return;
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(m_bits), static_cast<std::uint8_t>(m_bits >> 8),
                                   static_cast<std::uint8_t>(m_bits >> 16), static_cast<std::uint8_t>(m_bits >> 24)};
    m_out.insert(m_out.end(), bytes, bytes + 4);
    m_bits >>= 32;
    m_bitCount -= 32;
}

void RunLengthDeflate::addRun(std::uint8_t byte, std::size_t count)
{
    appendRun(m_tokens, byte, count, m_havePrevious && m_previous == byte);
    m_previous = byte;
    m_havePrevious = true;
}

void RunLengthDeflate::addRow(const std::uint8_t *bytes, std::size_t size)
{
    // libdeflate takes a null buffer as a request for the initial check
    // value, which an empty row must not reset the sum to.
    if (size == 0)
        return;
    const std::uint32_t adler = libdeflate_adler32((m_adlerB << 16) | m_adlerA, bytes, size);
    m_adlerA = adler & 0xffff;
    m_adlerB = adler >> 16;
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t byte = bytes[i];
        std::size_t end = i + 1;
        while (end < size && bytes[end] == byte)
            ++end;
        addRun(byte, end - i);
        i = end;
    }
    if (m_tokens.size() >= tokensPerBlock)
        writeBlock(false);
}

void RunLengthDeflate::addZeroRow(std::uint8_t filter, std::size_t length)
{
    m_adlerA = (m_adlerA + filter) % adlerModulus;
    m_adlerB = (m_adlerB + m_adlerA) % adlerModulus;
    m_adlerB = static_cast<std::uint32_t>((m_adlerB + std::uint64_t(length % adlerModulus) * m_adlerA) % adlerModulus);
    if (m_zeroRowTokens.empty() || m_zeroRowFilter != filter || m_zeroRowLength != length) {
        m_zeroRowTokens.clear();
        m_zeroRowTokens.push_back(filter);
        appendRun(m_zeroRowTokens, 0, length, filter == 0);
        m_zeroRowFilter = filter;
        m_zeroRowLength = length;
    }
    m_tokens.insert(m_tokens.end(), m_zeroRowTokens.begin(), m_zeroRowTokens.end());
    m_previous = length > 0 ? 0 : filter;
    m_havePrevious = true;
    if (m_tokens.size() >= tokensPerBlock)
        writeBlock(false);
}

void RunLengthDeflate::writeBlock(bool final)
{
    std::vector<std::uint32_t> literalFrequencies(286, 0), distanceFrequencies(30, 0);
    for (std::uint16_t token : m_tokens) {
        if (token < 256) {
            ++literalFrequencies[token];
        } else {
            ++literalFrequencies[lengthCode(token - 256u).symbol];
            ++distanceFrequencies[0];
        }
    }
    literalFrequencies[endOfBlock] = 1;
    const std::vector<std::uint8_t> literalLengths = codeLengths(literalFrequencies, 15);
    // Distance 1 is the only one used; a second code keeps the code complete.
    const std::vector<std::uint8_t> distanceLengths = {1, 1};
    const std::vector<std::uint16_t> literalCodes = canonicalCodes(literalLengths);

    std::size_t literalCount = 286;
    while (literalCount > 257 && literalLengths[literalCount - 1] == 0)
        --literalCount;

    // The code lengths of both alphabets, run-length coded with symbols 16
    // (repeat the last 3-6 times), 17 (3-10 zeros) and 18 (11-138 zeros).
    std::vector<std::uint8_t> all(literalLengths.begin(), literalLengths.begin() + static_cast<std::ptrdiff_t>(literalCount));
    all.insert(all.end(), distanceLengths.begin(), distanceLengths.end());
    struct LengthSymbol {
        std::uint8_t symbol, extraBits, extraValue;
    };
    std::vector<LengthSymbol> lengthSymbols;
    for (std::size_t i = 0; i < all.size();) {
        const std::uint8_t l = all[i];
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == l)
            ++run;
        std::size_t left = run;
        if (l == 0) {
            while (left >= 11) {
                const std::size_t n = std::min<std::size_t>(left, 138);
                lengthSymbols.push_back({18, 7, static_cast<std::uint8_t>(n - 11)});
                left -= n;
            }
            if (left >= 3) {
                lengthSymbols.push_back({17, 3, static_cast<std::uint8_t>(left - 3)});
                left = 0;
            }
        } else {
            lengthSymbols.push_back({l, 0, 0});
            --left;
            while (left >= 3) {
                const std::size_t n = std::min<std::size_t>(left, 6);
                lengthSymbols.push_back({16, 2, static_cast<std::uint8_t>(n - 3)});
                left -= n;
            }
        }
        for (; left > 0; --left)
            lengthSymbols.push_back({l, 0, 0});
        i += run;
    }
    std::vector<std::uint32_t> lengthFrequencies(19, 0);
    for (const LengthSymbol &s : lengthSymbols)
        ++lengthFrequencies[s.symbol];
    const std::vector<std::uint8_t> lengthLengths = codeLengths(lengthFrequencies, 7);
    const std::vector<std::uint16_t> lengthCodes = canonicalCodes(lengthLengths);
    constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::size_t lengthCount = 19;
    while (lengthCount > 4 && lengthLengths[order[lengthCount - 1]] == 0)
        --lengthCount;

    putBits(final ? 1 : 0, 1);
    putBits(2, 2); // dynamic Huffman codes
    putBits(static_cast<std::uint32_t>(literalCount - 257), 5);
    putBits(static_cast<std::uint32_t>(distanceLengths.size() - 1), 5);
    putBits(static_cast<std::uint32_t>(lengthCount - 4), 4);
    for (std::size_t i = 0; i < lengthCount; ++i)
        putBits(lengthLengths[order[i]], 3);
    for (const LengthSymbol &s : lengthSymbols) {
        putBits(lengthCodes[s.symbol], lengthLengths[s.symbol]);
        if (s.extraBits)
            putBits(s.extraValue, s.extraBits);
    }
    // Each token's bits at once: a match is its length code, the length's
    // extra bits and the one distance code, 0 (distance 1), written as the
    // one-bit code 0.
    std::vector<std::uint32_t> tokenBits(256 + maxMatch + 1, 0);
    std::vector<std::uint8_t> tokenBitCount(256 + maxMatch + 1, 0);
    for (std::size_t t = 0; t < 256; ++t) {
        tokenBits[t] = literalCodes[t];
        tokenBitCount[t] = literalLengths[t];
    }
    for (std::size_t length = minMatch; length <= maxMatch; ++length) {
        const LengthCode code = lengthCode(length);
        tokenBits[256 + length] = literalCodes[code.symbol] | (std::uint32_t(code.extraValue) << literalLengths[code.symbol]);
        tokenBitCount[256 + length] = static_cast<std::uint8_t>(literalLengths[code.symbol] + code.extraBits + 1);
    }
    for (std::uint16_t token : m_tokens)
        putBits(tokenBits[token], tokenBitCount[token]);
    putBits(literalCodes[endOfBlock], literalLengths[endOfBlock]);
    m_tokens.clear();
}

std::vector<std::uint8_t> RunLengthDeflate::finish()
{
    writeBlock(true);
    putBits(0, (8 - m_bitCount % 8) % 8);
    for (; m_bitCount > 0; m_bitCount -= 8, m_bits >>= 8)
        m_out.push_back(static_cast<std::uint8_t>(m_bits));
    const std::uint32_t adler = (m_adlerB << 16) | m_adlerA;
    for (int shift = 24; shift >= 0; shift -= 8)
        m_out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return std::move(m_out);
}

} // namespace velmora
