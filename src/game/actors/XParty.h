#pragma once
// XParty, the party of combatants: embedded in the scene as "Party" and published as g_pParty
// by the scene's initialisation; its first member is the local player. The members come with
// the actor subsystem. Game thread only.

class XParty {
public:
    XParty();
    virtual ~XParty();
    XParty(const XParty&) = delete;
    XParty& operator=(const XParty&) = delete;
};
