#pragma once
// The program's side of the input script (platform/InputScript.h): the file
// OVT_INPUT_SCRIPT names is read at start-up and played, headless or in a window; its
// quit asks the game to quit; the log's lines reach its waits, its captures are written as "<name>.rgbz" ("RGBZ",
// width and height as u32 little-endian, then the RGB rows deflated) beside the log,
// and while it plays the resident memory (and what the program's allocations hold) is
// logged every 300 frame steps.

// Reads and starts the script when the variable names one; a file that cannot be read
// or parsed is named in the log with its line, and the run goes on without input.
void StartInputScriptFromEnvironment();
// Before each present: a window's present is read back only when a capture waits for
// it (the off-screen one always is, unless only captured presents are to be read
// back), as reading back every frame of a window costs the scripted run most of its
// time.
void BeforeInputScriptPresent();
// The program's headless run: its off-screen presents are read back only for a
// capture, as a window's are (tests in the process read every present back).
void ReadBackOnlyCapturedPresents(bool on);
// After each present: the capture the frame asked for, and the memory line.
void AfterInputScriptPresent();
