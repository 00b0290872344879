#pragma once
// The application shell's script query: IsSteamHolidaySaleActive (no arguments; the Steam
// services' promotion test over the game manager and the local player's awards, false without
// the services, the game manager or a local player). Registered once at start-up.

class XAwardMgr;

void RegisterShellScriptFunctions();

// The awards of the local player's profile: the engine's profile block, which stands for the
// player's; null without a local player or an engine.
const XAwardMgr* GetLocalPlayerAwards();
