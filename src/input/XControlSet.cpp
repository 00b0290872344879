#include "input/XControlSet.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

XControlSet::XControlSet()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XControlSet::ClassTraits()
{
    using C = XControlSet;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TArrayTraitAttributes{"Control Set", &C::m_controls, XGAMEPAD_CONTROL_NONE},
        TDefaultTraitAttributes{"Display Name", &C::m_displayName, ""},
    };
    return traits.Link();
}

void XControlSet::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_name);
    LoadTraits(stream);
}

void XControlSet::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    SaveTraits(buffer);
}

void XControlSet::PostLoad()
{
    for (int action = 0; action < kActionCount; ++action) {
        const int control = m_controls[action];
        if (control < 0 || control >= XGAMEPAD_CONTROL_COUNT)
            m_controls[action] = XGAMEPAD_CONTROL_NONE;
    }
}

void XControlSet::CopyFrom(const XControlSet& other)
{
    m_name = other.m_name;
    m_controls.CopyFrom(other.m_controls);
    m_displayName = other.GetDisplayName();
}

int XControlSet::GetControl(int action) const
{
    return action >= 0 && action < kActionCount ? static_cast<int>(m_controls[action]) : XGAMEPAD_CONTROL_NONE;
}

void XControlSet::SetControl(int action, XGAMEPAD_CONTROL control)
{
    if (action >= 0 && action < kActionCount)
        m_controls[action] = control;
}

void RegisterInputTypes()
{
    XRuntimeType::Register<XControlSet>();
}
