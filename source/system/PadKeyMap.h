#pragma once
// The player's key map: for each of 24 logical pad inputs, which physical pad input,
// which keyboard key and which mouse button produce it. The 72 bytes are also the
// file "inputmap.dat": 24 pad entries (by physical input: the logical input it
// produces), 24 keyboard entries (by logical input: a key code), 24 mouse entries (by
// logical input: a button 0-9). 255 means none everywhere.
#include "source/system/SaveFile.h" // kKeyMapFileName

#include <cstdint>

constexpr std::uint32_t kKeyMapSize = 72;
constexpr std::uint32_t kKeyMapInputs = 24;
constexpr std::uint8_t kKeyMapNone = 255;
constexpr std::uint32_t kKeyMapPadOffset = 0;
constexpr std::uint32_t kKeyMapKeyboardOffset = 24;
constexpr std::uint32_t kKeyMapMouseOffset = 48;

// Logical inputs 0-23: the pad's fourteen buttons, two triggers, then the stick
// directions (left right, left left, left up, left down, the same for the right).
enum PadInput : std::uint8_t {
    kPadInputUp,
    kPadInputDown,
    kPadInputLeft,
    kPadInputRight,
    kPadInputStart,
    kPadInputBack,
    kPadInputLeftThumb,
    kPadInputRightThumb,
    kPadInputLeftShoulder,
    kPadInputRightShoulder,
    kPadInputA,
    kPadInputB,
    kPadInputX,
    kPadInputY,
    kPadInputLeftTrigger,
    kPadInputRightTrigger,
    kPadInputLeftStickRight,
    kPadInputLeftStickLeft,
    kPadInputLeftStickUp,
    kPadInputLeftStickDown,
    kPadInputRightStickRight,
    kPadInputRightStickLeft,
    kPadInputRightStickUp,
    kPadInputRightStickDown,
};

// Keys with a fixed meaning.
constexpr std::uint8_t kKeyEscape = 1;
constexpr std::uint8_t kKeyBackspace = 14;
constexpr std::uint8_t kKeyReturn = 28;
constexpr std::uint8_t kKeyF12 = 88;
constexpr std::uint8_t kKeyArrowUp = 200;
constexpr std::uint8_t kKeyArrowLeft = 203;
constexpr std::uint8_t kKeyArrowRight = 205;
constexpr std::uint8_t kKeyArrowDown = 208;

void DefaultKeyMap(std::uint8_t* map);
// 0 pad defaults, 1 keyboard set A, 2 keyboard set B, 3 mouse defaults, 4 all of 0, 1, 3.
void ApplyKeyMapPreset(std::uint8_t* map, std::uint32_t preset);

std::uint8_t GetPadBinding(const std::uint8_t* map, std::uint32_t physical);
void SetPadBinding(std::uint8_t* map, std::uint32_t physical, std::uint32_t logical);
std::uint8_t FindPadBinding(const std::uint8_t* map, std::uint32_t logical);
// Only set 0 exists.
std::uint8_t GetKeyboardBinding(const std::uint8_t* map, std::uint32_t set, std::uint32_t logical);
void SetKeyboardBinding(std::uint8_t* map, std::uint32_t logical, std::uint32_t set, std::uint32_t key);
std::uint8_t FindKeyboardBinding(const std::uint8_t* map, std::uint32_t set, std::uint32_t key);
std::uint8_t GetMouseBinding(const std::uint8_t* map, std::uint32_t logical);
void SetMouseBinding(std::uint8_t* map, std::uint32_t logical, std::uint32_t button);
std::uint8_t FindMouseBinding(const std::uint8_t* map, std::uint32_t button);
// Device 0 pad, 1 keyboard, 2 mouse.
std::uint8_t GetBinding(const std::uint8_t* map, std::uint32_t device, std::uint32_t index);
void SetBinding(std::uint8_t* map, std::uint32_t device, std::uint32_t index, std::uint32_t value);
void ClearPadMap(std::uint8_t* map);
void ClearKeyboardMap(std::uint8_t* map, std::uint32_t set);
void ClearMouseMap(std::uint8_t* map);
void ClearPadBinding(std::uint8_t* map, std::uint32_t physical);
void ClearKeyboardBinding(std::uint8_t* map, std::uint32_t logical);
void ClearMouseBinding(std::uint8_t* map, std::uint32_t logical);

// Keys the key capture can bind: 1-218 and neither a fixed nor an ignored key.
bool IsBindableKey(std::uint32_t key);
// Whether 72 bytes could have been written by the game: pad entries 0-23, keyboard
// entries bindable keys, mouse entries 0-9, each or 255.
bool IsValidKeyMap(const std::uint8_t* map);

// Loads folder + name into the 72-byte buffer; a missing, short, long, unreadable or
// invalid file gives the default map instead (and, unless missing, one log line).
// Always true.
bool ReadKeyMapFile(std::uint8_t* buffer, const char* folder, const char* name);
// Writes the 72 bytes to folder + "inputmap.dat", creating the folder, replacing the
// file whole. A failure logs "Open Save File Write Failed", asks the game to quit and
// answers false.
bool WriteKeyMapBytes(const std::uint8_t* map, const char* folder);
