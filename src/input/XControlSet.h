#pragma once
// XControlSet, one named binding of the 13 actions to gamepad controls, as the scene loads it
// from its "Control Sets" list (XControlSetList); the first set of the list is the default.
// Its record is the type id, the name and the traits "Control Set" (13 controls) and
// "Display Name". A control outside the known ones reads as None, so data never names a button
// that does not exist. The text form of the controls names one action a line by its data name
// after the trait's key, with the control's name: "Control Set.Fire Primary = Right Trigger".
// Game thread.

#include "core/XString.h"
#include "input/XGamepadControl.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitStruct.h"

class XControlSet : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XControlSet, TypeId::XControlSet)

public:
    XControlSet();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    void PostLoad() override;

    // Name, the 13 controls and the display name.
    void CopyFrom(const XControlSet& other);

    // The text form: the key of one action ("Control Set.Jump", kControlKeyPrefix and the
    // action's data name) takes the control of that name ("A", "Left Trigger", "None"), both
    // exactly as written. False with 'error' saying why, and nothing changed, for a key that
    // names no action or a text that names no control.
    static constexpr const char* kControlKeyPrefix = "Control Set.";
    static bool IsControlKey(const char* key);
    bool SetControlText(const char* key, const char* control, XString& error);

    // None out of range.
    int GetControl(int action) const;
    void SetControl(int action, XGAMEPAD_CONTROL control);
    const char* GetDisplayName() const { return m_displayName.Get().GetText(); }
    void SetDisplayName(const char* name) { m_displayName = name; }

private:
    XString m_name;
    XTraitEnumArrayFixed<XGAMEPAD_CONTROL, kActionCount> m_controls;
    XTraitString m_displayName;
};

// The scene's list of control sets, in its binary form: a count and one record each.
using XControlSetList = XTraitList<XControlSet>;

// Registers the input subsystem's types with the type registry.
void RegisterInputTypes();
