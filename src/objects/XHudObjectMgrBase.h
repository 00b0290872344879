#pragma once
// XHudObjectMgrBase, the base of the HUD managers: a file-backed manager of HUD objects with
// its own type. The interface framework adds its view, dialogs, fade texts and behaviour queue.

#include "objects/XFileObjectMgr.h"

class XHudObjectMgrBase : public XFileObjectMgr {
    QDV_DECLARE_TYPE(XHudObjectMgrBase, TypeId::XHudObjectMgrBase)
};
