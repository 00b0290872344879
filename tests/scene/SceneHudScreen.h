#pragma once
// A HUD screen as the scene sees one (the HUD managers themselves live above the scene): shown,
// active, with no dialog or fade texts and no HUD objects of its own. Only scene code, which reaches it as an XHudScreen,
// meets it in these tests.

#include "objects/XHudScreen.h"

class SceneHudScreen : public XHudScreen {
public:
    bool RenderDialog() override { return false; }
    void RenderFadeTexts() override {}
    void ResetHud() override { m_bDisplay = true; }
    // No HUD objects live below the interface.
    XSceneObject* CreateHudObject() override { return nullptr; }
};
