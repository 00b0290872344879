#pragma once
// XHudScreen, a HUD manager as the layers below the interface see it: a file-backed manager of
// interface elements that the scene updates while it is active and draws while it is shown,
// with its dialog and fade texts after its children, and that the game resets when it becomes
// current. The HUD managers (hud/XHudObjectMgrBase.h and what derives from it) are the only
// classes of this kind: it answers their type id, so XCast finds any of them as one of these.
// Game thread only.

#include "objects/XFileObjectMgr.h"

class XHudScreen : public XFileObjectMgr {
    QDV_DECLARE_TYPE(XHudScreen, TypeId::XHudObjectMgrBase)

public:
    ~XHudScreen() override;

    // What the scene reads while it updates and draws its HUD screens.
    bool IsDisplayed() const { return m_bDisplay; }
    bool IsActive() const { return m_bActive; }
    bool IsDrawSuppressed() const { return m_bSuppressDraw; }
    void SetDisplayed(bool displayed) { m_bDisplay = displayed; }
    void SetActive(bool active) { m_bActive = active; }
    // The screen's dialog, drawn after its children; true when one was drawn.
    virtual bool RenderDialog() = 0;
    virtual void RenderFadeTexts() = 0;
    // The HUD's own reset when it becomes current.
    virtual void ResetHud() = 0;
    // A new HUD mesh object, in no manager, for the caller to name, place and own (mesh
    // attachments of HUD objects are made this way).
    virtual XSceneObject* CreateHudObject() = 0;

protected:
    XHudScreen() = default;

    bool m_bDisplay = true;
    bool m_bActive = true;
    bool m_bSuppressDraw = false;
};
