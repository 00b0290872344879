#pragma once
// The scene's script functions: GetCurrentArea (the current area, nil without one) and GotoArea
// ("areaName": the area the game manager changes to next; a name that would leave the scene
// folder is refused and the previous one stays). Registered once at start-up.

void RegisterSceneScriptFunctions();
