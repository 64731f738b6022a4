#pragma once
// Device 0 of the sound front end, made during device bring-up over a heap of its own.
// Its failure is only logged: the game then runs silent.

// Always true; "Create Sound Device Failed" in the log tells a failure.
bool CreateSoundDevice();
// Releases device 0, then its heap and the heap's memory.
void ReleaseSoundDevice();
