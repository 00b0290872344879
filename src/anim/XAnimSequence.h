#pragma once
// XAnimSequence, one named animation sequence of a mesh object: the id a play request is
// matched against (name, class, sequence kind, hand flag in bit 4 of its flags) and what the
// model's animation of the same name says of it (duration, loop translation), filled in when
// the mesh object loads. Its record is its traits. Game thread only.

#include "anim/XAnimId.h"
#include "core/XString.h"
#include "core/XVector.h"
#include "objects/TTrait.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitEnums.h"

class XAnimSequence : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XAnimSequence, TypeId::XAnimSequence)

public:
    static constexpr uint32_t kLeftHandFlag = 0x10;

    XAnimSequence();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    const char* GetName() const override { return m_name.Get().GetText(); }
    void SetName(const char* name) override { m_name = name; }
    ANIM_CLASS GetClass() const { return m_class; }
    ANIM_SEQ GetSequence() const { return m_sequence; }
    uint32_t GetFlags() const { return m_flags; }
    void Set(ANIM_CLASS animClass, ANIM_SEQ sequence, uint32_t flags)
    {
        m_class = animClass;
        m_sequence = sequence;
        m_flags = flags;
    }
    // The id a request is matched against.
    XAnimId GetId() const;

    float GetDuration() const { return m_duration; }
    void SetDuration(float seconds) { m_duration = seconds; }
    const Vec3& GetLoopTranslation() const { return m_loopTranslation; }
    void SetLoopTranslation(const Vec3& translation) { m_loopTranslation = translation; }

private:
    XTraitString m_name;
    XTraitEnum<ANIM_CLASS> m_class;
    XTraitEnum<ANIM_SEQ> m_sequence;
    XTraitUInt m_flags;
    float m_duration = 0.0f;
    Vec3 m_loopTranslation{};
};
