#include "game/flow/Win32UserDataSystem.h"

Win32UserDataSystem::Win32UserDataSystem() = default;

Win32UserDataSystem::~Win32UserDataSystem() = default;
