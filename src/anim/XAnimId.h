#pragma once
// XAnimId: which animation of a model to play, by name (the sequence name a model's data gives
// it) or by kind (class, sequence kind and hand). A plain record copied by value; the name is
// always terminated within its 260 characters.

#include "objects/XTraitEnums.h"

#include <cstdint>

struct XAnimId {
    static constexpr int kNameSize = 260;

    XAnimId() = default;
    // Class and seq 0, right hand; a null name gives an empty one.
    explicit XAnimId(const char* name);
    XAnimId(ANIM_CLASS animClass, ANIM_SEQ seq, const char* name = nullptr);

    void Set(ANIM_CLASS animClass, ANIM_SEQ seq, bool leftHand, const char* name);
    // Null empties the name; a name of 260 characters or more is cut to 259.
    void SetName(const char* name);

    const char* GetName() const { return m_name; }
    bool HasName() const { return m_name[0] != '\0'; }
    bool IsLeftHand() const { return m_leftHand != 0; }

    char m_name[kNameSize] = {};
    ANIM_CLASS m_class = ANIM_CLASS_NONE;
    ANIM_SEQ m_seq = ANIM_SEQ_NONE;
    uint8_t m_leftHand = 0;   // 1: the left-hand variant
};
