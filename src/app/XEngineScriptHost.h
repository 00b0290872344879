#pragma once
// The engine's side of the script host: what scripts reach above the scripting layer (objects of
// the scene by name, the current area, the time scale, and the main HUD's list of scripts waiting
// on a dialog line).

#include "script/XScriptSystem.h"

class XEngineScriptHost final : public XScriptHost {
public:
    XSceneObject* FindObject(const char* name, int typeId) override;
    XSceneObject* GetCurrentArea() override;
    void SetTimeScale(float scale) override;
    void AddWaitingScript(XScript* script) override;
    void RemoveWaitingScript(XScript* script) override;
};
