/*
 * Fills in and parses animation play requests. Reset supplies the defaults, the setters change
 * single settings on top of them, and Parse turns a text name into the id. Text is bounded by
 * length limits before it is copied, and null text counts as empty.
 */
#include "anim/XAnimArgs.h"

#include "objects/XEnumNameTable.h"

#include <cstring>

void XAnimArgs::Reset()
{
    m_stopOthers = true;
    m_blendTime = 0.0f;
    m_easeIn = true;
    m_blendWeight = 0.0f;
    m_startPosition = -1.0f;
    m_speed = -1.0f;
    m_speedJitter = 0.0f;
    m_loopCount = -1;
    m_priority = 0;
    m_resumePosition = -1.0f;
    m_resume = false;
    m_queue = false;
    m_maskKind = -1;
    m_maskSlot = -1;
    std::memset(m_boneGroup, 0, sizeof m_boneGroup);
    m_boneGroupUpward = false;
}

void XAnimArgs::SetBlend(float time, bool easeIn)
{
    m_blendTime = time;
    m_easeIn = easeIn;
}

void XAnimArgs::SetBoneGroup(const char* name, bool upward)
{
    // At most 31 characters are taken, leaving room for the terminator; null clears the group. The
    // move tolerates a name that points into this same buffer.
    const size_t length = name ? strnlen(name, kBoneGroupSize - 1) : 0;
    std::memmove(m_boneGroup, name ? name : "", length);
    m_boneGroup[length] = '\0';
    m_boneGroupUpward = upward;
}

bool XAnimArgs::AddAlternative(const XAnimId& id)
{
    if (m_alternatives.GetCount() >= kMaxAlternatives)
        return false;
    m_alternatives.Add(id);
    return true;
}

namespace {

template <class E>
E ValueNamed(const char* name)
{
    int value = 0;
    return EnumNameTable<E>().FindValue(name, value) ? static_cast<E>(value) : static_cast<E>(0);
}

} // namespace

void XAnimArgs::Parse(const char* text)
{
    char copy[kMaxParseLength + 1];
    const size_t length = text ? strnlen(text, kMaxParseLength) : 0;
    std::memcpy(copy, text ? text : "", length);
    copy[length] = '\0';

    // Cuts the copy at the first parenthesis, so "Walk(L)(A)(B)" leaves "Walk" as the name and
    // "L)(A)(B)" as the groups.
    char* groups = std::strchr(copy, '(');
    if (groups)
        *groups++ = '\0';
    m_id = XAnimId(copy);

    // The groups in order: hand (optional), class, sequence kind.
    int step = 0;
    for (char* group = groups; group && step < 3;) {
        char* close = std::strchr(group, ')');
        char* next = nullptr;
        if (close) {
            *close = '\0';
            // Must be found before the group is used, as it becomes the next one; an unclosed
            // group runs to the end of the text and is the last.
            next = std::strchr(close + 1, '(');
            if (next)
                ++next;
        }
        // Only the first group may be a hand. Anything else falls through and is read as the
        // class, so "Walk(A)(B)" needs no placeholder.
        if (step == 0) {
            step = 1;
            const bool left = std::strcmp(group, "L") == 0;
            if (left || std::strcmp(group, "R") == 0) {
                m_id.m_leftHand = left ? 1 : 0;
                group = next;
                continue;
            }
        }
        if (step == 1)
            m_id.m_class = ValueNamed<ANIM_CLASS>(group);
        else
            m_id.m_seq = ValueNamed<ANIM_SEQ>(group);
        ++step;
        group = next;
    }
}
