#pragma once
// The script functions of the scripting subsystem itself: tracing, the engine variable store,
// names, lookups and comparison of objects, traits, visibility, timers, calls into other
// objects' scripts, the time scale and the silent error reporter.

void RegisterCoreScriptFunctions();
