#pragma once
// XSceneWin32, the scene (g_pScene): created in the engine's first creation step, deleted at
// teardown. Regions, areas and placed objects come with the scene subsystem. Game thread.

class XSceneWin32 {
public:
    XSceneWin32();
    virtual ~XSceneWin32();
    XSceneWin32(const XSceneWin32&) = delete;
    XSceneWin32& operator=(const XSceneWin32&) = delete;

    void Initialize();
};
