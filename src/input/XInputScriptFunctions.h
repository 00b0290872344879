#pragma once
// The script functions of the control manager:
//   GetMouseKeyboardControlString(nControl) -> the key name of binding slot nControl
//   GetControlString(nControl) -> in gamepad mode the prompt of the control bound to action
//       nControl in the local player's state (the global state without a player), else the
//       key name of that slot
//   IsUsingGamepad() -> whether gamepad mode is on
// The number is truncated to an integer. A number outside the actions 0..12 (gamepad mode) or
// the slots 0..29, and an action bound to a control without a prompt, give the empty text.
// They answer through g_pControlMgr; without it they give the empty text and false.

// Makes their records in the script function registry; the engine calls it once at start-up.
void RegisterInputScriptFunctions();
