#pragma once

#include "style/QRStyle.h"

#include <gtest/gtest.h>

namespace velmora::test {

/// Colour components agree to far below one 8-bit step.
inline void expectColorNear(const RGBAColor &actual, const RGBAColor &expected)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9);
}

} // namespace velmora::test
