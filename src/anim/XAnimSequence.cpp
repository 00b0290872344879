#include "anim/XAnimSequence.h"

#include "core/XFileBuffer.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

XAnimSequence::XAnimSequence()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAnimSequence::ClassTraits()
{
    using C = XAnimSequence;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Name", &C::m_name, nullptr},
        XEnumTraitAttribute{"Anim.Class", &C::m_class, ANIM_CLASS_NONE},
        XEnumTraitAttribute{"Anim.Sequence", &C::m_sequence, ANIM_SEQ_NONE},
        TDefaultTraitAttributes{"Anim.Flags", &C::m_flags, 0u},
    };
    return traits.Link();
}

void XAnimSequence::Load(XFile& stream)
{
    LoadTraits(stream);
}

void XAnimSequence::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    SaveTraits(buffer);
}

XAnimId XAnimSequence::GetId() const
{
    XAnimId id;
    id.Set(m_class, m_sequence, (m_flags & kLeftHandFlag) != 0, GetName());
    return id;
}
