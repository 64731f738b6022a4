#pragma once
// The run log: one plain-text file per run in the user's documents folder
// ("Brenmoor/Orvanthe/OVT_Log.txt"), truncated by the first line of the run, each line
// flushed at once so the file is complete even if the process dies. Lines carry no
// time stamp or level: a line is exactly the text its caller formatted.
// A failure of the log is not reported by the log itself (IsLogFileOpen tells).
#include <cstdint>
#include <cstdio>

// The handle every logging call passes. The calls do not use it; its one static
// instance closes the file at process exit.
class CErrorLog {
public:
    virtual ~CErrorLog();
};

// Opens the file on the first call of the run; later calls do nothing, also after a
// failure (the log is never retried). Logging sites call it before each LogPrintf.
void OpenLogFile();
// Whether the run has a log stream (a file or an attached stream), and why not: the
// documents folder missing or not writable. A game that cannot keep a log cannot keep
// saves there either, so the process entry stops on it.
bool IsLogFileOpen();
const char* LogFileFailure();
// A log stream is open and none of its lines failed to reach it (a full disk stops
// the log as it stops the saves beside it).
bool IsLogFileWritable();
// Formats into 1,024 characters (longer text is cut at 1,023) and appends the text
// verbatim; nothing when no file is open.
void LogPrintf(CErrorLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a wide format; the text is written as UTF-8.
void LogPrintfW(CErrorLog* log, const wchar_t* format, ...);
// Appends the system's text for an error code as a line; nothing when there is none.
void LogWin32Error(CErrorLog* log, std::uint32_t code);
bool GetWin32ErrorText(std::uint32_t code, char* buffer, std::uint32_t size);
// Opens the file when needed and answers the static instance.
CErrorLog* GetLog();
void CloseLogFile();

// Sends this run's log to a stream of the caller's (a tool's standard output) instead
// of the file; the stream is not closed by the log.
void AttachLogStream(std::FILE* stream);

// Closes the file and forgets the first attempt, so the next OpenLogFile behaves as
// at the start of a run. For tests and tools that simulate several runs.
void ResetLogFileForNewRun();
