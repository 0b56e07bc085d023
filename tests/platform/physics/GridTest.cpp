// The broad-phase grid on its own: what it finds, and how big it gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// A disc search skips the cells its circle cannot reach, and must still visit every item
// whose box the circle touches: items set just outside the trimmed corners, on cell edges
// and right at the disc's reach, against a brute-force check, for small and wide discs.
TEST(GridTest, DiscSearchFindsEveryBoxTheCircleTouches) {
    Grid g(8.f);
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    std::uint64_t s = 7;
    auto next = [&] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>((s >> 40) & 0xFFFFFF) / static_cast<float>(0x1000000);
    };
    for (int i = 0; i < 3000; ++i) {
        const float x = next() * 400.f, y = next() * 400.f, w = 0.1f + next() * 3.f, h = 0.1f + next() * 3.f;
        boxes.push_back({x, y, x + w, y + h});
        g.Set(i, x, y, x + w, y + h);
    }
    g.Retune();
    auto touches = [](const Box& b, float cx, float cy, float r) {
        const float dx = std::max({b.x0 - cx, 0.f, cx - b.x1}), dy = std::max({b.y0 - cy, 0.f, cy - b.y1});
        return dx * dx + dy * dy <= r * r;
    };
    const float cell = g.cellSize();
    struct Case {
        float x, y, r;
    };
    const Case cases[] = {{200.f, 200.f, 3.f},   {200.f, 200.f, 15.f},
                          {200.f, 200.f, 118.f}, {0.f, 0.f, 60.f},
                          {400.f, 400.f, 60.f},  {5 * cell, 5 * cell, 2 * cell},
                          {-30.f, 200.f, 40.f},  {200.f, 7 * cell - 1e-4f, 90.f},
                          {123.4f, 321.f, 0.f}};
    for (const Case& c : cases) {
        std::vector<char> seen(boxes.size(), 0);
        g.QueryDisc(c.x, c.y, c.r, [&](int i) { seen[static_cast<std::size_t>(i)] = 1; });
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (!touches(boxes[i], c.x, c.y, c.r)) continue;
            ASSERT_TRUE(seen[i]) << "box " << i << " missed by the disc at " << c.x << ", " << c.y << " r "
                                 << c.r;
        }
    }
}

}  // namespace
