#pragma once

// Checks on outlines for geometry tests: rectangles compared to a billionth,
// points tested against the even-odd fill, points just inside a corner.

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace velmora::test {

inline bool filled(const QPainterPath &path, QPointF point)
{
    QPainterPath evenOdd = path;
    evenOdd.setFillRule(Qt::OddEvenFill);
    return evenOdd.contains(point);
}

inline void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

enum Corner {
    bottomLeft,
    bottomRight,
    topRight,
    topLeft,
};

// A point just inside the given corner (as seen, y up): outside the shape when
// that corner is rounded, inside when it is sharp.
inline QPointF nearCorner(const QRectF &square, Corner corner, double inset)
{
    const double left = square.left() + inset;
    const double right = square.left() + square.width() - inset;
    const double bottom = square.top() + inset;
    const double top = square.top() + square.height() - inset;
    switch (corner) {
    case bottomLeft: return {left, bottom};
    case bottomRight: return {right, bottom};
    case topRight: return {right, top};
    case topLeft: return {left, top};
    }
    return {};
}

} // namespace velmora::test
