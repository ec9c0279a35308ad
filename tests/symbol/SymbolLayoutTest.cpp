// The symbol layout is proved against real symbols: for every version and
// level the encoder's own function-pattern flags must match our roles, and
// the codewords read through our placement and block table must be valid
// Reed-Solomon blocks. A wrong table entry, a misplaced pattern or a wrong
// interleaving order breaks the syndromes.

#include "symbol/SymbolLayout.h"

#include <gtest/gtest.h>

#include <qrencode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {
namespace {

// GF(256) with the QR polynomial x^8 + x^4 + x^3 + x^2 + 1.
struct Field {
    std::array<int, 512> exp{};
    std::array<int, 256> log{};
    Field()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = exp[i + 255] = x;
            log[x] = i;
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11D;
        }
    }
    int multiply(int a, int b) const { return a && b ? exp[log[a] + log[b]] : 0; }
};

// Every syndrome c(alpha^j), j < ecCount, of a block written highest degree first.
bool validBlock(const std::vector<int> &codewords, int ecCount)
{
    static const Field field;
    for (int j = 0; j < ecCount; ++j) {
        int value = 0;
        for (int c : codewords)
            value = field.multiply(value, field.exp[j]) ^ c;
        if (value != 0)
            return false;
    }
    return true;
}

bool maskFlips(int mask, int x, int y)
{
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// The encoder's module flags: bit 0 dark, 0x80 any function module, then one
// bit per kind of pattern.
ModuleRole encoderRole(unsigned char flags)
{
    // clang-format off
    if (flags & 0x40) return ModuleRole::finder;
    if (flags & 0x20) return ModuleRole::alignment;
    if (flags & 0x10) return ModuleRole::timing;
    if (flags & 0x08) return ModuleRole::version;
    if (flags & 0x04) return ModuleRole::format;
    // The one module that is always dark carries no kind bit; it sits with
    // the format information.
    if (flags & 0x80) return ModuleRole::format;
    // clang-format on
    return ModuleRole::data;
}

TEST(SymbolLayout, RolesAndBlocksMatchEverySymbolTheEncoderMakes)
{
    const std::pair<Correction, QRecLevel> levels[] = {{Correction::low, QR_ECLEVEL_L},
                                                       {Correction::medium, QR_ECLEVEL_M},
                                                       {Correction::quartile, QR_ECLEVEL_Q},
                                                       {Correction::high, QR_ECLEVEL_H}};
    for (int version = 1; version <= 40; ++version)
        for (const auto &[correction, level] : levels) {
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << int(correction));
            std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
                QRcode_encodeString8bit("velmora", version, level), &QRcode_free);
            ASSERT_TRUE(code);
            ASSERT_EQ(code->version, version);
            const std::optional<SymbolLayout> layout = symbolLayout(version, correction);
            ASSERT_TRUE(layout);
            const int n = layout->size;
            ASSERT_EQ(code->width, n);
            ASSERT_EQ(symbolVersion(n), version);
            const auto flags = [&](int x, int y) { return code->data[y * n + x]; };

            // Format bits beside the top-left finder give the mask.
            int format = 0;
            const auto bit = [&](int i, int x, int y) { format |= (flags(x, y) & 1) << i; };
            for (int i = 0; i <= 5; ++i)
                bit(i, 8, i);
            bit(6, 8, 7);
            bit(7, 8, 8);
            bit(8, 7, 8);
            for (int i = 9; i < 15; ++i)
                bit(i, 14 - i, 8);
            const int mask = ((format ^ 0x5412) >> 10) & 7;

            const int totalCodewords = int(layout->blockOf.size());
            std::vector<int> codewords(totalCodewords, 0);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const ModuleRole role = layout->role(x, y);
                    const ModuleRole expected = encoderRole(flags(x, y));
                    const bool same = role == expected
                                      || (role == ModuleRole::remainder && expected == ModuleRole::data);
                    if (!same)
                        ADD_FAILURE() << "module (" << x << ", " << y << ") flags " << int(flags(x, y));
                    const int b = layout->bitIndex[std::size_t(y) * n + x];
                    if (b < 0)
                        continue;
                    const int value = (flags(x, y) & 1) ^ (maskFlips(mask, x, y) ? 1 : 0);
                    codewords[b / 8] |= value << (7 - b % 8);
                }

            std::vector<std::vector<int>> blocks(layout->blocks.size());
            for (int i = 0; i < totalCodewords; ++i)
                blocks[layout->blockOf[i]].push_back(codewords[i]);
            int dataTotal = 0;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                const CodewordBlock &block = layout->blocks[b];
                dataTotal += block.dataCodewords;
                ASSERT_EQ(int(blocks[b].size()), block.dataCodewords + block.errorCorrectionCodewords);
                // Data and error-correction codewords sit where the encoder flags them.
                EXPECT_TRUE(validBlock(blocks[b], block.errorCorrectionCodewords)) << "block " << b;
                EXPECT_LE(2 * block.correctableCodewords, block.errorCorrectionCodewords);
            }
            EXPECT_LT(dataTotal, totalCodewords);
        }
}

TEST(SymbolLayout, AlignmentCentresFollowTheVersion)
{
    struct Row {
        int version;
        std::vector<int> coordinates;
        std::size_t patterns;
    };
    const Row rows[] = {
        {1, {}, 0},
        {2, {6, 18}, 1},
        {7, {6, 22, 38}, 6},
        {32, {6, 34, 60, 86, 112, 138}, 33},
        {40, {6, 30, 58, 86, 114, 142, 170}, 46},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version);
        EXPECT_EQ(alignmentCoordinates(row.version), row.coordinates);
        EXPECT_EQ(alignmentCentres(row.version).size(), row.patterns);
    }
    EXPECT_FALSE(symbolVersion(22));
    EXPECT_FALSE(symbolVersion(181));
    EXPECT_FALSE(symbolLayout(41, Correction::medium));
}

TEST(SymbolLayout, SmallestSymbolsKeepCodewordsForDetectingMisreads)
{
    // ISO/IEC 18004 table 9: version 1 corrects 2, 4, 6 and 8 codewords at L, M, Q, H.
    const std::pair<Correction, int> rows[] = {{Correction::low, 2},
                                               {Correction::medium, 4},
                                               {Correction::quartile, 6},
                                               {Correction::high, 8}};
    for (const auto &[correction, correctable] : rows)
        EXPECT_EQ(symbolLayout(1, correction)->blocks.front().correctableCodewords, correctable);
    EXPECT_EQ(symbolLayout(10, Correction::medium)->blocks.front().correctableCodewords, 13);
}

} // namespace
} // namespace velmora
