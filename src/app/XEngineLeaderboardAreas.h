#pragma once
// The scene's areas by running index, as the leaderboards name their boards: read from the
// current scene at each question, so boards made before the scene loads name themselves once
// it has. Null without a scene or past its last area.

#include "game/flow/XSteamLeaderboards.h"

class XEngineLeaderboardAreas final : public XLeaderboardAreas {
public:
    const char* GetAreaName(int index) const override;
};
