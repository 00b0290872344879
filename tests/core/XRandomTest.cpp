/*
 * Pins three random number generators to known sequences, then checks the weighted pick that draws
 * from FastRandom. XMersenneTwister keeps its state in the object, while NextRandom and FastRandom
 * each keep one state outside any object. Tests that use those two set the state before drawing,
 * so that the results do not depend on which tests ran earlier.
 */
#include "core/XMersenneTwister.h"
#include "core/XRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Next reduces modulo its bound, so a raw draw equal to this value would come back as 0.
constexpr uint32_t kWhole = 0xFFFFFFFFu;  // Next(kWhole) is the raw draw for every value below it

std::vector<uint32_t> Draws(XMersenneTwister& g, int count)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(g.Next(kWhole));
    return out;
}

TEST(XMersenneTwister, KnownSequencesFromFixedSeeds)
{
    struct Case {
        uint32_t seed;
        std::vector<uint32_t> first;
    };
    const Case cases[] = {
        {4357, {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u}},
        {1, {3796174982u, 4182529786u, 2180050607u, 3809380472u, 2960793660u}},
        {12345, {2505241820u, 4267588480u, 2524958330u, 3682800685u, 3542011659u}},
    };
    for (const Case& c : cases) {
        XMersenneTwister g;
        g.Seed(c.seed);
        EXPECT_EQ(g.GetSeed(), c.seed);
        EXPECT_EQ(Draws(g, 5), c.first) << c.seed;
    }
    // Past the first block of 624 words the state is regenerated.
    XMersenneTwister g;
    g.Seed(4357);
    // These are the 624 words of the first block and three from the regenerated one.
    const std::vector<uint32_t> many = Draws(g, 627);
    EXPECT_EQ(std::vector<uint32_t>(many.begin() + 624, many.end()),
              (std::vector<uint32_t>{2222118351u, 4107301035u, 2687550208u}));
}

TEST(XMersenneTwister, NeverSeededDrawsAsSeededWith4357)
{
    XMersenneTwister fresh;
    XMersenneTwister seeded;
    seeded.Seed(4357);
    // 700 draws run past word 624, so the regenerated block is compared too.
    EXPECT_EQ(Draws(fresh, 700), Draws(seeded, 700));
}

TEST(XMersenneTwister, NextReducesModuloTheBoundAndZeroDrawsNothing)
{
    XMersenneTwister g;
    g.Seed(4357);
    EXPECT_EQ(g.Next(0), 0u);
    EXPECT_EQ(g.Next(100), 77u);  // 3510405877 mod 100: the zero bound did not draw
    EXPECT_EQ(g.Next(0), 0u);
    // The second raw draw is 4290933890, which leaves 90: the zero bound just before took no draw
    // either.
    EXPECT_EQ(g.Next(100), 90u);
    EXPECT_EQ(g.Next(1), 0u);
}

TEST(XMersenneTwister, SeedZeroUsesTheObjectsAddressAndReseedingRestarts)
{
    XMersenneTwister a;
    XMersenneTwister b;
    a.Seed(0);
    b.Seed(0);
    // Both objects are alive at once, so their addresses, and with them their seeds, differ.
    EXPECT_NE(Draws(a, 3), Draws(b, 3));
    XMersenneTwister byAddress;
    // The seed is the address cut to its low 32 bits.
    byAddress.Seed(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&a)));
    // Three draws were already taken from a, so matching byAddress requires seeding to restart the
    // sequence.
    a.Seed(0);
    EXPECT_EQ(Draws(a, 3), Draws(byAddress, 3));
    a.Seed(1);
    EXPECT_EQ(a.Next(kWhole), 3796174982u);
}

TEST(NextRandom, UsesBits16To47OfTheProduct)
{
    SetNextRandomState(0);
    EXPECT_EQ(NextRandom(), 0u);  // p = 12345, 12345 >> 16 = 0
    EXPECT_EQ(GetNextRandomState(), 12345u);
    // A product cut to 32 bits would leave at most 65535 after the shift by 16, so this value
    // needs wider arithmetic.
    EXPECT_EQ(NextRandom(), 207868892u);
    EXPECT_EQ(NextRandom(), 4275480324u);

    SetNextRandomState(kSharedRandomStartState);
    EXPECT_EQ(NextRandom(), 3739883052u);
    EXPECT_EQ(NextRandom(), 2104592336u);
}

TEST(FastRandom, KnownSequenceFromTheStartState)
{
    FastRandom::s_state = kSharedRandomStartState;
    EXPECT_EQ(FastRandom::NextU32(), 0x39E2576Du);
    EXPECT_EQ(FastRandom::NextU32(), 0xE567D1E8u);
    FastRandom::s_state = kSharedRandomStartState;
    // The low 23 bits of the first draw, 0x39E2576D, are 6444909, and 6444909 / 8388608 =
    // 0.768293.
    EXPECT_EQ(FastRandom::Random01(), 0.768293023109436f);
    EXPECT_EQ(FastRandom::Random01(), 0.8110933303833008f);
    // The third draw, about 0.99256, is scaled by the width 2 and shifted by -1, which gives about
    // 0.98512.
    EXPECT_EQ(FastRandom::RandomRange(-1, 1), -1 + 2 * 0.9925583600997925f);
}

TEST(FastRandom, Random01StaysBelowOne)
{
    FastRandom::s_state = 0x0475B720u;  // the next state has all 23 low bits set
    // The largest result is 8388607 / 8388608, which a float holds exactly, so nothing rounds up
    // to 1.
    EXPECT_EQ(FastRandom::Random01(), 1.0f - 1.0f / 8388608.0f);
    FastRandom::s_state = 0x62560FE5u;  // the next state has none
    EXPECT_EQ(FastRandom::Random01(), 0.0f);
    for (int i = 0; i < 100000; ++i) {
        const float r = FastRandom::Random01();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
    EXPECT_EQ(FastRandom::RandomRange(2.5f, 2.5f), 2.5f);
}

TEST(SharedRandom, SeedingSetsBothStatesAndTheCLibrary)
{
    SeedSharedRandomGenerators(0xC0FFEEu);
    EXPECT_EQ(GetNextRandomState(), 0xC0FFEEu);
    EXPECT_EQ(FastRandom::s_state, 0xC0FFEEu);
    // The C library does not reveal its seed, so the first number is compared with the one after
    // seeding by hand.
    const int first = std::rand();
    std::srand(0xC0FFEEu);
    EXPECT_EQ(std::rand(), first);
}

TEST(PickWeightedIndex, FollowsTheWeights)
{
    FastRandom::s_state = 12345;
    const float firstOnly[] = {1, 0};
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(PickWeightedIndex(2, firstOnly), 0);

    const float secondOnly[] = {0, 1};
    // This relies on the sequence from 12345 holding no draw of exactly 0 here; the fixed state
    // makes that repeatable.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(PickWeightedIndex(2, secondOnly), 1);
    FastRandom::s_state = 0x62560FE5u;  // a draw of exactly 0: the zero weight wins it
    EXPECT_EQ(PickWeightedIndex(2, secondOnly), 0);

    const float single[] = {5};
    FastRandom::s_state = 777;
    EXPECT_EQ(PickWeightedIndex(1, single), 0);
    // A single choice needs no random number, so the shared sequence must not advance.
    EXPECT_EQ(FastRandom::s_state, 777u);  // no draw

    const float weights[] = {1, 3, 0, 4};
    int counts[4] = {};
    FastRandom::s_state = 4242;
    for (int i = 0; i < 8000; ++i)
        ++counts[PickWeightedIndex(4, weights)];
    // The weights add up to 8, so 8000 picks should give about 1000, 3000, 0 and 4000. Index 2
    // spans nothing between the running sums 4 and 4. The tolerances below are over four standard
    // deviations wide, which for index 0 is about 30 picks.
    EXPECT_EQ(counts[2], 0);
    EXPECT_NEAR(counts[0], 1000, 150);
    EXPECT_NEAR(counts[1], 3000, 200);
    EXPECT_NEAR(counts[3], 4000, 200);
}

} // namespace
