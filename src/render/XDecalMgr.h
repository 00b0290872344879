#pragma once
// XDecalMgr, the decal manager. The engine creates it in its second creation step.
// Game thread only; reached through g_pDecalMgr.

class XDecalMgr {
public:
    XDecalMgr();
    virtual ~XDecalMgr();
    XDecalMgr(const XDecalMgr&) = delete;
    XDecalMgr& operator=(const XDecalMgr&) = delete;
};
