#pragma once
// Replicated variables: each is bound to one member of a replicated object, keeps the value
// last written into a state message or read from one, and encodes into the whole bytes of its
// packed carrier (Bool 1 byte, Integer 4, Float 3, Placement 22, Vector none), written directly
// (PackedFields.h). Dirty means the member moved past the kind's threshold since that last value. The interpolated kinds
// glide the member to a received value over 0.1 s, and a placement that jumps more than 25
// units snaps at once. A received integer outside its range reads as the range's default and a
// received float is clamped into its range, so no peer's bytes put a member where its owner
// never could. The bound member must outlive the variable. Game thread only.

#include "core/XPlacement.h"
#include "net/PackedFields.h"
#include "net/PackedVariables.h"

#include <cmath>
#include <cstdint>
#include <limits>

class XDistributedVariable;

// The values an integer member may take (an enumeration's, mostly); one read from outside them
// becomes 'outside'. By default every value is taken.
struct XIntegerRange {
    int32_t min = std::numeric_limits<int32_t>::min();
    int32_t max = std::numeric_limits<int32_t>::max();
    int32_t outside = 0;

    int32_t Apply(int32_t value) const { return value < min || value > max ? outside : value; }
};

// The values a float member may take; one read from beyond them is clamped to the nearer end,
// and one that is no number keeps the member as it was. By default every finite value is taken.
struct XFloatRange {
    float min = -std::numeric_limits<float>::max();
    float max = std::numeric_limits<float>::max();

    // False for a value that is no number; else 'value' clamped.
    bool Apply(float& value) const
    {
        if (std::isnan(value))
            return false;
        value = value < min ? min : (value > max ? max : value);
        return true;
    }
};

class XDistributedVariableListener {
public:
    virtual ~XDistributedVariableListener() = default;
    virtual void OnVariableEvent(int event, XDistributedVariable& variable) = 0;
};

class XDistributedVariable {
public:
    enum Kind : int {
        KIND_NONE = 0,
        KIND_BOOL = 1,
        KIND_INTEGER = 2,
        KIND_FLOAT = 3,
        KIND_FLOAT_INTERPOLATED = 4,
        KIND_VECTOR = 5,
        KIND_PLACEMENT = 6,
        KIND_PLACEMENT_INTERPOLATED = 7,
    };
    enum Event : int {
        EVENT_PLACEMENT_RECEIVED = 1,
        EVENT_INTERPOLATION_STARTED = 3,
        EVENT_INTERPOLATION_STEP = 4,
        EVENT_INTERPOLATION_FINISHED = 5,
        EVENT_VALUE_CHANGED = 6,
    };
    static constexpr float kInterpolationSeconds = 0.1f;
    static constexpr float kSnapDistance = 25.0f;

    explicit XDistributedVariable(int kind = KIND_NONE) : m_kind(kind) {}
    virtual ~XDistributedVariable() = default;
    XDistributedVariable(const XDistributedVariable&) = delete;
    XDistributedVariable& operator=(const XDistributedVariable&) = delete;

    // A new variable of the same kind bound to the same member, with the same last value.
    virtual XDistributedVariable* Clone() const;
    // Bytes written from the start of 'buffer'; 0 when they do not fit 'capacity'.
    virtual int Write(uint8_t* buffer, int capacity);
    // Bytes consumed; 0, with the member untouched, when 'length' is under GetSize.
    virtual int Read(const uint8_t* buffer, int length);
    virtual bool IsDirty() const { return false; }
    virtual void Update(float) {}
    virtual void SetListener(XDistributedVariableListener* listener) { m_pListener = listener; }
    // The bytes Write always takes and Read always needs.
    virtual int GetSize() const { return 0; }

    int GetKind() const { return m_kind; }
    XDistributedVariableListener* GetListener() const { return m_pListener; }

protected:
    void Notify(int event)
    {
        if (m_pListener)
            m_pListener->OnVariableEvent(event, *this);
    }

    XDistributedVariableListener* m_pListener = nullptr;

private:
    int m_kind;
};

// Writes and reads nothing and is never dirty: a vector is not replicated.
class XDistributedVariable_Vector final : public XDistributedVariable {
public:
    XDistributedVariable_Vector() : XDistributedVariable(KIND_VECTOR) {}
    XDistributedVariable* Clone() const override;
};

class XDistributedVariable_Bool final : public XDistributedVariable {
public:
    explicit XDistributedVariable_Bool(bool* member);
    XDistributedVariable* Clone() const override;
    int Write(uint8_t* buffer, int capacity) override;
    int Read(const uint8_t* buffer, int length) override;
    // Write and Read for a caller that has checked the room for GetSize bytes.
    void WriteBytes(uint8_t* out);
    void ReadBytes(const uint8_t* in);
    bool IsDirty() const override { return *m_pMember != m_last; }
    int GetSize() const override { return 1; }

private:
    bool* m_pMember;
    bool m_last;
};

class XDistributedVariable_Integer final : public XDistributedVariable {
public:
    explicit XDistributedVariable_Integer(int32_t* member, const XIntegerRange& range = {});
    XDistributedVariable* Clone() const override;
    int Write(uint8_t* buffer, int capacity) override;
    int Read(const uint8_t* buffer, int length) override;
    // Write and Read for a caller that has checked the room for GetSize bytes.
    void WriteBytes(uint8_t* out);
    void ReadBytes(const uint8_t* in);
    bool IsDirty() const override { return *m_pMember != m_last; }
    int GetSize() const override { return 4; }

private:
    int32_t* m_pMember;
    int32_t m_last;
    XIntegerRange m_range;
};

class XDistributedVariable_Float : public XDistributedVariable {
public:
    static constexpr float kThreshold = 0.000001f;

    explicit XDistributedVariable_Float(float* member, const XFloatRange& range = {})
        : XDistributedVariable_Float(member, KIND_FLOAT, range)
    {
    }
    XDistributedVariable* Clone() const override;
    int Write(uint8_t* buffer, int capacity) override;
    int Read(const uint8_t* buffer, int length) override;
    // Write and the plain kind's Read for a caller that has checked the room for GetSize bytes.
    void WriteBytes(uint8_t* out);
    void ReadBytes(const uint8_t* in);
    bool IsDirty() const override;
    int GetSize() const override { return 3; }

protected:
    XDistributedVariable_Float(float* member, int kind, const XFloatRange& range);
    // Decodes into 'value'; false, leaving it, when short.
    static bool Decode(const uint8_t* buffer, int length, float& value);

    float* m_pMember;
    float m_last;
    XFloatRange m_range;
};

// Glides the member to each value read over 0.1 s.
class XDistributedVariable_Float_Interpolated final : public XDistributedVariable_Float {
public:
    explicit XDistributedVariable_Float_Interpolated(float* member, const XFloatRange& range = {})
        : XDistributedVariable_Float(member, KIND_FLOAT_INTERPOLATED, range)
    {
    }
    XDistributedVariable* Clone() const override;
    int Read(const uint8_t* buffer, int length) override;
    void Update(float dt) override;

    bool IsInterpolating() const { return m_bInterpolating; }
    float GetTarget() const { return m_target; }

private:
    float m_target = 0.0f;
    float m_elapsed = 0.0f;
    bool m_bInterpolating = false;
};

// Only the 13 matrix entries of the carrier travel; the rest of a received placement is the
// member's own.
class XDistributedVariable_Placement : public XDistributedVariable {
public:
    static constexpr float kThreshold = 0.01f;

    explicit XDistributedVariable_Placement(XPlacement* member)
        : XDistributedVariable_Placement(member, KIND_PLACEMENT)
    {
    }
    XDistributedVariable* Clone() const override;
    int Write(uint8_t* buffer, int capacity) override;
    int Read(const uint8_t* buffer, int length) override;
    // Write and the plain kind's Read for a caller that has checked the room for GetSize bytes.
    void WriteBytes(uint8_t* out);
    void ReadBytes(const uint8_t* in);
    bool IsDirty() const override;
    int GetSize() const override { return 22; }
    // The position 'buffer' would give, without reading it; false when it is short.
    bool PeekPosition(const uint8_t* buffer, int length, Vec3& position) const
    {
        XPlacement placement;
        if (!Decode(buffer, length, placement))
            return false;
        position = placement.GetPosition();
        return true;
    }

protected:
    XDistributedVariable_Placement(XPlacement* member, int kind);
    // Decodes over a copy of the member into 'placement'; false, leaving it, when short.
    bool Decode(const uint8_t* buffer, int length, XPlacement& placement) const;

    XPlacement* m_pMember;
    // The last value's matrix: dirtiness compares only the matrix, so the rest is not kept.
    Mat4 m_last;
};

// Glides rotation and position to each placement read over 0.1 s; a jump of more than 25
// units snaps at the next update.
class XDistributedVariable_Placement_Interpolated final : public XDistributedVariable_Placement {
public:
    static constexpr float kPositionThreshold = 0.001f;

    explicit XDistributedVariable_Placement_Interpolated(XPlacement* member)
        : XDistributedVariable_Placement(member, KIND_PLACEMENT_INTERPOLATED)
    {
    }
    XDistributedVariable* Clone() const override;
    int Read(const uint8_t* buffer, int length) override;
    void Update(float dt) override;

    bool IsInterpolating() const { return m_bInterpolating; }
    const XPlacement& GetTarget() const { return m_target; }

private:
    XPlacement m_target;
    float m_elapsed = 0.0f;
    bool m_bInterpolating = false;
};

// The plain kinds' bytes, defined here so that an object writing and reading its own variables,
// whose kinds it knows, makes no call per variable. Each loads its member once: the stores
// through a byte pointer would make the compiler load it again.

inline void XDistributedVariable_Bool::WriteBytes(uint8_t* out)
{
    const bool value = *m_pMember;
    packed::WriteBool(out, value);
    m_last = value;
}

inline int XDistributedVariable_Bool::Write(uint8_t* buffer, int capacity)
{
    if (capacity < packed::kBoolBytes)
        return 0;
    WriteBytes(buffer);
    return packed::kBoolBytes;
}

inline void XDistributedVariable_Bool::ReadBytes(const uint8_t* in)
{
    const bool value = packed::ReadBool(in);
    const bool changed = value != m_last;
    *m_pMember = m_last = value;
    if (changed)
        Notify(EVENT_VALUE_CHANGED);
}

inline int XDistributedVariable_Bool::Read(const uint8_t* buffer, int length)
{
    if (length < packed::kBoolBytes)
        return 0;
    ReadBytes(buffer);
    return packed::kBoolBytes;
}

inline void XDistributedVariable_Integer::WriteBytes(uint8_t* out)
{
    const int32_t value = *m_pMember;
    packed::WriteInteger(out, uint32_t(value));
    m_last = value;
}

inline int XDistributedVariable_Integer::Write(uint8_t* buffer, int capacity)
{
    if (capacity < packed::kIntegerBytes)
        return 0;
    WriteBytes(buffer);
    return packed::kIntegerBytes;
}

inline void XDistributedVariable_Integer::ReadBytes(const uint8_t* in)
{
    *m_pMember = m_last = m_range.Apply(int32_t(packed::ReadInteger(in)));
}

inline int XDistributedVariable_Integer::Read(const uint8_t* buffer, int length)
{
    if (length < packed::kIntegerBytes)
        return 0;
    ReadBytes(buffer);
    return packed::kIntegerBytes;
}

inline void XDistributedVariable_Float::WriteBytes(uint8_t* out)
{
    const float value = *m_pMember;
    packed::WriteFloat(out, value);
    m_last = value;
}

inline int XDistributedVariable_Float::Write(uint8_t* buffer, int capacity)
{
    if (capacity < packed::kFloatBytes)
        return 0;
    WriteBytes(buffer);
    return packed::kFloatBytes;
}

inline bool XDistributedVariable_Float::Decode(const uint8_t* buffer, int length, float& value)
{
    if (length < packed::kFloatBytes)
        return false;
    value = packed::ReadFloat(buffer);
    return true;
}

inline void XDistributedVariable_Float::ReadBytes(const uint8_t* in)
{
    float value = packed::ReadFloat(in);
    if (!m_range.Apply(value))
        return;
    const bool changed = std::fabs(value - m_last) > kThreshold;
    *m_pMember = m_last = value;
    if (changed)
        Notify(EVENT_VALUE_CHANGED);
}

inline int XDistributedVariable_Float::Read(const uint8_t* buffer, int length)
{
    if (length < packed::kFloatBytes)
        return 0;
    ReadBytes(buffer);
    return packed::kFloatBytes;
}

inline void XDistributedVariable_Placement::WriteBytes(uint8_t* out)
{
    packed::WritePlacement(out, m_pMember->matrix, &m_last);
}

inline int XDistributedVariable_Placement::Write(uint8_t* buffer, int capacity)
{
    if (capacity < packed::kPlacementBytes)
        return 0;
    WriteBytes(buffer);
    return packed::kPlacementBytes;
}

inline bool XDistributedVariable_Placement::Decode(const uint8_t* buffer, int length, XPlacement& placement) const
{
    if (length < packed::kPlacementBytes)
        return false;
    placement = *m_pMember;
    packed::ReadPlacement(buffer, placement.matrix);
    return true;
}

inline void XDistributedVariable_Placement::ReadBytes(const uint8_t* in)
{
    // Straight into the member: the thirteen entries change, the rest stays its own, as a
    // decode over a copy of it would leave them.
    packed::ReadPlacement(in, m_pMember->matrix, &m_last);
    Notify(EVENT_PLACEMENT_RECEIVED);
}

inline int XDistributedVariable_Placement::Read(const uint8_t* buffer, int length)
{
    if (length < packed::kPlacementBytes)
        return 0;
    ReadBytes(buffer);
    return packed::kPlacementBytes;
}
