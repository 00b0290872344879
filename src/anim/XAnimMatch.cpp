/*
 * Compares a request's id with sequence ids under two rules, a strict one for choosing what to
 * play and a looser one for recognising what is running.
 */
#include "anim/XAnimMatch.h"

#include "core/HashNameNoCase.h"

#include <cstring>

namespace {

bool SameKind(const XAnimId& a, const XAnimId& b)
{
    return a.m_class == b.m_class && a.m_seq == b.m_seq && a.IsLeftHand() == b.IsLeftHand();
}

bool SameNameNoCase(const XAnimId& a, const XAnimId& b)
{
    // Checking one side is enough, because a name equal to a non-empty one isn't empty either.
    return a.HasName() && NamesEqualNoCase(a.GetName(), b.GetName());
}

} // namespace

bool AnimIdSelects(const XAnimId& request, const XAnimId& sequence)
{
    if (request.HasName() && std::strcmp(request.GetName(), sequence.GetName()) == 0)
        return true;
    return request.m_class != ANIM_CLASS_NONE && request.m_seq != ANIM_SEQ_NONE && SameKind(request, sequence);
}

bool AnimIdsMatch(const XAnimId& request, const XAnimId& sequence)
{
    // Two ids that carry names alone have equal zero kinds, so without this test they would match
    // whatever their names.
    const bool anyKind = request.m_class != ANIM_CLASS_NONE || request.m_seq != ANIM_SEQ_NONE ||
                         sequence.m_class != ANIM_CLASS_NONE || sequence.m_seq != ANIM_SEQ_NONE;
    if (anyKind && SameKind(request, sequence))
        return true;
    return SameNameNoCase(request, sequence);
}

int AnimFindSelected(const XAnimId& request, const XAnimId* sequences, int count)
{
    for (int i = 0; i < count; ++i) {
        if (AnimIdSelects(request, sequences[i]))
            return i;
    }
    return -1;
}
