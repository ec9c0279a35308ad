#include "render/RegionTracer_p.h"

#include "render/GeometryTestMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// The boundaries traced round modules drawn as text rows, each as its corners
// in walking order, "x,y" counted in modules from the drawing's top-left
// corner (y down, as the rows are written), a star after a concave corner.
std::vector<std::string> boundaries(const std::vector<const char *> &rows)
{
    const QRMatrix matrix = test::drawnMatrix(rows);
    std::vector<std::string> traced;
    traceRegions(matrix, [&](const std::vector<Turn> &turns) {
        std::string corners;
        for (const Turn &t : turns) {
            if (!corners.empty())
                corners += ' ';
            // Vertex y counts up from the symbol's bottom edge; the drawing starts at row 8.
            corners += std::to_string(t.x - 8) + ',' + std::to_string(matrix.size - t.y - 8);
            if (!t.convex())
                corners += '*';
        }
        traced.push_back(corners);
    });
    return traced;
}

TEST(RegionTracer, TracesEachRegionOnceWithItsHoles)
{
    struct Row {
        const char *name;
        std::vector<const char *> rows;
        std::vector<std::string> expected;
    };
    // clang-format off
    const Row rows[] = {
        {"nothing but the finders", {}, {}},
        {"one module, counter-clockwise from its lower left", {"X"}, {"1,1 1,0 0,0 0,1"}},
        {"a bar is one outline", {"XX"}, {"2,1 2,0 0,0 0,1"}},
        {"an L has one concave corner", {"X.", "XX"}, {"2,2 2,1 1,1* 1,0 0,0 0,2"}},
        {"modules meeting at a corner stay apart, lower one first", {"X.", ".X"},
         {"2,2 2,1 1,1 1,2", "1,1 1,0 0,0 0,1"}},
        {"a ring, then its hole walked the other way round", {"XXX", "X.X", "XXX"},
         {"3,3 3,0 0,0 0,3", "1,1* 2,1* 2,2* 1,2*"}},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(boundaries(row.rows), row.expected);
    }
}

} // namespace
} // namespace velmora
