#pragma once

// A zlib stream for PNG image data whose only matches are runs of the byte
// before (what zlib's Z_RLE strategy finds), written by rows. A row that is
// all zeros after its filter byte (an up-filtered row repeating the one above,
// most rows of a symbol) costs a few cached symbols, without reading a byte of
// it. Internal to the PNG encoder.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class RunLengthDeflate {
public:
    RunLengthDeflate();
    /// Appends `size` bytes of one row (its filter byte first).
    void addRow(const std::uint8_t *bytes, std::size_t size);
    /// Appends a row of `filter` followed by `length` zero bytes.
    void addZeroRow(std::uint8_t filter, std::size_t length);
    /// The complete zlib stream (header, blocks, Adler-32); the writer is
    /// spent afterwards.
    std::vector<std::uint8_t> finish();

private:
    void addRun(std::uint8_t byte, std::size_t count);
    void writeBlock(bool final);

    // A token below 256 is a literal byte; 256 + n is a match of n bytes
    // (3 to 258) at distance 1.
    std::vector<std::uint16_t> m_tokens;
    std::vector<std::uint16_t> m_zeroRowTokens;
    std::uint8_t m_zeroRowFilter = 0;
    std::size_t m_zeroRowLength = 0;
    bool m_havePrevious = false;
    std::uint8_t m_previous = 0;
    std::uint32_t m_adlerA = 1, m_adlerB = 0;

    std::vector<std::uint8_t> m_out;
    std::uint64_t m_bits = 0;
    int m_bitCount = 0;
    void putBits(std::uint32_t value, int count);
};

} // namespace velmora
