#pragma once
// XParticleMgr, the particle manager and its list of particle definitions. The engine's
// start creates it; the resource manager's shutdown deletes it.
// Game thread only; reached through g_pParticleMgr.

class XParticleMgr {
public:
    XParticleMgr();
    virtual ~XParticleMgr();
    XParticleMgr(const XParticleMgr&) = delete;
    XParticleMgr& operator=(const XParticleMgr&) = delete;
};
