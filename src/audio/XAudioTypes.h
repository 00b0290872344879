#pragma once
// Registers the sound classes that object files name with the runtime type table.

void RegisterAudioTypes();
