/*
 * Fills animation ids, with the constructors and Set all passing their name through SetName, which
 * bounds and terminates it.
 */
#include "anim/XAnimId.h"

#include <cstring>

XAnimId::XAnimId(const char* name)
{
    SetName(name);
}

XAnimId::XAnimId(ANIM_CLASS animClass, ANIM_SEQ seq, const char* name) : m_class(animClass), m_seq(seq)
{
    SetName(name);
}

void XAnimId::Set(ANIM_CLASS animClass, ANIM_SEQ seq, bool leftHand, const char* name)
{
    m_class = animClass;
    m_seq = seq;
    m_leftHand = leftHand ? 1 : 0;
    SetName(name);
}

void XAnimId::SetName(const char* name)
{
    // A 300 character name gives length 259, which puts the terminator in the last element.
    const size_t length = name ? strnlen(name, kNameSize - 1) : 0;
    // memmove: a caller may pass this id's own name back.
    std::memmove(m_name, name ? name : "", length);
    m_name[length] = '\0';
}
