#pragma once

// Hand-built matrices for geometry and writer tests: the three finder patterns
// (7x7 ring around a 3x3 centre) plus whatever dark modules a test names.

#include "symbol/QRMatrix.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace velmora::test {

/// A size x size matrix whose only dark modules are the finder patterns and
/// `dark`, given as (column, row) pairs.
inline QRMatrix finderMatrix(int size, const std::vector<std::pair<int, int>> &dark = {})
{
    QRMatrix matrix;
    matrix.size = size;
    matrix.modules.assign(static_cast<std::size_t>(size) * size, false);
    const auto set = [&](int column, int row) {
        matrix.modules[static_cast<std::size_t>(row) * size + column] = true;
    };
    const int origins[3][2] = {{0, 0}, {size - 7, 0}, {0, size - 7}};
    for (const auto &origin : origins) {
        for (int dy = 0; dy < 7; ++dy) {
            for (int dx = 0; dx < 7; ++dx) {
                const bool ring = dx == 0 || dx == 6 || dy == 0 || dy == 6;
                const bool centre = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
                if (ring || centre)
                    set(origin[0] + dx, origin[1] + dy);
            }
        }
    }
    for (const auto &[column, row] : dark)
        set(column, row);
    return matrix;
}

// Dark modules laid out from text rows, top-left at (8, 8), beside the finders.
inline QRMatrix drawnMatrix(const std::vector<const char *> &rows)
{
    std::vector<std::pair<int, int>> dark;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; rows[r][c] != '\0'; ++c)
            if (rows[r][c] == 'X')
                dark.emplace_back(8 + c, 8 + r);
    return finderMatrix(21, dark);
}

} // namespace velmora::test
