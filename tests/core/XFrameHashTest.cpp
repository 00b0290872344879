// The frame-state hash: what changes it, what does not, and the contributors' registration.
#include "core/XFrameHash.h"
#include "core/XRandom.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Counter {
    int value = 0;
};

// The hasher passes the context back untyped, so what is registered with this function must be a
// Counter. The value is read at the time of the call, which is why later changes to a counter show
// in the next Compute.
void AddCounter(XFrameHasher& hasher, const void* context)
{
    hasher.AddI32(static_cast<const Counter*>(context)->value);
}

TEST(XFrameHasher, EqualInputsHashEquallyAndEachKindOfChangeShows)
{
    const auto hash = [](float f, const char* text, uint64_t wide) {
        XFrameHasher hasher;
        hasher.AddFloat(f);
        hasher.AddText(text);
        hasher.AddU64(wide);
        return hasher.GetValue();
    };
    const uint64_t base = hash(1.5f, "name", 7);
    EXPECT_EQ(hash(1.5f, "name", 7), base);
    // 1.5000001f is the next float above 1.5f, 7ull << 32 puts the change in the upper half of the
    // value, and 0.0f and -0.0f compare equal but differ in their sign bit, so the hash must work
    // on the bits.
    const uint64_t changed[] = {
        hash(1.5000001f, "name", 7), hash(-1.5f, "name", 7), hash(1.5f, "Name", 7), hash(1.5f, "name", 7ull << 32),
        hash(0.0f, "name", 7),       hash(-0.0f, "name", 7),
    };
    std::set<uint64_t> distinct{base};
    for (uint64_t value : changed)
        distinct.insert(value);
    // A set of seven means that the six changed hashes differ from the base and from one another.
    EXPECT_EQ(distinct.size(), 1 + std::size(changed));

    // The terminator keeps neighbouring texts apart, and null is the empty text.
    XFrameHasher ab, a_b, empty, null;
    ab.AddText("ab");
    ab.AddText("");
    a_b.AddText("a");
    a_b.AddText("b");
    empty.AddText("");
    null.AddText(nullptr);
    EXPECT_NE(ab.GetValue(), a_b.GetValue());
    EXPECT_EQ(empty.GetValue(), null.GetValue());
}

TEST(XFrameStateHash, ContributorsAddTheirStateInOrderUntilRemoved)
{
    XFrameStateHash state;
    const uint64_t nothing = state.Compute();
    Counter a, b;
    state.Register("a", AddCounter, &a);
    state.Register("b", AddCounter, &b);
    state.Register("a", AddCounter, &a);   // once only
    EXPECT_EQ(state.GetCount(), 2);

    const uint64_t before = state.Compute();
    EXPECT_NE(before, nothing);
    EXPECT_EQ(state.Compute(), before);
    b.value = 1;
    const uint64_t changed = state.Compute();
    EXPECT_NE(changed, before);

    // The same values swapped between the two contributors hash differently.
    a.value = 1;
    b.value = 0;
    EXPECT_NE(state.Compute(), changed);

    // Both counters share one function, so the context pointer is what tells their registrations
    // apart.
    state.Unregister(AddCounter, &b);
    state.Unregister(AddCounter, &b);   // not registered any more: nothing
    EXPECT_EQ(state.GetCount(), 1);
    b.value = 99;
    const uint64_t alone = state.Compute();
    b.value = 100;
    EXPECT_EQ(state.Compute(), alone);
}

TEST(DeriveSeed, EqualInputsGiveEqualSeedsAndNeighboursDiffer)
{
    EXPECT_EQ(DeriveSeed(12345, 1), DeriveSeed(12345, 1));
    std::set<uint32_t> seeds;
    for (uint32_t run : {0u, 1u, 2u, 12345u})
        for (uint32_t stream : {0u, 1u, 2u})
            seeds.insert(DeriveSeed(run, stream));
    // Four runs times three streams give 12 pairs, and two equal seeds would make the set smaller.
    EXPECT_EQ(seeds.size(), 12u);
}

} // namespace
