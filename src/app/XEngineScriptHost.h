#pragma once
// The engine's side of the script host: what scripts reach above the scripting layer (objects of
// the scene by name, the current area, the time scale). The main HUD's waiting list comes with
// the HUD framework; until then a Wait holds its script until the object is deactivated.

#include "script/XScriptSystem.h"

class XEngineScriptHost final : public XScriptHost {
public:
    XSceneObject* FindObject(const char* name, int typeId) override;
    XSceneObject* GetCurrentArea() override;
    void SetTimeScale(float scale) override;
};
