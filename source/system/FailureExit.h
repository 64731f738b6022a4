#pragma once
// How the game ends when it cannot go on (no archive, no writable documents or save
// folder, a save file that cannot be read): one line on standard error and in the
// run log, and a non-zero exit status, so a player or a script starting it learns why
// instead of seeing a blank window or an exit status of 0.
#include <cstdint>

// The first report of the run goes to stderr ("OVT: <text>") and every report to the
// log; the text is one line without its newline.
void ReportFailureExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 1 once anything was reported, else 0.
int FailureExitStatus();
// Forgets the reports, as at the start of a run (tests that simulate several runs).
void ResetFailureExit();
