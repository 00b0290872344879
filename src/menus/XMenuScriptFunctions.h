#pragma once
// The screens' script functions: StartBonusLevelTimer (the main HUD's bonus timer) and
// GetResultsRanking (the stars of the level just finished).

void RegisterMenuScriptFunctions();
