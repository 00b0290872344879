#pragma once
// The interface's script functions: PlayMovie (a movie file name) plays it on the splash
// movie screen.

void RegisterInterfaceScriptFunctions();
