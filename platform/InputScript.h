#pragma once
// The file-driven input script: the file OVT_INPUT_SCRIPT names is read once at
// start-up and played through the headless input's queue, one frame step at a time;
// that queue feeds the input layer in a headless run and in an SDL2 window alike,
// beside what a player presses. Text, one command a line; '#' starts a comment, blank lines are skipped:
//
//   <frame> key <key> down|up|tap        keys by name (return, escape, up, down, left,
//                                        right, space, tab, backspace, lshift, lctrl,
//                                        a..z, f1..f12) or by set-1 code 0..255
//   <frame> pad <button> down|up|tap     pad 0 (connected by its first command):
//                                        a b x y start back lb rb ls rs up down left right
//   <frame> stick left|right <x> <y>     -32768..32767, Y up
//   <frame> trigger left|right <0..255>
//   <frame> mouse move <dx> <dy>
//   <frame> mouse button <0..4> down|up|tap
//   <frame> mouse wheel <steps>
//   <frame> capture <name>               the frame's picture as <name>.rgbz beside the
//                                        log (letters, digits, '_' and '-')
//   <frame> capture <name> at world step <n>
//                                        armed at its frame, taken at the first present
//                                        of a scene frame that drew world step n or later
//                                        (where a battle's units stand follows its steps,
//                                        which a frame count does not fix)
//   <frame> quit                         ends the run (by the quit handler when one is
//                                        set, else by closing the headless window)
//   <frame> close                        closes the window as its close button does and
//                                        answers yes to the quit question that follows
//   <frame> draw every <n>               from that frame on, a run that draws one step in
//                                        several (OVT_DRAW_EVERY) draws one in n, 1..60, or
//                                        again as the run began for 0 (a stretch that only
//                                        waits on the game draws little)
//   wait <text>                          holds the script until a log line holding the
//                                        text has been written, then counts frames from 0
//                                        again at the frame step that sees it
//   until <text>                         a wait that also cuts the stretch before it
//                                        short: once its line has been written, the
//                                        commands of that stretch not yet run are
//                                        dropped, the keys and pad buttons they held
//                                        down let go (a fight's swings end at the fall)
//   when <text>                          a rule, followed on the next line by one
//   <frame> <command>                    command (not a quit or a close): from the
//                                        moment the script reaches it, each log line
//                                        holding the text runs that command <frame>
//                                        frames after the frame step that sees the
//                                        line, beside whatever stretch is running (a
//                                        player answering a notice whenever it opens);
//                                        at most 8 rules, 16 commands waiting to run
//
// A tap is down at its frame and up two frames later. Frames count from the first frame
// step of the run (1) or from the last wait passed (0), never backwards within one
// stretch. Fixed frame numbers alone cannot place a press: the archive, the pictures
// and the battle load on the background-read thread in as many frames as the machine
// takes, so a screen opens at a different frame each run. What a screen does once it
// is open is counted in frames, so a wait on the log line that says a stage was reached
// makes the frames after it repeat exactly. A wait is watched from the moment the line
// of the wait before it was seen, so a line written while the commands before it still
// run counts (a fight's last swings may outlast the battle's end).
#include <cstddef>
#include <cstdint>

namespace plat {

enum class InputScriptOp : std::uint8_t {
    Key, Pad, Stick, Trigger, MouseMove, MouseButton, Wheel, Capture, Wait, Quit, Close, When, Draw
};
// A wait whose action is Down cuts the stretch before it short (the `until` line).
enum class InputScriptAction : std::uint8_t { Up, Down, Tap };

constexpr int kInputScriptCapacity = 2048;
constexpr int kInputScriptRules = 8;
constexpr std::size_t kInputScriptTextChars = 64;
constexpr std::size_t kInputScriptMaxBytes = 1u << 20;

struct InputScriptCommand {
    std::int32_t frame;
    InputScriptOp op;
    InputScriptAction action;
    // 1: the command of the `when` line before it, run only when that rule's line is seen.
    std::uint8_t ruled;
    std::int32_t a; // key code, pad button bit, stick or trigger side, dx, mouse button, steps, draw interval
    std::int32_t b; // stick x, trigger value, dy
    std::int32_t c; // stick y
    char text[kInputScriptTextChars]; // capture name or awaited or watched text, zero-terminated
};

struct InputScript {
    std::int32_t count = 0;
    InputScriptCommand commands[kInputScriptCapacity];
};

struct InputScriptError {
    std::int32_t line = 0; // 1-based; 0 for the file as a whole
    char reason[96] = "";
};

// Parses the whole text; on the first bad line false with its number and why, and
// `out` holds no commands.
bool ParseInputScript(const char* text, std::size_t size, InputScript* out, InputScriptError* error);
// Reads and parses the file; false with the reason (line 0: the file itself).
bool LoadInputScriptFile(const char* path, InputScript* out, InputScriptError* error);

// Plays `script` from the next frame step of the headless input on (a copy is kept);
// a script that was playing is dropped.
void StartInputScript(const InputScript& script);
void StopInputScript();
bool IsInputScriptPlaying();
// Every command has run.
bool IsInputScriptFinished();
// The log's writer hands over each text it writes; a pending wait looks for its text.
void InputScriptSawLog(const char* text, std::size_t length);
// The capture the current frame asked for: true once with its name, and in `step` the
// world step the present drew for a capture that waits for one (else -1). A capture at a
// world step stays asked for until a drawn frame reaches it; only that present is read back.
bool TakeInputScriptCapture(char* name, std::size_t capacity, std::int64_t* step = nullptr);
// The scene's drawing side tells the world step of the frame it drew for the present
// that follows (-1 once no scene draws world steps).
void SetInputScriptDrawnStep(std::int64_t step);
// Whether a capture waits to be taken by the present now drawn (it stays so until taken;
// one at a world step only once the drawn frame has reached its step).
bool IsInputScriptCapturePending();
// Whether a capture waits to be taken or the next frame step asks for one: a run whose
// draw keeps apart from its steps draws each of those steps before the next one starts,
// so that the picture taken is the one of the frame the capture names.
bool IsInputScriptCaptureDue();

// The draw interval the script's last `draw every` line asked for; 0 before any and
// after a `draw every 0` (the run's own interval holds).
std::uint32_t InputScriptDrawInterval();
// The frame step the script last saw (counted from the run's first, 1), -1 before it.
std::int32_t InputScriptFrame();

// What a script's quit does: the program asks itself to quit, as a close of its window
// answered yes would, in a headless run and in a window alike (nobody answers a
// window's quit question). Without one, the headless window is closed at the next
// pump. Null removes it.
using InputScriptQuitHandler = void (*)();
void SetInputScriptQuitHandler(InputScriptQuitHandler handler);

// Called by the headless input at the start of each frame step (before that step's
// events are handed over); queues the script's events of the step.
void StepInputScript(int frame);

} // namespace plat
