#pragma once
// Win32UserDataSystem, the user-data system that saves and loads the player's data slots. The
// engine's load creates it.
// Game thread only; reached through g_pUserDataSystem.

class Win32UserDataSystem {
public:
    Win32UserDataSystem();
    virtual ~Win32UserDataSystem();
    Win32UserDataSystem(const Win32UserDataSystem&) = delete;
    Win32UserDataSystem& operator=(const Win32UserDataSystem&) = delete;
};
