// SDL2 events into the input layer: keys by PC set-1 code, mouse records, and game
// controllers numbered without gaps.
#include "platform/Input.h"
#include "platform/InputBackend.h"

#if OVT_HAVE_SDL2
#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace plat {

namespace {

// Pairs an SDL key position with the one-byte code the input layer takes. KeyCodeFromSdl scans the
// table from the top and answers the first match, so a scancode entered twice would keep its
// earlier code. The scancodes are positions, not printed letters: the key right of Tab gives 16
// whatever the layout prints on it. An extended key such as keypad Enter is 28 + 128 = 156, which
// keeps it apart from Return at 28.
struct ScanEntry {
    SDL_Scancode scancode;
    std::uint8_t code;
};

// Extended keys carry 0x80 on top of their base code.
constexpr ScanEntry kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},             {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},            {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},            {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},            {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},            {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},   {SDL_SCANCODE_GRAVE, 41},      {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_Z, 44},          {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},            {SDL_SCANCODE_V, 47},          {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},            {SDL_SCANCODE_M, 50},          {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},       {SDL_SCANCODE_SLASH, 53},      {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},  {SDL_SCANCODE_LALT, 56},       {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},     {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},           {SDL_SCANCODE_F4, 62},         {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},           {SDL_SCANCODE_F7, 65},         {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},           {SDL_SCANCODE_F10, 68},        {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},   {SDL_SCANCODE_KP_7, 71},       {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},         {SDL_SCANCODE_KP_MINUS, 74},   {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},         {SDL_SCANCODE_KP_6, 77},       {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},         {SDL_SCANCODE_KP_2, 80},       {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},         {SDL_SCANCODE_KP_PERIOD, 83},  {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},          {SDL_SCANCODE_F12, 88},        {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},         {SDL_SCANCODE_F15, 102},       {SDL_SCANCODE_INTERNATIONAL2, 112},
    {SDL_SCANCODE_INTERNATIONAL1, 115}, {SDL_SCANCODE_INTERNATIONAL4, 121}, {SDL_SCANCODE_INTERNATIONAL5, 123},
    {SDL_SCANCODE_INTERNATIONAL3, 125}, {SDL_SCANCODE_KP_EQUALS, 141}, {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},       {SDL_SCANCODE_MUTE, 160},      {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},    {SDL_SCANCODE_KP_COMMA, 179},  {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},      {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},        {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},        {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},        {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},      {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221}, {SDL_SCANCODE_POWER, 222},     {SDL_SCANCODE_SLEEP, 223},
};

// Neither this code nor the next is in kScanCodes, because no scancode alone selects them.
// KeyCodeFromSdl answers them from the scancode and the symbol together.
constexpr std::uint8_t kCodeAt = 145;    // '@' of the Japanese layout
constexpr std::uint8_t kCodeColon = 146; // ':' of the Japanese layout

// The controllers this backend opened, by instance id. Guards opening and closing
// against a rumble sent from the frame-stepping thread.
std::mutex g_sdlPadLock;

// Takes a full snapshot of one controller, not just the control that changed. The state is built
// in a local and copied out whole, so callers may pass an uninitialised PadState. The callers hold
// g_sdlPadLock, which keeps the controller open while it is read.
void ReadSdlController(SDL_GameController* controller, PadState* out) {
    struct ButtonBit {
        SDL_GameControllerButton button;
        std::uint16_t bit;
    };
    // Translates SDL's button numbering into the pad layer's bit masks. A button that is not
    // listed here never reaches the pad state.
    static constexpr ButtonBit kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
        {SDL_CONTROLLER_BUTTON_START, kPadStart},        {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kPadA},                {SDL_CONTROLLER_BUTTON_B, kPadB},
        {SDL_CONTROLLER_BUTTON_X, kPadX},                {SDL_CONTROLLER_BUTTON_Y, kPadY},
    };
    // Must start zeroed, because the loop below only ever sets button bits.
    PadState s{};
    for (const ButtonBit& b : kButtons)
        if (SDL_GameControllerGetButton(controller, b.button)) s.buttons |= b.bit;
    // Triggers run 0..32767.
    s.leftTrigger = static_cast<std::uint8_t>(
        std::max<int>(0, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) >> 7);
    // The shift by 7 brings a trigger into one byte: 32767 >> 7 = 255, 16384 >> 7 = 128, and
    // anything below 128 becomes 0. Clamping at 0 first keeps a negative reading from wrapping to
    // a large value in the cast.
    s.rightTrigger = static_cast<std::uint8_t>(
        std::max<int>(0, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) >> 7);
    // SDL's Y grows downward, the pad layer's upward; -(-32768) does not fit.
    auto up = [](Sint16 v) { return static_cast<std::int16_t>(std::min(32767, -static_cast<int>(v))); };
    s.lx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    // Only the Y axes go through up(). A stick pushed fully up reads -32768 and becomes 32767;
    // fully down reads 32767 and becomes -32767.
    s.ly = up(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    s.rx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    s.ry = up(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    *out = s;
}

// Opens a newly announced controller and registers it with the pad layer under its instance id.
// The device index is only a position in SDL's current device list and shifts as devices come and
// go, so it is used here and not kept.
void AddSdlController(int deviceIndex) {
    // Held to the end, across the InputPad calls. std::mutex is not recursive, so those calls must
    // not lead back into SdlRumble on this thread.
    std::lock_guard<std::mutex> guard(g_sdlPadLock);
    // SDL may announce a controller twice; a second open would never be closed.
    if (SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    // The instance id stays the same for as long as the controller is connected, and later SDL
    // events and rumble requests name it by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // When the pad layer refuses the controller it is closed again at once. Lookups by its id then
    // find nothing, so its later events and rumble requests are ignored.
    if (!InputPadAdded(id)) {
        SDL_GameControllerClose(controller);
        return;
    }
    // Sends the current levels straight away, so a button or stick already held when the
    // controller is plugged in counts without waiting for its next event.
    PadState state;
    ReadSdlController(controller, &state);
    InputPadChanged(id, state);
}

// Undoes AddSdlController. The pad layer forgets the id before the handle is closed, and the lock
// covers both steps, so a rumble from another thread runs either before the removal or after the
// close, when its lookup finds nothing.
void RemoveSdlController(SDL_JoystickID id) {
    std::lock_guard<std::mutex> guard(g_sdlPadLock);
    InputPadRemoved(id);
    // SDL itself is the record of which controllers are open; no list is kept here. An id without
    // an open controller still reaches InputPadRemoved, but there is nothing to close.
    if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(id)) SDL_GameControllerClose(controller);
}

// Serves axis and button events alike: the event only says which controller changed, and the whole
// state is read again.
void SdlControllerChanged(SDL_JoystickID id) {
    std::lock_guard<std::mutex> guard(g_sdlPadLock);
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(id);
    // An event can still be in SDL's queue for a controller that was refused or already closed.
    if (!controller) return;
    PadState state;
    ReadSdlController(controller, &state);
    InputPadChanged(id, state);
}

// The pad layer re-sends its levels every update, so a short duration is enough and
// a game that stops updating does not leave a motor running.
void SdlRumble(std::int64_t id, std::uint16_t low, std::uint16_t high) {
    // Rumble may come from a different thread than the events, so the lookup and the call on the
    // handle must happen under one lock. Otherwise RemoveSdlController could close the controller
    // in between.
    std::lock_guard<std::mutex> guard(g_sdlPadLock);
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(static_cast<SDL_JoystickID>(id));
    // The duration is in milliseconds. Levels must be sent again within 100 ms for the motors to
    // run without a gap; a call for a vanished controller does nothing.
    if (controller) SDL_GameControllerRumble(controller, low, high, 100);
}

// SDL numbers the middle button 2 and the right one 3, while the input layer wants right before
// middle, so the index cannot be had by subtracting one. Any further button answers -1.
int SdlMouseButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

} // namespace

// The two symbol checks must come before the table scan, since the table holds both positions too
// and would answer 26 and 40. With '@' on the key next to P the answer is 145; with '[' there it
// is 26.
std::uint8_t KeyCodeFromSdl(int scancode, int symbol) {
    // Set-1 codes name key positions, but these two codes name what a Japanese keyboard
    // prints on its keys next to P and L; elsewhere those positions keep their own codes.
    if (scancode == SDL_SCANCODE_LEFTBRACKET && symbol == SDLK_AT) return kCodeAt;
    if (scancode == SDL_SCANCODE_APOSTROPHE && symbol == SDLK_COLON) return kCodeColon;
    for (const ScanEntry& e : kScanCodes)
        if (e.scancode == scancode) return e.code;
    // 0 means a key without a code. No table entry uses it, and DispatchSdlInputEvent drops such
    // keys.
    return 0;
}

// Prepares SDL for the events DispatchSdlInputEvent handles. The hint is set before the subsystem
// starts, so the button mapping is settled before any controller is opened.
void StartSdlInput() {
    // A is the bottom face button whatever the maker prints on it.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Keys are read as keys; no text composition.
    SDL_StopTextInput();
    // From here on the pad layer's motor levels go to SdlRumble.
    SetRumbleSink(SdlRumble);
}

// Routes one SDL event to the input layer. True means the event was of an input type and needs no
// other handling, even if it had no effect, as with a key that has no code; false leaves it to the
// caller.
bool DispatchSdlInputEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is swallowed, so holding a key gives one press and one release.
        if (event.key.repeat != 0) return true;
        const std::uint8_t code = KeyCodeFromSdl(event.key.keysym.scancode, event.key.keysym.sym);
        if (code != 0) InputKeyEvent(code, event.type == SDL_KEYDOWN);
        return true;
    }
    // Relative movement is passed on, not the position in the window.
    case SDL_MOUSEMOTION: InputMouseMotion(event.motion.xrel, event.motion.yrel); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        InputMouseButton(SdlMouseButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    case SDL_MOUSEWHEEL: {
        std::int32_t steps = event.wheel.y;
        // With flipped (natural) scrolling SDL reports the opposite sign. Negating it gives the
        // same steps for the same wheel turn: a flipped -1 becomes 1.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        InputMouseWheel(steps);
        return true;
    }
    // In this event "which" is a device index; in the removal, axis and button events below it is
    // an instance id. The two must not be mixed up.
    case SDL_CONTROLLERDEVICEADDED: AddSdlController(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: RemoveSdlController(event.cdevice.which); return true;
    case SDL_CONTROLLERAXISMOTION: SdlControllerChanged(event.caxis.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: SdlControllerChanged(event.cbutton.which); return true;
    default: return false;
    }
}

} // namespace plat

#else

namespace plat {
std::uint8_t KeyCodeFromSdl(int, int) { return 0; }
void StartSdlInput() {}
bool DispatchSdlInputEvent(const SDL_Event&) { return false; }
} // namespace plat

#endif
