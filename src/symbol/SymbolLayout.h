#pragma once

// Where a QR symbol keeps what: the function patterns (finders with their
// separators, timing, alignment, format and version information), which
// codeword each data module carries, and how the codewords split into
// Reed-Solomon blocks. All of it follows from the version and the
// correction level alone (ISO/IEC 18004, sections 6 and 7).

#include "symbol/Correction.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

/// The version, 1...40, of a symbol `size` modules wide; nothing for any
/// width that is not 17 + 4 x version.
std::optional<int> symbolVersion(int size);

/// Rows (and columns) of the alignment pattern centres of a version, in
/// ascending order; empty for version 1 and for versions outside 1...40.
std::vector<int> alignmentCoordinates(int version);

/// Centres (column, row) of every alignment pattern of a version: each pair of
/// coordinates except the three that fall on a finder pattern.
std::vector<std::pair<int, int>> alignmentCentres(int version);

/// What a module of the symbol is for.
enum class ModuleRole : std::uint8_t {
    finder,    ///< a finder pattern or its light separator
    timing,    ///< row 6 or column 6 between the finders
    alignment, ///< a 5 x 5 alignment pattern
    format,    ///< format information, including the one always-dark module
    version,   ///< version information (versions 7 and up)
    data,      ///< one bit of a codeword
    remainder, ///< a remainder bit after the last codeword
};

/// One Reed-Solomon block: how many data and error-correction codewords it holds.
struct CodewordBlock {
    int dataCodewords = 0;
    int errorCorrectionCodewords = 0;
    /// Codewords this block can afford to lose: half its error-correction
    /// codewords, less the few the smallest symbols keep for detecting a
    /// misread (ISO/IEC 18004 table 9, the "p" of versions 1 to 3).
    int correctableCodewords = 0;
    bool operator==(const CodewordBlock &) const = default;
};

/// Everything placement-related of one version and correction level.
struct SymbolLayout {
    int version = 0;
    int size = 0;
    /// Row-major, one entry per module.
    std::vector<ModuleRole> roles;
    /// Row-major: for a data module, the index of its bit in the interleaved
    /// codeword stream written into the symbol (bit 8k is the most significant
    /// bit of codeword k); -1 for every other module.
    std::vector<int> bitIndex;
    /// The blocks in order; the interleaved codeword i belongs to blockOf[i].
    std::vector<CodewordBlock> blocks;
    std::vector<int> blockOf;

    ModuleRole role(int column, int row) const { return roles[std::size_t(row) * size + column]; }
    /// The interleaved codeword a module carries; -1 when it carries none.
    int codewordAt(int column, int row) const
    {
        const int bit = bitIndex[std::size_t(row) * size + column];
        return bit < 0 ? -1 : bit / 8;
    }
};

/// The layout of a version (1...40) at a correction level; nothing for any
/// other version. Cheap enough to build per call (a few thousand modules).
std::optional<SymbolLayout> symbolLayout(int version, Correction correction);

} // namespace velmora
