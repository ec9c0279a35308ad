/*
 * Finder-module test for a matrix, and hashes for matrices and matrix keys.
 */
#include "symbol/QRMatrix.h"

#include <QHashFunctions>

namespace velmora {

bool QRMatrix::isFinderModule(int column, int row) const
{
    if (column < 0 || row < 0 || column >= size || row >= size)
        return false;
    const bool left = column <= 6;
    // For size 21, columns 0 to 6 are left and 14 to 20 right. (15, 16) is right and bottom, which
    // matches no corner, so it gives false.
    const bool right = column >= size - 7;
    const bool top = row <= 6;
    const bool bottom = row >= size - 7;
    return (left && top) || (right && top) || (left && bottom);
}

std::size_t qHash(const QRMatrix &matrix, std::size_t seed) noexcept
{
    return qHashMulti(seed, matrix.size,
                      qHashRange(matrix.modules.cbegin(), matrix.modules.cend(), seed));
}

std::size_t qHash(const MatrixKey &key, std::size_t seed) noexcept
{
    // The enum is cast to int so that its underlying value is hashed.
    return qHashMulti(seed, key.text, static_cast<int>(key.correction));
}

} // namespace velmora
