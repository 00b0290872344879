#pragma once
// The sound script functions: cues and music by name, pauses and volumes by category, the
// global variables, and the placed game sound objects.

void RegisterSoundScriptFunctions();
