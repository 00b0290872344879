#pragma once
// XHudObjectMgrBase, the base of the HUD managers: a file-backed manager of HUD objects with
// its own type. The interface framework adds its view, dialogs, fade texts and behaviour queue.

#include "objects/XFileObjectMgr.h"

class XHudObjectMgrBase : public XFileObjectMgr {
    QDV_DECLARE_TYPE(XHudObjectMgrBase, TypeId::XHudObjectMgrBase)

public:
    // What the scene reads while it updates and draws its HUD screens.
    bool IsDisplayed() const { return m_bDisplay; }
    bool IsActive() const { return m_bActive; }
    bool IsDrawSuppressed() const { return m_bSuppressDraw; }
    void SetDisplayed(bool displayed) { m_bDisplay = displayed; }
    void SetActive(bool active) { m_bActive = active; }
    // The screen's dialog, drawn after its children; true when one was drawn.
    virtual bool RenderDialog() { return false; }
    virtual void RenderFadeTexts() {}

protected:
    bool m_bDisplay = true;
    bool m_bActive = true;
    bool m_bSuppressDraw = false;
};
