#include "symbol/SymbolLayout.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

constexpr int minVersion = 1;
constexpr int maxVersion = 40;

// ISO/IEC 18004 table 9, by correction level and version (index 0 unused):
// the error-correction codewords of each block, and the number of blocks.
// Every block of a symbol has the same number of error-correction codewords;
// the data codewords split as evenly as they can, the later blocks taking one
// more where they do not divide.
struct LevelBlocks {
    std::array<int, 41> correctionPerBlock;
    std::array<int, 41> blocks;
};
// clang-format off
constexpr std::array<LevelBlocks, 4> blockTable{{
    {{-1, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28, 28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, // L
     {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8, 8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25}},
    {{-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28}, // M
     {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49}},
    {{-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30, 28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, // Q
     {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20, 23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68}},
    {{-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28, 30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, // H
     {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25, 25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81}},
}};
// clang-format on

// Codewords the smallest symbols set aside for detecting misreads instead of
// correcting them (the "p" of table 9).
int misreadProtection(int version, Correction correction)
{
    if (version == 1)
        return correction == Correction::low ? 3 : correction == Correction::medium ? 2
                                                                                    : 1;
    if (version == 2 && correction == Correction::low)
        return 2;
    if (version == 3 && correction == Correction::low)
        return 1;
    return 0;
}

int levelIndex(Correction correction)
{
    switch (correction) {
    case Correction::low: return 0;
    case Correction::medium: return 1;
    case Correction::quartile: return 2;
    case Correction::high: return 3;
    }
    return 1;
}

} // namespace

std::optional<int> symbolVersion(int size)
{
    if (size < 21 || (size - 17) % 4 != 0)
        return std::nullopt;
    const int version = (size - 17) / 4;
    if (version > maxVersion)
        return std::nullopt;
    return version;
}

std::vector<int> alignmentCoordinates(int version)
{
    if (version < 2 || version > maxVersion)
        return {};
    const int size = 17 + 4 * version;
    const int count = version / 7 + 2;
    // Evenly spaced from the far side back towards 6, with an even step; 32
    // is the one version whose step the rule does not give.
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> coordinates(count);
    coordinates[0] = 6;
    for (int i = count - 1, position = size - 7; i >= 1; --i, position -= step)
        coordinates[i] = position;
    return coordinates;
}

std::vector<std::pair<int, int>> alignmentCentres(int version)
{
    const std::vector<int> coordinates = alignmentCoordinates(version);
    std::vector<std::pair<int, int>> centres;
    if (coordinates.empty())
        return centres;
    const int last = coordinates.back();
    for (int row : coordinates)
        for (int column : coordinates) {
            const bool onFinder = (row == 6 && column == 6) || (row == 6 && column == last)
                                  || (row == last && column == 6);
            if (!onFinder)
                centres.emplace_back(column, row);
        }
    return centres;
}

std::optional<SymbolLayout> symbolLayout(int version, Correction correction)
{
    if (version < minVersion || version > maxVersion)
        return std::nullopt;
    SymbolLayout layout;
    layout.version = version;
    const int n = layout.size = 17 + 4 * version;
    const std::size_t count = std::size_t(n) * n;
    layout.roles.assign(count, ModuleRole::data);
    layout.bitIndex.assign(count, -1);
    const auto set = [&](int column, int row, ModuleRole role) {
        layout.roles[std::size_t(row) * n + column] = role;
    };

    for (int i = 8; i < n - 8; ++i) {
        set(i, 6, ModuleRole::timing);
        set(6, i, ModuleRole::timing);
    }
    // Finders with their separators: 8 x 8 at three corners.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            set(column, row, ModuleRole::finder);
            set(n - 1 - column, row, ModuleRole::finder);
            set(column, n - 1 - row, ModuleRole::finder);
        }
    for (const auto &[cx, cy] : alignmentCentres(version))
        for (int row = cy - 2; row <= cy + 2; ++row)
            for (int column = cx - 2; column <= cx + 2; ++column)
                set(column, row, ModuleRole::alignment);
    // Format information beside the top-left finder (skipping the timing
    // modules it crosses) and split between the other two; the bottom copy
    // includes the module that is always dark.
    for (int i = 0; i <= 8; ++i) {
        if (i != 6) {
            set(i, 8, ModuleRole::format);
            set(8, i, ModuleRole::format);
        }
    }
    for (int i = 0; i < 8; ++i) {
        set(n - 1 - i, 8, ModuleRole::format);
        set(8, n - 1 - i, ModuleRole::format);
    }
    if (version >= 7)
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 3; ++b) {
                set(a, n - 11 + b, ModuleRole::version);
                set(n - 11 + b, a, ModuleRole::version);
            }

    int dataModules = 0;
    for (ModuleRole role : layout.roles)
        dataModules += role == ModuleRole::data ? 1 : 0;
    const int totalCodewords = dataModules / 8;

    // Two-module columns from the right, snaking up and down, stepping over
    // the vertical timing column.
    int bit = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < n; ++step) {
            const int row = upward ? n - 1 - step : step;
            for (int j = 0; j < 2; ++j) {
                const int column = right - j;
                const std::size_t at = std::size_t(row) * n + column;
                if (layout.roles[at] != ModuleRole::data)
                    continue;
                if (bit / 8 < totalCodewords)
                    layout.bitIndex[at] = bit;
                else
                    layout.roles[at] = ModuleRole::remainder;
                ++bit;
            }
        }
    }

    const int level = levelIndex(correction);
    const int blocks = blockTable[level].blocks[version];
    const int ecPerBlock = blockTable[level].correctionPerBlock[version];
    const int shortBlocks = blocks - totalCodewords % blocks;
    const int shortData = totalCodewords / blocks - ecPerBlock;
    const int correctable = (ecPerBlock - misreadProtection(version, correction)) / 2;
    for (int b = 0; b < blocks; ++b)
        layout.blocks.push_back({shortData + (b < shortBlocks ? 0 : 1), ecPerBlock, correctable});

    // Interleaving: the i-th data codeword of every block in turn, then the
    // i-th error-correction codeword of every block in turn.
    layout.blockOf.reserve(totalCodewords);
    for (int i = 0; i <= shortData; ++i)
        for (int b = 0; b < blocks; ++b)
            if (i < layout.blocks[b].dataCodewords)
                layout.blockOf.push_back(b);
    for (int i = 0; i < ecPerBlock; ++i)
        for (int b = 0; b < blocks; ++b)
            layout.blockOf.push_back(b);
    return layout;
}

} // namespace velmora
