#pragma once
// XAI, the AI manager. The engine creates it in its second creation step; the level unload
// deletes it.
// Game thread only; reached through g_pAI.

class XAI {
public:
    XAI();
    virtual ~XAI();
    XAI(const XAI&) = delete;
    XAI& operator=(const XAI&) = delete;
};
