#pragma once
// The built-in system text. Least slice: the four rows the window and the device
// start-up show (15 caption and window title, 16 quit question, 17 graphics start-up
// failure, 18 graphics warning), in English for every language, until the built-in
// tables themselves are read.

// Attaches the current language's tables; true.
bool LoadBuiltinTextTables();
void DetachBuiltinTextTables();
// Row 0..99 of the current language; the empty string for a row without text or
// while nothing is attached.
const char* GetSystemText(int row);
