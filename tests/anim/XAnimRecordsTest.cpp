// The animation records: ids, requests and their defaults, the lip-sync arguments and ray hits.
#include "anim/XAnimArgs.h"
#include "anim/XRayHit.h"

#include "objects/TStructTraitAttributes.h"
#include "objects/TraitTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Covers construction from nothing, from a name and from a kind, then Set and SetName on one
// reused id. What a constructor isn't given must come out as no kind, right hand or empty name.
TEST(XAnimId, ConstructorsAndSetFillEveryField)
{
    const XAnimId empty;
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_EQ(empty.m_class, ANIM_CLASS_NONE);
    EXPECT_FALSE(empty.IsLeftHand());

    const XAnimId named("Walkm");
    EXPECT_STREQ(named.GetName(), "Walkm");
    EXPECT_EQ(named.m_seq, ANIM_SEQ_NONE);
    // A null name counts as an empty one, both here and in SetName below.
    EXPECT_STREQ(XAnimId(nullptr).GetName(), "");

    const XAnimId kind(ANIM_CLASS_CROUCH, ANIM_SEQ_WALKS);
    EXPECT_EQ(kind.m_class, ANIM_CLASS_CROUCH);
    EXPECT_EQ(kind.m_seq, ANIM_SEQ_WALKS);
    EXPECT_FALSE(kind.HasName());

    XAnimId id;
    id.Set(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, true, "Fidget2");
    EXPECT_TRUE(id.IsLeftHand());
    EXPECT_EQ(id.m_class, ANIM_CLASS_STAND);
    EXPECT_STREQ(id.GetName(), "Fidget2");
    // Source and destination overlap: the text starting at the fourth character of "Fidget2" is
    // moved to the front of the same buffer. SetName therefore has to cope with a pointer into its
    // own storage.
    id.SetName(id.GetName() + 3);   // its own name, shifted
    EXPECT_STREQ(id.GetName(), "get2");
    id.SetName(nullptr);
    EXPECT_STREQ(id.GetName(), "");
}

// The lengths stand on both sides of the limit: 258 and 259 survive whole, while 260 and 400 both
// come out as 259.
TEST(XAnimId, LongNamesAreCutTo259Characters)
{
    for (size_t length : {258u, 259u, 260u, 400u}) {
        const std::string name(length, 'n');
        XAnimId id(name.c_str());
        EXPECT_EQ(std::string(id.GetName()), name.substr(0, 259)) << length;
        // The last byte of the buffer must be zero even for a name that doesn't reach it, so a
        // full name is terminated as well.
        EXPECT_EQ(id.m_name[XAnimId::kNameSize - 1], '\0') << length;
    }
}

// The four constructors differ in how they fill m_id and must agree on everything else, so one
// list of expectations runs over all of them.
TEST(XAnimArgs, EveryConstructorEndsWithTheDefaults)
{
    const XAnimArgs byId(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE));
    const XAnimArgs byName("Jump");
    const XAnimArgs byKind(ANIM_CLASS_PRONE, ANIM_SEQ_DEATH);
    const XAnimArgs byDefault;
    // Pointers are used so that the constructed objects themselves are checked and not copies of
    // them.
    for (const XAnimArgs* a : {&byId, &byName, &byKind, &byDefault}) {
        EXPECT_TRUE(a->m_alternatives.IsEmpty());
        EXPECT_TRUE(a->m_stopOthers);
        EXPECT_EQ(a->m_blendTime, 0.0f);
        EXPECT_TRUE(a->m_easeIn);
        EXPECT_FALSE(a->m_blendId.HasName());
        EXPECT_EQ(a->m_blendWeight, 0.0f);
        EXPECT_EQ(a->m_startPosition, -1.0f);
        // A speed of -1 means the sequence's own speed applies, so it has to stay distinct from a
        // requested speed.
        EXPECT_EQ(a->m_speed, -1.0f);
        EXPECT_EQ(a->m_speedJitter, 0.0f);
        EXPECT_EQ(a->m_loopCount, -1);
        EXPECT_EQ(a->m_priority, 0);
        EXPECT_EQ(a->m_resumePosition, -1.0f);
        EXPECT_FALSE(a->m_resume);
        EXPECT_FALSE(a->m_queue);
        EXPECT_EQ(a->m_maskKind, -1);
        EXPECT_EQ(a->m_maskSlot, -1);
        EXPECT_STREQ(a->m_boneGroup, "");
        EXPECT_FALSE(a->m_boneGroupUpward);
    }
    EXPECT_STREQ(byName.m_id.GetName(), "Jump");
    EXPECT_EQ(byKind.m_id.m_seq, ANIM_SEQ_DEATH);
}

// Reset separates how to play from what to play: speed, priority, blend, bone group and queueing
// go back to their defaults, while m_id, m_blendId and the alternatives stay.
TEST(XAnimArgs, ResetRestoresTheDefaultsAndKeepsIdsAndAlternatives)
{
    XAnimArgs a("Run");
    a.m_blendId.SetName("Walk");
    a.AddAlternative(XAnimId("Sprint"));
    a.m_speed = 2.5f;
    a.m_priority = 3;
    // Sets blend time and ease-in together. Both values differ from the defaults, so the checks
    // after Reset can tell that each was restored.
    a.SetBlend(0.25f, false);
    a.SetBoneGroup("Spine 3P", true);
    a.m_queue = true;
    EXPECT_EQ(a.m_blendTime, 0.25f);
    EXPECT_FALSE(a.m_easeIn);
    EXPECT_STREQ(a.m_boneGroup, "Spine 3P");
    a.Reset();
    EXPECT_EQ(a.m_speed, -1.0f);   // the sequence's own speed applies again
    EXPECT_EQ(a.m_priority, 0);
    EXPECT_EQ(a.m_blendTime, 0.0f);
    EXPECT_TRUE(a.m_easeIn);
    EXPECT_FALSE(a.m_queue);
    EXPECT_STREQ(a.m_boneGroup, "");
    EXPECT_FALSE(a.m_boneGroupUpward);
    EXPECT_STREQ(a.m_id.GetName(), "Run");
    EXPECT_STREQ(a.m_blendId.GetName(), "Walk");
    ASSERT_EQ(a.m_alternatives.GetCount(), 1);

    // Bone group names keep at most 31 characters: 40 are given and the first 31 remain.
    a.SetBoneGroup(std::string(40, 'g').c_str(), false);
    EXPECT_EQ(std::string(a.m_boneGroup), std::string(31, 'g'));
}

// The list is capped at eight, and copies must be deep, since a shared array would let a change to
// one request show up in another.
TEST(XAnimArgs, AtMostEightAlternativesAndCopiesOwnTheirOwn)
{
    XAnimArgs a;
    // Nine are offered, "0" to "8". The ninth is refused with false and leaves the first eight in
    // place, so index 7 still holds "7".
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a.AddAlternative(XAnimId(std::to_string(i).c_str())), i < 8) << i;
    ASSERT_EQ(a.m_alternatives.GetCount(), 8);
    EXPECT_STREQ(a.m_alternatives[7].GetName(), "7");

    // Copy construction and assignment are separate operations, so each gets its own target.
    XAnimArgs copy = a;
    XAnimArgs assigned;
    assigned = a;
    copy.m_alternatives[0].SetName("changed");
    EXPECT_STREQ(a.m_alternatives[0].GetName(), "0");
    EXPECT_NE(copy.m_alternatives.GetData(), a.m_alternatives.GetData());
    EXPECT_STREQ(assigned.m_alternatives[7].GetName(), "7");
    // Self-assignment must not lose the list, as it would if the old array were released before
    // being copied.
    assigned = assigned;
    EXPECT_EQ(assigned.m_alternatives.GetCount(), 8);
}

// Text before the first parenthesis is the name. The groups follow in order: an optional hand, L
// or R, then class, then kind, with words matched ignoring case. Position counts: in "(X)(Crouch)"
// the X uses up the class place, so Crouch is looked up as a kind and finds none.
TEST(XAnimArgs, ParseReadsTheTextFormOfAnAnimationName)
{
    const struct {
        const char* text;
        const char* name;
        bool left;
        ANIM_CLASS animClass;
        ANIM_SEQ seq;
    } cases[] = {
        {"Walkm", "Walkm", false, ANIM_CLASS_NONE, ANIM_SEQ_NONE},
        {"(L)(Stand)(Fidget)", "", true, ANIM_CLASS_STAND, ANIM_SEQ_FIDGET},
        {"(R)(Crouch)(Walks)", "", false, ANIM_CLASS_CROUCH, ANIM_SEQ_WALKS},
        {"(X)(Crouch)", "", false, ANIM_CLASS_NONE, ANIM_SEQ_NONE},   // X is no class, Crouch no kind
        {"(move)(strafelm)", "", false, ANIM_CLASS_MOVE, ANIM_SEQ_STRAFELM},
        {"Taunt2(L)(Stand)(Taunt)", "Taunt2", true, ANIM_CLASS_STAND, ANIM_SEQ_TAUNT},
        {"(Prone)(Re-Jump", "", false, ANIM_CLASS_PRONE, ANIM_SEQ_RE_JUMP},   // unclosed last group
        {"", "", false, ANIM_CLASS_NONE, ANIM_SEQ_NONE},
    };
    for (const auto& c : cases) {
        XAnimArgs a;
        // Stale values in all four fields show that Parse overwrites what the text leaves out:
        // "Walkm" must clear the class, the kind and the left hand, too.
        a.m_id.Set(ANIM_CLASS_PRONE, ANIM_SEQ_STUN, true, "old");
        a.Parse(c.text);
        EXPECT_STREQ(a.m_id.GetName(), c.name) << c.text;
        EXPECT_EQ(a.m_id.IsLeftHand(), c.left) << c.text;
        EXPECT_EQ(a.m_id.m_class, c.animClass) << c.text;
        EXPECT_EQ(a.m_id.m_seq, c.seq) << c.text;
    }
    XAnimArgs a;
    a.Parse(nullptr);
    EXPECT_STREQ(a.m_id.GetName(), "");
    // Parse cuts at 255 characters, before the id's own limit of 259 comes into play.
    a.Parse(std::string(300, 'w').c_str());
    EXPECT_EQ(std::string(a.m_id.GetName()), std::string(255, 'w'));
}

// Gives the record a place as a member, because the trait attributes reach it through a pointer to
// member.
struct LipsyncOwner {
    XTraitStruct<XAnimArgs::XSoundArgs> lipsync;
};

// Follows one record through construction, trait defaults, a text edit, writing and reading back.
TEST(XSoundArgs, ARecordOfThreeFloatsWithItsTextAndBinaryForms)
{
    LipsyncOwner owner;
    // The reference stays bound to the owner's storage, so later changes made through the
    // attributes are visible in v.
    const XAnimArgs::XSoundArgs& v = owner.lipsync.Get();
    EXPECT_EQ(v.decibelMin, -8.0f);
    EXPECT_EQ(v.decibelMax, -2.0f);
    EXPECT_EQ(v.speedMax, 5.0f);

    const TStructTraitAttributes attributes{"Lipsync", &LipsyncOwner::lipsync};
    // The trait defaults aren't the constructor's values: the decibel range moves from -8..-2 to
    // -7..-3, and only the speed limit is 5 in both.
    attributes.SetDefault(&owner);
    EXPECT_EQ(v.decibelMin, -7.0f);
    EXPECT_EQ(v.decibelMax, -3.0f);
    EXPECT_EQ(v.speedMax, 5.0f);

    const TTraitAttributes* field = nullptr;
    // MatchKey also hands back the attribute for the matched part, which SetText needs, so the
    // test stops here if there is no match. The whole key must be given: "Lipsync.Decibel" alone
    // is refused.
    ASSERT_TRUE(attributes.MatchKey("Lipsync.Decibel.Max", field));
    void* changed = nullptr;
    // Besides storing the number, SetText reports the address of the float it changed.
    attributes.SetText(&owner, "-4.5", field, changed);
    EXPECT_EQ(v.decibelMax, -4.5f);
    EXPECT_EQ(changed, &v.decibelMax);
    EXPECT_FALSE(attributes.MatchKey("Lipsync.Decibel", field));

    // The binary form is the three floats in order of minimum, maximum and speed, with nothing
    // around them.
    const std::string bytes = Bytes().Floats(-7.0f, -4.5f, 5.0f);
    EXPECT_EQ(Written([&](XFileBuffer& out) { owner.lipsync.Write(out); }), bytes);
    LipsyncOwner read;
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { read.lipsync.Read(in); }), 0u);
    EXPECT_EQ(read.lipsync.Get().decibelMax, -4.5f);
}

// The fraction is given or defaults to 1. The other fields start neutral, with -1 for the bone
// because 0 is a valid bone index, and a unit normal along z instead of a zero vector.
TEST(XRayHit, AFreshHitReadsAsNoHitApartFromItsFraction)
{
    const XRayHit hit(0.25f);
    EXPECT_EQ(hit.m_fraction, 0.25f);
    EXPECT_EQ(hit.m_point, Vec3(0, 0, 0));
    EXPECT_EQ(hit.m_normal, Vec3(0, 0, 1));
    EXPECT_EQ(hit.m_face, 0u);
    EXPECT_EQ(hit.m_barycentric[2], 0.0f);
    EXPECT_EQ(hit.m_bone, -1);
    EXPECT_EQ(hit.m_object, nullptr);
    EXPECT_EQ(hit.m_mesh, nullptr);

    XRayHit copy;
    EXPECT_EQ(copy.m_fraction, 1.0f);
    XRayHit written(0.5f);
    written.m_bone = 4;
    written.m_barycentric[1] = 0.5f;
    // Two fields the constructor doesn't take are set first, so the assignment is seen to carry
    // them; assigning the hit to itself must then leave them alone.
    copy = written;
    copy = copy;
    EXPECT_EQ(copy.m_bone, 4);
    EXPECT_EQ(copy.m_barycentric[1], 0.5f);
}

} // namespace
