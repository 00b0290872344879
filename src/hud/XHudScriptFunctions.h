#pragma once
// The HUD managers' script functions, acting on the main HUD (g_pMainHud) or the HUD container:
// ShowHud, ShowHudByName, PlayFadeTextID, PlayFadeTextControlString; the dialog's PlayDialog
// family, PlayDialogQuestion, GetDialogAnswer, GetDialogString and CancelDialog; the HUD
// objects' PlayHudAnimation and SetHudVisible; the puzzles' StartPuzzle and PostHudEvent.

#include "core/XString.h"

// The names of the controls bound to the actions, by the active device, filling the format's
// "%s" conversions in order (at most 'maxChars' characters); 'count' is 1..4, otherwise the
// format is shown as it stands. An action outside 0..12 or a control without a tag gives "".
XWString FormatControlString(const char16_t* format, const int* actions, int count, int maxChars);

void RegisterHudScriptFunctions();
