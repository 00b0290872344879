#pragma once
// The game manager's script functions: StartGameTimer (the level clock starts), IsCampaignMode,
// IsAttackMode (its negation), CancelCountdownVO (the countdown voice line stops) and EndLevel
// (in single player only: the rules end the level and the player's control goes). Each does
// nothing (or answers false) without a game manager. Registered once at start-up.

void RegisterGameScriptFunctions();
