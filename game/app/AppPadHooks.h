#pragma once
// What the program gives the pad manager of the game above it: the options record the
// pad maps its buttons and sticks by (the current game's, else the defaults while no
// game is loaded). Installed at start-up before the pad manager starts.
#include <cstdint>

// The options bytes the pad reads: never null.
const std::uint8_t* GetAppPadOptions();
void InstallAppPadHooks();
// Takes the options hook out again when it is still this one.
void RemoveAppPadHooks();
