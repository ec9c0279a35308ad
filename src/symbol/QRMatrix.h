#pragma once

// One QR symbol as a square grid of modules, without the quiet zone.

#include "symbol/Correction.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace velmora {

struct QRMatrix {
    /// Modules per side; at least 21 for every matrix generateMatrix produces.
    int size = 0;
    /// Row-major from the top-left corner: entry r * size + c; true = dark.
    std::vector<bool> modules;

    /// Dark module at (column, row); positions outside the grid are light.
    bool isDark(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < size && row < size
               && modules[static_cast<std::size_t>(row) * size + column];
    }

    /// True inside one of the three 7x7 finder squares (top-left, top-right,
    /// bottom-left); false for negative positions and the bottom-right corner.
    bool isFinderModule(int column, int row) const;

    bool operator==(const QRMatrix &) const = default;
};

/// Hash combining the size, the entry count and every entry in order.
std::size_t qHash(const QRMatrix &matrix, std::size_t seed = 0) noexcept;

/// What the main window regenerates on: the encoded text and the correction level.
struct MatrixKey {
    QString text;
    Correction correction = Correction::medium;
    bool operator==(const MatrixKey &) const = default;
};

/// Hash combining the text and the correction level.
std::size_t qHash(const MatrixKey &key, std::size_t seed = 0) noexcept;

} // namespace velmora
