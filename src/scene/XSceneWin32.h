#pragma once
// XSceneWin32, the scene (g_pScene): created in the engine's first creation step, deleted at
// teardown. It owns the party; Initialize publishes it in g_pParty and the destructor clears
// that again. Regions, areas and placed objects come with the scene subsystem. Game thread.

#include "game/actors/XParty.h"

class XSceneWin32 {
public:
    XSceneWin32();
    virtual ~XSceneWin32();
    XSceneWin32(const XSceneWin32&) = delete;
    XSceneWin32& operator=(const XSceneWin32&) = delete;

    void Initialize();
    XParty& GetParty() { return m_Party; }

private:
    XParty m_Party;
};
