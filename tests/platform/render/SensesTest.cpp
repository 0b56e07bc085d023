/*
 * Checks how strongly a sensed thing glows at a distance, and which candidates are chosen to glow.
 * Fade turns a distance and a range into a strength from 0 to 1. Select drops what does not count,
 * merges double entries, sorts by distance and cuts the list at a fixed maximum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Senses.h"

using engine::SenseCandidate;
using engine::SenseKind;
using engine::Senses;

TEST(Senses, GlowFadesWithDistanceToNothingAtTheRange) {
    struct Case {
        float distance, range, expected;
    };
    // With a range of 60, 37.5 is the midpoint between 15 and 60 and gives 0.5. The fade is not a
    // straight line, which would still give 1/45, about 0.022, at 59, more than the 0.01 allowed.
    // Zero, negative, infinite and NaN input must give 0.
    const Case cases[] = {
        {0.f, 60.f, 1.f},      {15.f, 60.f, 1.f},  // full strength near
        {37.5f, 60.f, 0.5f},                       // half way through the fade
        {59.f, 60.f, 0.f},     {60.f, 60.f, 0.f}, {500.f, 60.f, 0.f},         {5.f, 0.f, 0.f},
        {5.f, -3.f, 0.f},      {-1.f, 60.f, 0.f}, {std::nanf(""), 60.f, 0.f}, {5.f, std::nanf(""), 0.f},
        {INFINITY, 60.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " of " << c.range);
        EXPECT_NEAR(Senses::Fade(c.distance, c.range), c.expected,
                    c.expected == 0.f || c.expected == 1.f ? 0.01f : 1e-4f);
    }
    // Never brighter further away.
    for (float d = 0.f; d < 60.f; d += 0.5f) EXPECT_GE(Senses::Fade(d, 60.f), Senses::Fade(d + 0.5f, 60.f));
}

TEST(Senses, SelectionKeepsWhatIsInRangeOnceNearestFirst) {
    const glm::vec3 from(10.f, 0.f, 10.f);
    const std::vector<SenseCandidate> candidates = {
        {1, SenseKind::Prey, {10.f, 0.f, 40.f}},      // 30 m
        {2, SenseKind::Predator, {10.f, 0.f, 15.f}},  // 5 m
        {3, SenseKind::Carcass, {10.f, 0.f, 90.f}},   // out of range
        {4, SenseKind::Water, {10.f, 0.f, 20.f}},     // 10 m
        {5, SenseKind::Prey, {12.f, 0.f, 10.f}},      // 2 m, and a quest target as well
        {5, SenseKind::Quest, {12.f, 0.f, 10.f}},    {0, SenseKind::Prey, {10.f, 0.f, 10.f}},  // no object
    };
    const auto glows = Senses::Select(candidates, from, 60.f);
    // Of seven entries, the carcass at 80 m and the one with id 0 drop out, and the two with id 5
    // become one.
    ASSERT_EQ(glows.size(), 4u);
    EXPECT_EQ(glows[0].id, 5u);
    // The Prey entry for this id comes first in the list, so the kind is chosen by rank and not by
    // order.
    EXPECT_EQ(glows[0].kind, SenseKind::Quest) << "a quest target shows as one";
    EXPECT_EQ(glows[1].id, 2u);
    EXPECT_EQ(glows[1].kind, SenseKind::Predator);
    EXPECT_EQ(glows[2].id, 4u);
    EXPECT_EQ(glows[2].position, glm::vec3(10.f, 0.f, 20.f)) << "the water's nearest point, for its marker";
    EXPECT_EQ(glows[3].id, 1u);
    // 5 m is within the full-strength part, while 30 m falls inside the fade and must lie strictly
    // between 0 and 1.
    EXPECT_EQ(glows[1].strength, 1.f);
    EXPECT_LT(glows[3].strength, 1.f);
    EXPECT_GT(glows[3].strength, 0.f);
    // Kinds have colours of their own.
    EXPECT_NE(Senses::ColourOf(SenseKind::Prey), Senses::ColourOf(SenseKind::Predator));
    EXPECT_NE(Senses::ColourOf(SenseKind::Carcass), Senses::ColourOf(SenseKind::Quest));

    // A crowd is cut to the nearest ones.
    std::vector<SenseCandidate> crowd;
    // The farthest stands at 39.8, inside the range of 60, so only the maximum can shorten the
    // list. Ids start at 1 because 0 means no object.
    for (int i = 0; i < 200; ++i)
        crowd.push_back({static_cast<engine::InstanceId>(i + 1),
                         SenseKind::Prey,
                         {static_cast<float>(i) * 0.2f, 0.f, 0.f}});
    const auto near = Senses::Select(crowd, {0.f, 0.f, 0.f}, 60.f);
    ASSERT_EQ(near.size(), static_cast<std::size_t>(Senses::kMaxGlows));
    EXPECT_EQ(near.front().id, 1u);
    // Ids rise with distance here, so the last one kept has an id equal to the maximum.
    EXPECT_EQ(near.back().id, static_cast<engine::InstanceId>(Senses::kMaxGlows));
}
