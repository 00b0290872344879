#pragma once
// XParty, the party of combatants: owned by the engine and published as g_pParty once the
// scene is initialised, until the scene is deleted; its first member is the local player. The members come with
// the actor subsystem. Game thread only.

class XParty {
public:
    XParty();
    virtual ~XParty();
    XParty(const XParty&) = delete;
    XParty& operator=(const XParty&) = delete;
};
