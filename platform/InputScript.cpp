/*
 * Turns script text into a flat array of commands and plays them back as queued headless input.
 * Loading hands the bytes to the parser, which cuts each line into words and checks them into one
 * command, or gives up with no commands at all. Starting copies the result into a single shared
 * player, whose lock the public playing functions take; the helpers that receive the player expect
 * that lock to be held already. Each frame step then queues what is due, while log text arriving
 * between steps only marks waits and rules as seen. Captures go into a small list that the drawing
 * side polls and empties.
 */
#include "platform/InputScript.h"

#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowBackend.h"
#include "platform/WindowHeadless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace plat {

namespace {

// One row of a name table. Keys and pad buttons have separate tables because names such as "up"
// and "a" occur in both with different codes.
struct NamedCode {
    const char* name;
    std::int32_t code;
};

// PC scan-code set 1, extended keys + 0x80.
constexpr NamedCode kKeys[] = {
    {"escape", 1},     {"backspace", 14}, {"tab", 15},    {"return", 28},  {"lctrl", 29},  {"lshift", 42},
    {"space", 57},     {"up", 200},       {"left", 203},  {"right", 205},  {"down", 208},  {"q", 16},
    {"w", 17},         {"e", 18},         {"r", 19},      {"t", 20},       {"y", 21},      {"u", 22},
    {"i", 23},         {"o", 24},         {"p", 25},      {"a", 30},       {"s", 31},      {"d", 32},
    {"f", 33},         {"g", 34},         {"h", 35},      {"j", 36},       {"k", 37},      {"l", 38},
    {"z", 44},         {"x", 45},         {"c", 46},      {"v", 47},       {"b", 48},      {"n", 49},
    {"m", 50},         {"f1", 59},        {"f2", 60},     {"f3", 61},      {"f4", 62},     {"f5", 63},
    {"f6", 64},        {"f7", 65},        {"f8", 66},     {"f9", 67},      {"f10", 68},    {"f11", 87},
    {"f12", 88},
};

constexpr NamedCode kPadButtons[] = {
    {"up", kPadUp},         {"down", kPadDown},          {"left", kPadLeft},       {"right", kPadRight},
    {"start", kPadStart},   {"back", kPadBack},          {"ls", kPadLeftThumb},    {"rs", kPadRightThumb},
    {"lb", kPadLeftShoulder}, {"rb", kPadRightShoulder}, {"a", kPadA},             {"b", kPadB},
    {"x", kPadX},           {"y", kPadY},
};

// Bounds frame numbers and world steps, so adding a command's frame to the step its stretch began
// at stays far inside 32 bits in a run of ordinary length.
constexpr std::int32_t kMaxFrame = 10000000;
// The longest command, "5 capture duel at world step 120", has exactly seven words. The same limit
// holds a wait's text to six words.
constexpr int kMaxWords = 7;
// Includes the terminating zero, so a word keeps at most 31 characters.
constexpr std::size_t kWordChars = 32;
constexpr std::int64_t kHeadlessPadId = 1;
constexpr int kTapFrames = 2;

// Needs to be fresh for each line: the splitter appends at count and writes no terminators,
// relying on the zeroed buffers. `rest` points into the script text itself, so it is good only
// while that text lives.
struct Words {
    int count = 0;
    char word[kMaxWords][kWordChars] = {};
    const char* rest = ""; // the line after the first word (a wait's text)
    std::size_t restLength = 0;
};

// Always returns false, so a caller can report and leave in one statement. A null error is allowed
// and simply drops the report.
bool Fail(InputScriptError* error, std::int32_t line, const char* reason) {
    if (error) {
        error->line = line;
        std::snprintf(error->reason, sizeof error->reason, "%s", reason);
    }
    return false;
}

// Carriage return counts as a space, so lines ending in CR LF parse like those ending in LF. The
// line feed is absent because lines are already cut there.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits [begin, end) into words; false when a word is too long or there are too many.
bool SplitWords(const char* begin, const char* end, Words* words) {
    const char* p = begin;
    while (p < end) {
        while (p < end && IsSpace(*p)) ++p;
        if (p >= end) break;
        // True only on reaching the second word. For "wait  fight over  " this leaves rest at
        // "fight over" with length 10: inner spacing is kept, outer spacing is not.
        if (words->count == 1) {
            // What follows the first word, kept whole for a wait's text.
            words->rest = p;
            const char* last = end;
            while (last > p && IsSpace(last[-1])) --last;
            words->restLength = static_cast<std::size_t>(last - p);
        }
        // Applies to a wait's text as well, so an eighth word on any line refuses the line.
        if (words->count == kMaxWords) return false;
        const char* start = p;
        while (p < end && !IsSpace(*p)) ++p;
        const std::size_t length = static_cast<std::size_t>(p - start);
        if (length >= kWordChars) {
            // A wait's text may hold long words; only its first word is kept here.
            if (words->count < 1) return false;
            // Copies 31 bytes and leaves the last one at its initial zero, which ends the string.
            std::memcpy(words->word[words->count], start, kWordChars - 1);
        } else {
            std::memcpy(words->word[words->count], start, length);
        }
        ++words->count;
    }
    return true;
}

// The whole word has to be a decimal number: "12x" stops before the terminator and is refused.
// Input too large for strtoll comes back as its extreme value and fails the range test. The range
// also has to fit 32 bits, since the result is narrowed.
bool ParseNumber(const char* word, std::int64_t low, std::int64_t high, std::int32_t* out) {
    if (!word || !*word) return false;
    char* end = nullptr;
    const long long value = std::strtoll(word, &end, 10);
    if (*end != 0 || value < low || value > high) return false;
    *out = static_cast<std::int32_t>(value);
    return true;
}

// Compares case-sensitively and leaves `out` alone when nothing matches, so a caller can go on to
// try another reading of the word.
template <std::size_t N>
bool FindName(const NamedCode (&table)[N], const char* word, std::int32_t* out) {
    for (const NamedCode& named : table) {
        if (std::strcmp(named.name, word) == 0) {
            *out = named.code;
            return true;
        }
    }
    return false;
}

bool ParseAction(const char* word, InputScriptAction* out) {
    if (std::strcmp(word, "down") == 0) *out = InputScriptAction::Down;
    else if (std::strcmp(word, "up") == 0) *out = InputScriptAction::Up;
    else if (std::strcmp(word, "tap") == 0) *out = InputScriptAction::Tap;
    else return false;
    return true;
}

// RunCommand tells the sides apart by comparing with 0, so left has to stay 0.
bool ParseSide(const char* word, std::int32_t* out) {
    if (std::strcmp(word, "left") == 0) *out = 0;
    else if (std::strcmp(word, "right") == 0) *out = 1;
    else return false;
    return true;
}

// Spells out the ASCII ranges, so the result does not depend on the locale. Dots and slashes are
// refused, which keeps path parts out of a name.
bool IsCaptureName(const char* word) {
    if (!*word) return false;
    for (const char* p = word; *p; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

// One line's command; false with the reason.
bool ParseLine(const Words& w, InputScriptCommand* c, const char** reason) {
    // The slot may hold data from an earlier parse. Clearing it also supplies the zero that ends
    // `text` after the copies below, and resets `ruled`, which only ParseInputScript sets.
    std::memset(c, 0, sizeof *c);
    const bool until = std::strcmp(w.word[0], "until") == 0;
    const bool when = std::strcmp(w.word[0], "when") == 0;
    if (until || when || std::strcmp(w.word[0], "wait") == 0) {
        // The comma form used throughout this function stores the reason and yields false in one
        // expression.
        if (w.count < 2) return (*reason = when ? "when without a text" : "wait without a text", false);
        const char* text = w.rest;
        std::size_t length = w.restLength;
        // Length 63 is the longest accepted, leaving one byte of the 64 for the terminator.
        if (length >= kInputScriptTextChars) return (*reason = "the awaited text is too long", false);
        c->op = when ? InputScriptOp::When : InputScriptOp::Wait;
        c->action = until ? InputScriptAction::Down : InputScriptAction::Up;
        std::memcpy(c->text, text, length);
        return true;
    }
    if (!ParseNumber(w.word[0], 0, kMaxFrame, &c->frame)) return (*reason = "no frame number", false);
    if (w.count < 2) return (*reason = "no command", false);
    const char* op = w.word[1];
    // Counts every word including the frame number, so "10 key a tap" needs 4.
    auto need = [&](int words) { return w.count == words; };
    if (std::strcmp(op, "key") == 0) {
        if (!need(4)) return (*reason = "key takes a key and down, up or tap", false);
        c->op = InputScriptOp::Key;
        // Names are tried first, then set-1 codes, so "up" and "200" give the same key. No name in
        // the table is a digit, so "1" is read as code 1.
        if (!FindName(kKeys, w.word[2], &c->a) && !ParseNumber(w.word[2], 0, 255, &c->a))
            return (*reason = "unknown key", false);
        if (!ParseAction(w.word[3], &c->action)) return (*reason = "not down, up or tap", false);
        return true;
    }
    if (std::strcmp(op, "pad") == 0) {
        if (!need(4)) return (*reason = "pad takes a button and down, up or tap", false);
        c->op = InputScriptOp::Pad;
        if (!FindName(kPadButtons, w.word[2], &c->a)) return (*reason = "unknown pad button", false);
        if (!ParseAction(w.word[3], &c->action)) return (*reason = "not down, up or tap", false);
        return true;
    }
    if (std::strcmp(op, "stick") == 0) {
        if (!need(5)) return (*reason = "stick takes a side, x and y", false);
        c->op = InputScriptOp::Stick;
        if (!ParseSide(w.word[2], &c->a)) return (*reason = "not left or right", false);
        // These are the limits of a signed 16-bit value, to which RunCommand narrows both numbers.
        if (!ParseNumber(w.word[3], -32768, 32767, &c->b) || !ParseNumber(w.word[4], -32768, 32767, &c->c))
            return (*reason = "stick values lie in -32768..32767", false);
        return true;
    }
    if (std::strcmp(op, "trigger") == 0) {
        if (!need(4)) return (*reason = "trigger takes a side and a value", false);
        c->op = InputScriptOp::Trigger;
        if (!ParseSide(w.word[2], &c->a)) return (*reason = "not left or right", false);
        if (!ParseNumber(w.word[3], 0, 255, &c->b)) return (*reason = "trigger values lie in 0..255", false);
        return true;
    }
    if (std::strcmp(op, "mouse") == 0) {
        if (w.count < 3) return (*reason = "mouse takes move, button or wheel", false);
        const char* what = w.word[2];
        if (std::strcmp(what, "move") == 0) {
            if (!need(5)) return (*reason = "mouse move takes dx and dy", false);
            c->op = InputScriptOp::MouseMove;
            if (!ParseNumber(w.word[3], -100000, 100000, &c->a) || !ParseNumber(w.word[4], -100000, 100000, &c->b))
                return (*reason = "mouse motion lies in -100000..100000", false);
            return true;
        }
        if (std::strcmp(what, "button") == 0) {
            if (!need(5)) return (*reason = "mouse button takes a number and down, up or tap", false);
            c->op = InputScriptOp::MouseButton;
            if (!ParseNumber(w.word[3], 0, 4, &c->a)) return (*reason = "mouse buttons are 0..4", false);
            if (!ParseAction(w.word[4], &c->action)) return (*reason = "not down, up or tap", false);
            return true;
        }
        if (std::strcmp(what, "wheel") == 0) {
            if (!need(4)) return (*reason = "mouse wheel takes steps", false);
            c->op = InputScriptOp::Wheel;
            if (!ParseNumber(w.word[3], -1000, 1000, &c->a)) return (*reason = "wheel steps lie in -1000..1000", false);
            return true;
        }
        return (*reason = "mouse takes move, button or wheel", false);
    }
    if (std::strcmp(op, "capture") == 0) {
        // Matches the long form as a whole: in "5 capture duel at world step 120" words 3 to 5 are
        // the fixed phrase and word 6 gives 120. Anything between the short and the long form is
        // refused.
        const bool atStep = w.count == 7 && std::strcmp(w.word[3], "at") == 0 && std::strcmp(w.word[4], "world") == 0 &&
                            std::strcmp(w.word[5], "step") == 0;
        if (!need(3) && !atStep) return (*reason = "capture takes one name, then at world step <n> or nothing", false);
        if (std::strlen(w.word[2]) >= kInputScriptTextChars - 8 || !IsCaptureName(w.word[2]))
            return (*reason = "a capture name is letters, digits, '_' and '-'", false);
        c->op = InputScriptOp::Capture;
        // The cleared value 0 would count as a world step to wait for; a negative one means the
        // next present will do.
        c->a = -1;
        if (atStep && !ParseNumber(w.word[6], 1, kMaxFrame, &c->a)) return (*reason = "world steps lie in 1..", false);
        std::memcpy(c->text, w.word[2], std::strlen(w.word[2]));
        return true;
    }
    if (std::strcmp(op, "draw") == 0) {
        if (!need(4) || std::strcmp(w.word[2], "every") != 0) return (*reason = "draw takes every and a step count", false);
        c->op = InputScriptOp::Draw;
        if (!ParseNumber(w.word[3], 0, 60, &c->a)) return (*reason = "a draw interval lies in 0..60", false);
        return true;
    }
    if (std::strcmp(op, "quit") == 0 || std::strcmp(op, "close") == 0) {
        // Only "quit" and "close" get here, so the first letter is enough to tell them apart.
        if (!need(2)) return (*reason = op[0] == 'q' ? "quit takes nothing" : "close takes nothing", false);
        c->op = op[0] == 'q' ? InputScriptOp::Quit : InputScriptOp::Close;
        return true;
    }
    return (*reason = "unknown command", false);
}

} // namespace

// Every failure leaves count at 0, so a script is either complete or empty. Slots at or past count
// may still hold leftovers and are not to be read.
bool ParseInputScript(const char* text, std::size_t size, InputScript* out, InputScriptError* error) {
    out->count = 0;
    if (error) *error = InputScriptError{};
    if (size > kInputScriptMaxBytes) return Fail(error, 0, "the file is larger than 1 MB");
    if (size > 0 && !text) return Fail(error, 0, "no text");
    std::int32_t lineNumber = 0;
    std::int32_t lastFrame = 0;
    std::int32_t rules = 0;
    bool ruleOpen = false; // a `when` line waits for its command
    std::size_t at = 0;
    // A last line without a line feed ends at size, which puts `at` one past it and ends the loop.
    while (at < size) {
        ++lineNumber;
        std::size_t end = at;
        while (end < size && text[end] != '\n') ++end;
        const char* begin = text + at;
        const char* stop = text + end;
        at = end + 1;
        // A '#' cuts the line wherever it stands, even within a wait's text: "wait round #2"
        // watches for "round". Zero bytes before it are refused because the words are handled as
        // zero-terminated strings; those inside a comment are not looked at.
        for (const char* p = begin; p < stop; ++p) {
            if (*p == 0) return (out->count = 0, Fail(error, lineNumber, "a zero byte"));
            if (*p == '#') {
                stop = p;
                break;
            }
        }
        Words words;
        if (!SplitWords(begin, stop, &words)) return (out->count = 0, Fail(error, lineNumber, "too many or too long words"));
        // Blank and comment lines leave `ruleOpen` as it is, so they may stand between a when line
        // and its command.
        if (words.count == 0) continue;
        if (out->count == kInputScriptCapacity)
            return (out->count = 0, Fail(error, lineNumber, "more than 2048 commands"));
        InputScriptCommand& command = out->commands[out->count];
        const char* reason = "";
        if (!ParseLine(words, &command, &reason)) return (out->count = 0, Fail(error, lineNumber, reason));
        if (ruleOpen) {
            // The rule's command runs at its own times: it takes no part in the frame order.
            if (command.op == InputScriptOp::Wait || command.op == InputScriptOp::When ||
                command.op == InputScriptOp::Quit || command.op == InputScriptOp::Close)
                return (out->count = 0, Fail(error, lineNumber, "a when line takes a command on the next line"));
            // The command lands in the slot right after its when, and the player relies on this:
            // it finds the command at the rule's index plus one and steps over both together.
            command.ruled = 1;
            ruleOpen = false;
        } else if (command.op == InputScriptOp::When) {
            if (++rules > kInputScriptRules) return (out->count = 0, Fail(error, lineNumber, "more than 8 when lines"));
            ruleOpen = true;
        } else if (command.op == InputScriptOp::Wait) {
            // Frames count from 0 again after a wait, so frame 100, a wait and then frame 5 is in
            // order.
            lastFrame = 0;
        } else {
            // Equal frames are allowed; such commands run in file order within one step.
            if (command.frame < lastFrame) return (out->count = 0, Fail(error, lineNumber, "a frame before the one above"));
            lastFrame = command.frame;
        }
        ++out->count;
    }
    // Without this check a rule could end the script with no command in the slot after it.
    if (ruleOpen) return (out->count = 0, Fail(error, lineNumber, "a when line takes a command on the next line"));
    return true;
}

// Asks for one byte more than the limit, so a file that is too large yields a size the parser
// refuses, where a read of exactly the limit would pass for a complete file. A null path is
// reported like a file that does not open.
bool LoadInputScriptFile(const char* path, InputScript* out, InputScriptError* error) {
    out->count = 0;
    if (error) *error = InputScriptError{};
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return Fail(error, 0, "cannot be opened");
    std::unique_ptr<char[]> bytes(new char[kInputScriptMaxBytes + 1]);
    const std::size_t size = std::fread(bytes.get(), 1, kInputScriptMaxBytes + 1, file);
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return Fail(error, 0, "cannot be read");
    return ParseInputScript(bytes.get(), size, out, error);
}

namespace {

// A pad button to let go at an absolute frame. Keys and mouse buttons queue their release ahead as
// an event of its own, but the pad is sent as a whole state, so its release has to wait for its
// frame.
struct PadRelease {
    std::int32_t frame;
    std::uint16_t bit;
};

// A rule's command due at a frame step.
struct RuleRun {
    // `frame` is absolute, already including the step that saw the line; `command` is an index
    // into the player's script.
    std::int32_t frame;
    std::int32_t command;
};
constexpr int kRuleRuns = 16;

// A capture asked for: its name and the world step it waits to see drawn (-1: the
// next present).
struct PendingCapture {
    char name[kInputScriptTextChars];
    std::int64_t step;
};
constexpr int kPendingCaptures = 4;

// All playing state, guarded by `lock`. Positions such as next, watched, rules and runs are
// indexes into `script`, so they have to be reset whenever the script is replaced or dropped.
struct ScriptPlayer {
    std::mutex lock;
    bool playing = false;
    InputScript script;
    std::int32_t next = 0;        // the next command to run
    std::int32_t watched = -1;    // the first wait after `seenThrough`, at or after `next`
    std::int32_t seenThrough = -1; // the last wait whose line has been seen, in order
    // The frame step a stretch's numbers are added to. With a wait passed at step 350, the command
    // at frame 5 runs at step 355.
    std::int32_t stretchStart = 0;
    // The frame the last step was; -1 before the first.
    std::int32_t lastFrame = -1;
    bool padConnected = false;
    PadState pad{};
    PadRelease releases[16] = {};
    int releaseCount = 0;
    // The keys the script holds down (not its taps), let go when an `until` cuts in.
    bool keysHeld[256] = {};
    // The captures asked for and not yet taken, oldest first: one waiting for a world
    // step stays while a rule's plain capture is taken at the next present. The step
    // of the scene's last drawn frame (-1: no scene draws world steps).
    PendingCapture captures[kPendingCaptures] = {};
    int captureCount = 0;
    std::int64_t drawnStep = -1;
    std::uint32_t drawInterval = 0;
    InputScriptQuitHandler quit = nullptr;
    // The rules the script has reached (their `when` commands), the lines each has seen
    // since the last frame step, and the commands they set going.
    std::int32_t rules[kInputScriptRules] = {};
    // A count, not a flag: three matching log texts between two steps set the command going three
    // times.
    std::int32_t ruleSeen[kInputScriptRules] = {};
    int ruleCount = 0;
    RuleRun runs[kRuleRuns] = {};
    int runCount = 0;
};

// Created on first use and never deleted, so log text written while the program's statics are
// being destroyed still finds a live player.
ScriptPlayer& Player() {
    static ScriptPlayer* player = new ScriptPlayer();
    return *player;
}

// Waits are watched one at a time, in script order. A line that belongs to a later wait does not
// count while an earlier one is still being watched, and two waits with the same text need two log
// texts.
void WatchNextWait(ScriptPlayer& p) {
    p.watched = -1;
    for (std::int32_t i = std::max(p.next, p.seenThrough + 1); i < p.script.count; ++i) {
        if (p.script.commands[i].op == InputScriptOp::Wait) {
            p.watched = i;
            return;
        }
    }
}

// Works on a given length, so the log text need not end in a zero.
bool Contains(const char* text, std::size_t length, const char* needle) {
    const std::size_t n = std::strlen(needle);
    if (n == 0) return true;
    if (n > length) return false;
    for (std::size_t i = 0; i + n <= length; ++i)
        if (std::memcmp(text + i, needle, n) == 0) return true;
    return false;
}

// Sends the complete pad state, so callers change p.pad first. The connect is queued ahead of the
// first state, and the pad does not appear in a run whose script never uses it.
void SendPad(ScriptPlayer& p, int frame) {
    if (!p.padConnected) {
        HeadlessInputPadConnect(frame, kHeadlessPadId, true);
        p.padConnected = true;
    }
    HeadlessInputPad(frame, kHeadlessPadId, p.pad);
}

// The lock is held throughout, including across the calls into the headless input. A tap counts as
// down here and arranges its own release.
void RunCommand(ScriptPlayer& p, const InputScriptCommand& c, int frame) {
    const bool down = c.action != InputScriptAction::Up;
    switch (c.op) {
    case InputScriptOp::Key:
        HeadlessInputKey(frame, static_cast<std::uint8_t>(c.a), down);
        // Taps stay out of this table because their release is queued on the next line and arrives
        // even if the stretch is cut short.
        if (c.action != InputScriptAction::Tap) p.keysHeld[c.a & 0xFF] = down;
        if (c.action == InputScriptAction::Tap) HeadlessInputKey(frame + kTapFrames, static_cast<std::uint8_t>(c.a), false);
        break;
    case InputScriptOp::Pad: {
        const auto bit = static_cast<std::uint16_t>(c.a);
        p.pad.buttons = static_cast<std::uint16_t>(down ? (p.pad.buttons | bit) : (p.pad.buttons & ~bit));
        // A tap at frame 10 lists its release for frame 12; StepInputScript clears the bit then.
        if (c.action == InputScriptAction::Tap && p.releaseCount < 16)
            p.releases[p.releaseCount++] = PadRelease{frame + kTapFrames, bit};
        SendPad(p, frame);
        break;
    }
    case InputScriptOp::Stick:
        if (c.a == 0) {
            p.pad.lx = static_cast<std::int16_t>(c.b);
            p.pad.ly = static_cast<std::int16_t>(c.c);
        } else {
            p.pad.rx = static_cast<std::int16_t>(c.b);
            p.pad.ry = static_cast<std::int16_t>(c.c);
        }
        SendPad(p, frame);
        break;
    case InputScriptOp::Trigger:
        (c.a == 0 ? p.pad.leftTrigger : p.pad.rightTrigger) = static_cast<std::uint8_t>(c.b);
        SendPad(p, frame);
        break;
    case InputScriptOp::MouseMove: HeadlessInputMotion(frame, c.a, c.b); break;
    case InputScriptOp::MouseButton:
        HeadlessInputMouseButton(frame, c.a, down);
        if (c.action == InputScriptAction::Tap) HeadlessInputMouseButton(frame + kTapFrames, c.a, false);
        break;
    case InputScriptOp::Wheel: HeadlessInputWheel(frame, c.a); break;
    case InputScriptOp::Capture:
        // A full list gives up its newest for the one asked now.
        if (p.captureCount == kPendingCaptures) --p.captureCount;
        std::memcpy(p.captures[p.captureCount].name, c.text, sizeof p.captures[0].name);
        p.captures[p.captureCount++].step = c.a;
        break;
    case InputScriptOp::Quit:
        // The handler runs with the player's lock held, and that mutex is not recursive, so it
        // must not call back into the functions here that take the lock, including by writing log
        // text that is handed on from the same thread.
        if (p.quit) p.quit();
        else HeadlessCloseAfterFrames(HeadlessPumpCount() + 1);
        break;
    case InputScriptOp::Close:
        // The answer is set up before the close is posted, so it is already there when the
        // question comes.
        AnswerNextMessageBox(kAnswerYes);
        if (Window* w = FirstLiveWindow()) PostMessage(w, kMsgClose, 0, 0);
        break;
    case InputScriptOp::Draw: p.drawInterval = static_cast<std::uint32_t>(c.a); break;
    // StepInputScript handles these two itself, and the parser refuses them as a rule's command.
    case InputScriptOp::Wait:
    case InputScriptOp::When: break;
    }
}

// The rules' lines seen since the last step become runs of their commands, and the runs
// due at this step run, in the order they were set going.
void StepRules(ScriptPlayer& p, int frame) {
    // A rule "30 key return tap" whose line is seen by step 200 gets a run for step 230. With
    // frame 0 the run is carried out by the loop below in this same step.
    for (int r = 0; r < p.ruleCount; ++r) {
        for (; p.ruleSeen[r] > 0; --p.ruleSeen[r]) {
            // With 16 runs waiting, further lines are dropped, not postponed: the loop still
            // counts them down.
            if (p.runCount == kRuleRuns) continue;
            const std::int32_t command = p.rules[r] + 1;
            p.runs[p.runCount++] = RuleRun{frame + p.script.commands[command].frame, command};
        }
    }
    for (int i = 0; i < p.runCount;) {
        if (p.runs[i].frame > frame) {
            ++i;
            continue;
        }
        RunCommand(p, p.script.commands[p.runs[i].command], frame);
        // Closes the gap by shifting, which keeps the runs in the order they were set going. The
        // index stays put because the next run has moved into this slot.
        for (int j = i + 1; j < p.runCount; ++j) p.runs[j - 1] = p.runs[j];
        --p.runCount;
    }
}

// An `until` whose line was seen while the stretch before it still runs: the rest of
// that stretch is dropped and what it held down is let go at this frame.
void CutStretchShort(ScriptPlayer& p, int frame) {
    // Finds the wait that ends the current stretch. If that is `next` itself, the stretch has
    // already run out and there is nothing to cut.
    std::int32_t w = p.next;
    while (w < p.script.count && p.script.commands[w].op != InputScriptOp::Wait) ++w;
    if (w == p.next || w >= p.script.count || p.seenThrough < w) return;
    if (p.script.commands[w].action != InputScriptAction::Down) return;
    // Covers keys held by any command so far, those of rules and of earlier stretches included.
    for (int key = 0; key < 256; ++key) {
        if (!p.keysHeld[key]) continue;
        HeadlessInputKey(frame, static_cast<std::uint8_t>(key), false);
        p.keysHeld[key] = false;
    }
    // Only buttons are let go; sticks and triggers keep the values the script gave them.
    if (p.pad.buttons != 0) {
        p.pad.buttons = 0;
        SendPad(p, frame);
    }
    // All buttons are up by now. A release left in the list could let go a button that the next
    // stretch has just pressed.
    p.releaseCount = 0;
    // Jumps straight to the wait, which StepInputScript then passes in this same step. If the key
    // goes down at 0 and up at 60, and the until line is seen at step 30, the key is let go at 30
    // and the later command never runs. A when line in the dropped part is skipped too, so its
    // rule does not start.
    p.next = w;
}

} // namespace

// Copies only the commands in use, so the caller's script may go away afterwards. The quit handler
// and the drawn step are kept, since they are set by the program and the scene and not by a
// script.
void StartInputScript(const InputScript& script) {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    p.script.count = script.count;
    std::memcpy(p.script.commands, script.commands, sizeof(InputScriptCommand) * static_cast<std::size_t>(script.count));
    p.playing = true;
    p.next = 0;
    p.stretchStart = 0;
    p.lastFrame = -1;
    p.padConnected = false;
    p.pad = PadState{};
    p.releaseCount = 0;
    for (bool& held : p.keysHeld) held = false;
    p.captureCount = 0;
    p.drawInterval = 0;
    p.seenThrough = -1;
    p.ruleCount = 0;
    p.runCount = 0;
    // Has to come last: it reads the new commands together with the reset `next` and
    // `seenThrough`.
    WatchNextWait(p);
}

// May be called before or after a script starts; neither starting nor stopping one clears the
// handler.
void SetInputScriptQuitHandler(InputScriptQuitHandler handler) {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    p.quit = handler;
}

// Runs, rules and the watched wait index into the script, so they are dropped together with its
// commands.
void StopInputScript() {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    p.playing = false;
    p.script.count = 0;
    p.next = 0;
    p.watched = -1;
    p.seenThrough = -1;
    p.captureCount = 0;
    p.ruleCount = 0;
    p.runCount = 0;
}

bool IsInputScriptPlaying() {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.playing;
}

// Looks only at the position in the script: runs set going by rules and captures not yet taken may
// still be outstanding. An empty script is finished as soon as it starts; a stopped one reports
// false.
bool IsInputScriptFinished() {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.playing && p.next >= p.script.count;
}

// Only records what was seen; the commands follow at the next frame step. A text counts once for a
// rule however often it holds the phrase, and a phrase split over two calls is not found.
void InputScriptSawLog(const char* text, std::size_t length) {
    if (!text) return;
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.playing) return;
    for (int r = 0; r < p.ruleCount; ++r)
        if (Contains(text, length, p.script.commands[p.rules[r]].text)) ++p.ruleSeen[r];
    if (p.watched < 0) return;
    if (!Contains(text, length, p.script.commands[p.watched].text)) return;
    // Seen: the wait after it is watched at once, so its line counts even while the
    // commands before this wait still run.
    p.seenThrough = p.watched;
    WatchNextWait(p);
}

namespace {

// A capture the present now drawn would take, or (`lead` steps ahead) is about to: one
// waiting for a later world step reads nothing back meanwhile, so waiting for it does
// not slow the frames the fight's background reads are timed against.
bool IsCaptureWithin(const ScriptPlayer& p, const PendingCapture& c, std::int64_t lead) {
    // For a capture at world step 120 with step 118 drawn, a lead of 0 says no and a lead of 2
    // says yes.
    return c.step < 0 || p.drawnStep + lead >= c.step;
}

bool AnyCaptureWithin(const ScriptPlayer& p, std::int64_t lead) {
    for (int i = 0; i < p.captureCount; ++i)
        if (IsCaptureWithin(p, p.captures[i], lead)) return true;
    return false;
}

} // namespace

bool TakeInputScriptCapture(char* name, std::size_t capacity, std::int64_t* step) {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!name || capacity == 0) return false;
    // Takes the oldest capture that is ready, which need not be the first: a plain one may pass
    // another still waiting for its world step.
    for (int i = 0; i < p.captureCount; ++i) {
        const PendingCapture& c = p.captures[i];
        if (!IsCaptureWithin(p, c, 0)) continue;
        // `c` refers to a slot that the shift below overwrites, so the name and step are copied
        // out first.
        std::snprintf(name, capacity, "%s", c.name);
        if (step) *step = c.step >= 0 ? p.drawnStep : -1;
        for (int j = i + 1; j < p.captureCount; ++j) p.captures[j - 1] = p.captures[j];
        --p.captureCount;
        return true;
    }
    return false;
}

std::uint32_t InputScriptDrawInterval() {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.playing ? p.drawInterval : 0;
}

std::int32_t InputScriptFrame() {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.playing ? p.lastFrame : -1;
}

// Recorded whether or not a script is playing. Every negative step is stored as -1.
void SetInputScriptDrawnStep(std::int64_t step) {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    p.drawnStep = step < 0 ? -1 : step;
}


// Uses the same test as TakeInputScriptCapture, so true means a call to it now would find a
// capture.
bool IsInputScriptCapturePending() {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.playing && AnyCaptureWithin(p, 0);
}

bool IsInputScriptCaptureDue() {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.playing) return false;
    // A window run draws each step from two before a world step's picture on.
    if (AnyCaptureWithin(p, 2)) return true;
    // Commands of one frame run in file order: look past those the next step also runs.
    const std::int32_t nextFrame = p.lastFrame + 1;
    for (int r = 0; r < p.runCount; ++r)
        if (p.runs[r].frame <= nextFrame && p.script.commands[p.runs[r].command].op == InputScriptOp::Capture) return true;
    // Looks ahead without changing anything. A wait ends the search, and so does the first command
    // past the next step, since frames never go down within a stretch.
    for (std::int32_t i = p.next; i < p.script.count; ++i) {
        const InputScriptCommand& c = p.script.commands[i];
        // A ruled command's frame counts from its log line, so comparing it with the stretch's
        // start would mean nothing.
        if (c.op == InputScriptOp::When || c.ruled != 0) continue;
        if (c.op == InputScriptOp::Wait || p.stretchStart + c.frame > nextFrame) return false;
        if (c.op == InputScriptOp::Capture) return true;
    }
    return false;
}

// The order of the stages matters. Pad releases come first, so that a button pressed again at this
// frame is not let go by an older tap, and the cut comes before the stretch's loop, so that
// dropped commands do not run once more.
void StepInputScript(int frame) {
    ScriptPlayer& p = Player();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.playing) return;
    p.lastFrame = frame;
    bool padChanged = false;
    for (int i = 0; i < p.releaseCount;) {
        if (p.releases[i].frame <= frame) {
            p.pad.buttons = static_cast<std::uint16_t>(p.pad.buttons & ~p.releases[i].bit);
            // Fills the gap with the last entry and looks at the same index again. Order is
            // irrelevant here because every due bit gets cleared before the one send below.
            p.releases[i] = p.releases[--p.releaseCount];
            padChanged = true;
        } else {
            ++i;
        }
    }
    if (padChanged) SendPad(p, frame);
    CutStretchShort(p, frame);
    StepRules(p, frame);
    while (p.next < p.script.count) {
        const InputScriptCommand& c = p.script.commands[p.next];
        if (c.op == InputScriptOp::When) {
            // Reached: the rule watches from here on; its command is not the stretch's.
            if (p.ruleCount < kInputScriptRules) {
                // Lines written before the script reaches the rule do not count. As the rules have
                // already been stepped, the first lines to count are handled at the next step.
                p.ruleSeen[p.ruleCount] = 0;
                p.rules[p.ruleCount++] = p.next;
            }
            // Steps over the when and the command in the slot after it.
            p.next += 2;
            continue;
        }
        if (c.op == InputScriptOp::Wait) {
            if (p.seenThrough < p.next) break;
            // Frames restart at the step that passes the wait, so a command at frame 0 behind it
            // still runs in this step.
            p.stretchStart = frame;
            ++p.next;
            continue;
        }
        // A command whose frame has already gone by runs now and is not skipped, in file order
        // with the others due.
        if (p.stretchStart + c.frame > frame) break;
        RunCommand(p, c, frame);
        ++p.next;
    }
}

} // namespace plat
