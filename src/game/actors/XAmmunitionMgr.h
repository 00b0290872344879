#pragma once
// XAmmunitionMgr, the manager of every shot in flight. The engine creates it in its second
// creation step and deletes it at teardown.
// Game thread only; reached through g_pAmmunitionMgr.

class XAmmunitionMgr {
public:
    XAmmunitionMgr();
    virtual ~XAmmunitionMgr();
    XAmmunitionMgr(const XAmmunitionMgr&) = delete;
    XAmmunitionMgr& operator=(const XAmmunitionMgr&) = delete;
};
