#pragma once
// XSceneWin32, the scene the engine creates (g_pScene): created in the engine's first creation
// step, initialised, its defaults restored, loaded at start-up and started, deleted at
// teardown. It adds the drawing of the sorted lists (RenderList), the drawing options and the
// load-all-regions and loading-templates flags. Game thread only.

#include "scene/XScene.h"

class XSceneWin32 : public XScene {
public:
    XSceneWin32();
    ~XSceneWin32() override;
    XSceneWin32(const XSceneWin32&) = delete;
    XSceneWin32& operator=(const XSceneWin32&) = delete;

    void Initialize() override;
    void RestoreDefaults() override;
    void Deactivate() override;
    void RenderList(int flags, int kind) override;
    void DrawObjects() override;

    // The text source of the scene in the design folder ("Scene.scn").
    virtual bool GetSceneSourcePath(XPath& out) const;

    // Draws the global camera's own primitives.
    void SetDrawCamera(bool draw) { m_drawCamera = draw; }

private:
    bool m_drawCamera = false;
};
