#pragma once
// The Steam overlay opening during a running level (game state 1) opens the pause menu, unless
// the interface is paused already.

#include "game/flow/XSteamWorksMgr.h"

class XEngineOverlayPause final : public XSteamOverlayListener {
public:
    void OnSteamOverlayOpened() override;
};
