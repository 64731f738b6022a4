#pragma once
// The headless window backend: windows without a display. It is chosen when no
// display is reachable, when OVT_HEADLESS is set, or by UseHeadlessWindows (tests).
// Input is scripted (messages at given pump counts, message-box answers, cursor
// position, screen size) and what a display would have shown is written to a log.
#include <cstdint>

namespace plat {

// Must run before the first window is made; later calls keep the backend in use.
void UseHeadlessWindows();
bool IsHeadlessWindows();

// Posts the message to the first window when PeekOne has been called `pump` times
// in all (1 = the next call after a reset). Up to 32 are held.
bool HeadlessScriptMessage(int pump, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
// Answers of the next message boxes, in order. With none left, a box is closed
// with its first button (OK or Yes), as pressing Enter would.
bool HeadlessScriptAnswer(std::int32_t answer);
// Posts the close message to the first window at the given pump count; 0 never.
void HeadlessCloseAfterFrames(int pumps);
// While on, a shown window is activated (kMsgActivate, then kMsgActivateApp) at the
// first pump it stands, once per window, as a desktop focuses the window it maps.
// Program runs without a display turn it on; tests script their own focus.
void HeadlessFocusShownWindows(bool on);
void HeadlessSetCursorPos(std::int32_t x, std::int32_t y);
void HeadlessSetScreenSize(std::int32_t width, std::int32_t height);
// The display's refresh rate as the headless display reports it; 0/0 (the default)
// is a display that does not say, as virtual X servers do.
void HeadlessSetRefreshRate(std::uint32_t numerator, std::uint32_t denominator);
// The version GetOsVersion answers; 10.0 until set.
void HeadlessSetOsVersion(std::uint32_t major, std::uint32_t minor);
int HeadlessPumpCount();

// What was shown, one line per event ("message box [caption] text -> 6", "window
// minimized", "cursor hidden", ...). Capped at 16 KiB; later lines are dropped.
const char* HeadlessLog();
void HeadlessClearLog();

// Forgets scripts, pump count and log, and destroys every window and class without
// running procedures (tests start from a clean state).
void HeadlessReset();
void ResetWindowsForTest();

} // namespace plat
