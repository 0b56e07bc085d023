// The broad-phase grid on its own: what it finds, and how big it gets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/Grid.h"

namespace {

using engine::physics::Grid;

bool Finds(const Grid& g, int item, float x, float y) {
    bool found = false;
    g.Query(x - 1.f, y - 1.f, x + 1.f, y + 1.f, [&](int i) { found |= i == item; });
    return found;
}

// A body that walks off the edge of a small world (the player past the terrain's end) is
// still found wherever it goes, and the grid does not stretch after it: over a long run
// that was memory growing in steps up to tens of megabytes.
TEST(GridTest, AStrayWalkingAwayIsFoundWithoutStretchingTheGrid) {
    Grid g(8.f);
    int id = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const float cx = 8.f + 16.f * static_cast<float>(x), cy = 8.f + 16.f * static_cast<float>(y);
            g.Set(id++, cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f);
        }
    g.Retune();
    const int stray = id;
    for (int step = 0; step <= 5000; ++step) {
        const float y = 80.f + 20.f * static_cast<float>(step);  // out to 100 km
        g.Set(stray, 79.6f, y - 0.4f, 80.4f, y + 0.4f);
        if (step % 500 == 0) {
            ASSERT_TRUE(Finds(g, stray, 80.f, y)) << "at " << y;
        }
    }
    EXPECT_LE(g.cellCount(), std::size_t{1} << 14) << "cells after the stray went 100 km away";
    EXPECT_TRUE(Finds(g, 0, 8.f, 8.f)) << "the world's own items are still in place";
    EXPECT_TRUE(Finds(g, 99, 152.f, 152.f));
    // Back home it sits in the cells again.
    g.Set(stray, 79.6f, 79.6f, 80.4f, 80.4f);
    EXPECT_TRUE(Finds(g, stray, 80.f, 80.f));
}

}  // namespace
