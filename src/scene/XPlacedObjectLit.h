#pragma once
// XPlacedObjectLit, the placed objects that fade in and out and that a light environment
// lights. The light environment is found once and kept: the parent's when the object hangs from
// one, else that of the nearest enclosing container that has one; a script can set it by name.
// The kept one is forgotten at each reset. The fade runs first in the update; a finished
// fade-out ends that update. Game thread only.

#include "scene/XFadeState.h"
#include "scene/XPlacedObjectSound.h"

class XAreaBase;
class XLightEnv;
class XRenderLightEnv;

class XPlacedObjectLit : public XPlacedObjectSound {
    QDV_DECLARE_TYPE(XPlacedObjectLit, TypeId::XPlacedObjectLit)

public:
    XPlacedObjectLit();

    void Update() override;
    void Reset(bool keepVisibility = false) override;
    // The top of the model's collision shape times the object's Z scale; 0 without a mesh.
    float GetHeight() const override;
    // The centre of the model's collision shape in model space; zero without a mesh.
    Vec3 GetBoundsCenter() const override;
    float GetFadeAlpha() const override { return m_fade.GetAlpha(); }
    XFadeState& GetFadeState() { return m_fade; }

    // lighting
    // The environment the lit effects read; null when none is found.
    const XRenderLightEnv* GetLightEnvironment() const;
    XLightEnv* FindLightEnv() const;
    void SetLightEnv(XLightEnv* environment) { m_lightEnv = environment; }
    // The environment of that name in the scene's current area; null (and none kept) when
    // there is no such environment or no name.
    void SetLightEnvironmentByName(const char* name);
    // The same in 'area'.
    void SetLightEnvironmentIn(XAreaBase* area, const char* name);

private:
    mutable XLightEnv* m_lightEnv = nullptr;   // the cache, not owned
    XFadeState m_fade;
};
