#pragma once
// XContainer, a named group of objects of an area that is shown and hidden as a whole, lit by
// a light environment of its area ("Lighting.Environment", resolved when it is activated). Its
// update runs the event pass whether or not it has behaviour; walks that skip invisible objects
// skip a hidden container with everything in it. It starts its script when activated.

#include "objects/XFileObjectMgr.h"

class XContainer : public XFileObjectMgr {
    QDV_DECLARE_TYPE(XContainer, TypeId::XContainer)

public:
    XContainer();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    bool RunsEventPass() const override { return true; }
    // Answers false, and does nothing, when the flag does not change.
    bool SetVisible(bool visible) override;
    bool ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId) override;

    const char* GetLightEnvName() const { return m_lightEnvName.Get().GetText(); }
    // The resolved light environment (an XLightEnv); null when none is named or found.
    XObjectMgr* GetLightEnv() const { return m_lightEnv; }
    // The area that holds the container resolves the name when it activates.
    void SetLightEnv(XObjectMgr* environment) { m_lightEnv = environment; }

private:
    XTraitString m_lightEnvName;
    XObjectMgr* m_lightEnv = nullptr;
};
