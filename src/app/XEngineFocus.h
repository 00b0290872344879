#pragma once
// What the engine frame does about the window going down and coming back, by the game
// manager's mode: in mode 1 the intro is skipped once as the window goes down (unless the game
// manager says it was skipped already) and the pause menu opens; in mode 2 the game is paused
// exactly while the window is down; otherwise an open movie is held. The music is held apart,
// by the frame's sound step. Game thread only.

void ApplyWindowFocus(bool minimised, bool wasMinimised);
