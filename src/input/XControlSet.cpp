/*
 * Holds one binding of actions to gamepad controls and moves it between its binary record, its
 * text form and the callers. Load and Save go through the base record, the name and then the
 * traits in the same order, so a change to one needs the same change in the other. PostLoad turns
 * unknown controls into None, after which GetControl hands the values out as plain integers.
 */
#include "input/XControlSet.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

#include <cstring>

XControlSet::XControlSet()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XControlSet::ClassTraits()
{
    using C = XControlSet;
    // Built once, on the first call, and linked behind the base class's traits; LoadTraits and
    // SaveTraits work from this table.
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
    // XControllerState::LoadControlSet copies these values without a range check, so a bad number
    // from data has to become None here.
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

bool XControlSet::IsControlKey(const char* key)
{
    return key && std::strncmp(key, kControlKeyPrefix, std::strlen(kControlKeyPrefix)) == 0;
}

bool XControlSet::SetControlText(const char* key, const char* control, XString& error)
{
    int action = -1;
    if (IsControlKey(key)) {
        // "Control Set.Jump" leaves "Jump", the part after the 12 characters of the prefix. The
        // comparison is exact, so a different case or a trailing space finds no action.
        const char* name = key + std::strlen(kControlKeyPrefix);
        for (int i = 0; i < kActionCount && action < 0; ++i)
            if (std::strcmp(GetActionName(i), name) == 0)
                action = i;
    }
    // Reached with -1 for a null key, a key without the prefix and an unknown action name alike;
    // m_controls is still untouched.
    if (action < 0) {
        error.Format("\"%s\" names no action of a control set (\"Control Set.Jump\")", key ? key : "");
        return false;
    }
    const char* text = control ? control : "";
    for (int value = 0; value < XGAMEPAD_CONTROL_COUNT; ++value) {
        if (std::strcmp(TEnumNames<XGAMEPAD_CONTROL>::names[value], text) == 0) {
            // The index in the name table is the enum value itself, so the table must keep the
            // order of XGAMEPAD_CONTROL.
            m_controls[action] = static_cast<XGAMEPAD_CONTROL>(value);
            return true;
        }
    }
    error.Format("\"%s\" is not a gamepad control (\"A\", \"Left Trigger\", \"DPad Up\", \"None\")", text);
    return false;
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
