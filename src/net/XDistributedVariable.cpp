/*
 * Implements cloning, change detection and gliding for variables bound to members of replicated
 * objects; the plain kinds' encoding is inline in the header. Read on an interpolated kind stores
 * a target and restarts the timer without moving the member, and later Update calls carry it
 * there, so the owner has to keep calling Update. Dirtiness is measured from m_last, and progress
 * reaches the listener through Notify.
 */
#include "net/XDistributedVariable.h"

#include "net/PackedFields.h"

#include <cmath>
#include <cstring>

namespace {

// Row 3 of the matrix is the position. Each axis is tested by itself, so a move of 0.0009 along
// all three still counts as within 0.001.
bool PositionsWithin(const XPlacement& a, const XPlacement& b, float threshold)
{
    for (int c = 0; c < 3; ++c)
        if (std::fabs(a.matrix.m[3][c] - b.matrix.m[3][c]) > threshold)
            return false;
    return true;
}

} // namespace

// ---- base

XDistributedVariable* XDistributedVariable::Clone() const
{
    auto* copy = new XDistributedVariable(m_kind);
    copy->m_pListener = m_pListener;
    return copy;
}

// Here 0 is the normal result, matching GetSize, and not a sign of a short buffer as in the kinds
// that carry bytes.
int XDistributedVariable::Write(uint8_t*, int)
{
    return 0;
}

int XDistributedVariable::Read(const uint8_t*, int)
{
    return 0;
}

XDistributedVariable* XDistributedVariable_Vector::Clone() const
{
    auto* copy = new XDistributedVariable_Vector();
    copy->SetListener(m_pListener);
    return copy;
}

// ---- bool

XDistributedVariable_Bool::XDistributedVariable_Bool(bool* member)
    : XDistributedVariable(KIND_BOOL), m_pMember(member), m_last(*member)
{
}

XDistributedVariable* XDistributedVariable_Bool::Clone() const
{
    auto* copy = new XDistributedVariable_Bool(m_pMember);
    // The constructor took the member's present value; the source's last value replaces it, so a
    // change not yet sent stays dirty in the clone.
    copy->m_last = m_last;
    copy->m_pListener = m_pListener;
    return copy;
}

// ---- integer

XDistributedVariable_Integer::XDistributedVariable_Integer(int32_t* member, const XIntegerRange& range)
    : XDistributedVariable(KIND_INTEGER), m_pMember(member), m_last(*member), m_range(range)
{
}

XDistributedVariable* XDistributedVariable_Integer::Clone() const
{
    auto* copy = new XDistributedVariable_Integer(m_pMember, m_range);
    copy->m_last = m_last;
    copy->m_pListener = m_pListener;
    return copy;
}

// ---- float

XDistributedVariable_Float::XDistributedVariable_Float(float* member, int kind, const XFloatRange& range)
    : XDistributedVariable(kind), m_pMember(member), m_last(*member), m_range(range)
{
}

XDistributedVariable* XDistributedVariable_Float::Clone() const
{
    auto* copy = new XDistributedVariable_Float(m_pMember, m_range);
    copy->m_last = m_last;
    copy->m_pListener = m_pListener;
    return copy;
}

bool XDistributedVariable_Float::IsDirty() const
{
    return std::fabs(*m_pMember - m_last) > kThreshold;
}

XDistributedVariable* XDistributedVariable_Float_Interpolated::Clone() const
{
    // Target, timer and running flag are not carried over: a clone made in mid-glide starts at
    // rest.
    auto* copy = new XDistributedVariable_Float_Interpolated(m_pMember, m_range);
    copy->m_last = m_last;
    copy->m_pListener = m_pListener;
    return copy;
}

int XDistributedVariable_Float_Interpolated::Read(const uint8_t* buffer, int length)
{
    float target = 0.0f;
    if (!Decode(buffer, length, target))
        return 0;
    // A value that is no number takes its bytes and changes nothing.
    if (!m_range.Apply(target))
        return GetSize();
    m_target = target;
    m_elapsed = 0.0f;
    m_bInterpolating = true;
    // During both events the member still holds its old value; the new one is in GetTarget. The
    // start is announced even when the value is unchanged.
    if (std::fabs(*m_pMember - m_target) > kThreshold)
        Notify(EVENT_VALUE_CHANGED);
    Notify(EVENT_INTERPOLATION_STARTED);
    // Taken from the member, not the target, so the glide's steps can read as dirty until Update
    // finishes and sets it again.
    m_last = *m_pMember;
    return GetSize();
}

void XDistributedVariable_Float_Interpolated::Update(float dt)
{
    if (!m_bInterpolating)
        return;
    m_elapsed += dt;
    const float t = m_elapsed / kInterpolationSeconds;
    // The step is a share of the distance still left, not of the whole. From 0 to 10 with dt 0.025
    // the member goes to 2.5, 6.25, then about 9.06, and lands on 10 once the time is up. The
    // floor keeps it moving when dt is tiny.
    const float step = std::fmax(t, 0.001f);
    if (t > 1.0f || step >= 1.0f) {
        *m_pMember = m_target;
        // Cleared before the event, so a listener sees the variable at rest.
        m_bInterpolating = false;
        m_last = *m_pMember;
        Notify(EVENT_INTERPOLATION_FINISHED);
        return;
    }
    *m_pMember += (m_target - *m_pMember) * step;
    Notify(EVENT_INTERPOLATION_STEP);
}

// ---- placement

XDistributedVariable_Placement::XDistributedVariable_Placement(XPlacement* member, int kind)
    : XDistributedVariable(kind), m_pMember(member), m_last(member->matrix)
{
}

XDistributedVariable* XDistributedVariable_Placement::Clone() const
{
    auto* copy = new XDistributedVariable_Placement(m_pMember);
    copy->m_last = m_last;
    copy->m_pListener = m_pListener;
    return copy;
}

bool XDistributedVariable_Placement::IsDirty() const
{
    // Compared with the last value, not the last frame, so slow drift adds up: 0.004 a frame turns
    // dirty on the third.
    const float(&now)[4][4] = m_pMember->matrix.m;
    const float(&last)[4][4] = m_last.m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (std::fabs(now[row][column] - last[row][column]) > kThreshold)
                return true;
    return false;
}

XDistributedVariable* XDistributedVariable_Placement_Interpolated::Clone() const
{
    auto* copy = new XDistributedVariable_Placement_Interpolated(m_pMember);
    copy->m_last = m_last;
    copy->m_pListener = m_pListener;
    return copy;
}

int XDistributedVariable_Placement_Interpolated::Read(const uint8_t* buffer, int length)
{
    if (!Decode(buffer, length, m_target))
        return 0;
    const bool moved = !PositionsWithin(*m_pMember, m_target, kPositionThreshold);
    m_elapsed = 0.0f;
    m_bInterpolating = true;
    // A turn on the spot still glides, but without a start event.
    if (moved)
        Notify(EVENT_INTERPOLATION_STARTED);
    m_last = m_pMember->matrix;
    return GetSize();
}

void XDistributedVariable_Placement_Interpolated::Update(float dt)
{
    if (!m_bInterpolating)
        return;
    m_elapsed += dt;
    const float w = std::fmax(m_elapsed / kInterpolationSeconds, 0.001f);
    float(&now)[4][4] = m_pMember->matrix.m;
    const float(&target)[4][4] = m_target.matrix.m;
    float distanceSquared = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float d = target[3][c] - now[3][c];
        distanceSquared += d * d;
    }
    // The distance is squared to spare a root: offsets of 15 and 20 give 625 and still glide, 20
    // and 20 give 800 and snap.
    if (w < 1.0f && distanceSquared <= kSnapDistance * kSnapDistance) {
        const XPlacement before = *m_pMember;
        // Rotation entries are blended one by one, so the matrix is only approximate until the
        // target replaces it.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                now[row][column] += (target[row][column] - now[row][column]) * w;
        if (!PositionsWithin(before, *m_pMember, kPositionThreshold))
            Notify(EVENT_INTERPOLATION_STEP);
        return;
    }
    *m_pMember = m_target;
    m_bInterpolating = false;
    Notify(EVENT_INTERPOLATION_FINISHED);
}
