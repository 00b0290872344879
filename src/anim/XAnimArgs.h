#pragma once
// XAnimArgs: a complete request to play one animation, as placed objects, actors, guns and
// scripts hand it to an animation controller. A plain record copied by value; it owns only
// its alternatives, which a copy duplicates. Every constructor ends with Reset, which puts
// every field but the two ids and the alternatives back to its default.
//
// XAnimArgs::XSoundArgs is the lip-sync record an actor holds as a member: three floats,
// "Decibel.Min", "Decibel.Max" and "Speed.Max", set by text under the member's key, a point
// and the field name, stored as the three floats in that order. A new record holds -8, -2
// and 5; restoring an object's defaults writes -7, -3 and 5.

#include "anim/XAnimId.h"
#include "core/TArray.h"
#include "objects/XTraitRecords.h"

#include <cstdint>

struct XAnimArgs {
    struct XSoundArgs : ::XSoundArgs {
        XSoundArgs() : ::XSoundArgs{-8.0f, -2.0f, 5.0f} {}
    };

    static constexpr int kMaxAlternatives = 8;
    static constexpr int kBoneGroupSize = 32;
    // Parse works on at most this many characters of its text.
    static constexpr int kMaxParseLength = 255;

    XAnimArgs() { Reset(); }
    explicit XAnimArgs(const XAnimId& id) : m_id(id) { Reset(); }
    explicit XAnimArgs(const char* name) : m_id(name) { Reset(); }
    XAnimArgs(ANIM_CLASS animClass, ANIM_SEQ seq) : m_id(animClass, seq) { Reset(); }

    void Reset();
    void SetBlend(float time, bool easeIn);
    // Names of more than 31 characters are cut to 31.
    void SetBoneGroup(const char* name, bool upward);
    // False, and nothing added, once 8 are held.
    bool AddAlternative(const XAnimId& id);
    // Fills the id from the text form of an animation name: an optional name, then groups in
    // parentheses: an optional hand, "L" or "R"; a class name; a sequence kind name (names
    // ignoring case, unknown names giving 0). A first group that is not a hand is the class.
    // Text past 255 characters is not read.
    void Parse(const char* text);

    XAnimId m_id;
    TArray<XAnimId> m_alternatives;   // the controllers play only m_id
    bool m_stopOthers;
    float m_blendTime;                // seconds; > 0 blends the running animations out and this one in
    bool m_easeIn;
    XAnimId m_blendId;
    float m_blendWeight;              // 0..1
    float m_startPosition;            // fraction of the duration; > 0 starts there
    float m_speed;                    // < 0: the sequence's own
    float m_speedJitter;              // fraction
    int32_t m_loopCount;              // < 0: the sequence's own; 0 for ever
    int32_t m_priority;
    float m_resumePosition;           // fraction; -1: where it was interrupted
    bool m_resume;
    bool m_queue;
    int32_t m_maskKind;
    int32_t m_maskSlot;
    char m_boneGroup[kBoneGroupSize];
    bool m_boneGroupUpward;
};
