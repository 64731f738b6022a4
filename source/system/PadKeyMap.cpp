/*
 * Edits, checks, loads and stores the player's 72-byte key map in a buffer the caller owns;
 * nothing is kept between calls. The getters and setters for one entry go through helpers that add
 * a section offset to an index below 24, so an index past one section cannot reach into the next.
 * Loading checks the file in a local buffer first and falls back to the defaults, so a caller's
 * buffer ends up with a whole map either way.
 */
#include "source/system/PadKeyMap.h"

#include "source/system/Keyboard.h"
#include "source/system/LogFile.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by logical input: entry 10 (A) is key 57, and entry 6 (left thumb) has no key.
constexpr std::uint8_t kKeyboardSetA[kKeyMapInputs] = {45, 47, 44, 46, 3,  2,  255, 18, 42, 29, 57, 49,
                                                       48, 35, 15, 56, 32, 30, 17,  31, 38, 36, 23, 37};
// Preset 2; 145 and 146 are the '@' and ':' keys of the Japanese layout.
constexpr std::uint8_t kKeyboardSetB[kKeyMapInputs] = {45, 47, 44, 46, 3,  2,  255, 22, 35, 42, 57, 38,
                                                       36, 23, 15, 24, 32, 30, 17,  31, 27, 39, 145, 146};
constexpr std::uint8_t kMouseDefaults[kKeyMapInputs] = {8,   9,   255, 255, 255, 255, 255, 255,
                                                        255, 255, 255, 2,   0,   1,   255, 255,
                                                        255, 255, 255, 255, 255, 255, 255, 255};
constexpr std::size_t kMaxKeyMapPath = 4096;

void PadMapDefaults(std::uint8_t* map) {
    for (std::uint32_t p = 0; p < kKeyMapInputs; ++p) map[kKeyMapPadOffset + p] = static_cast<std::uint8_t>(p);
}

// Reverse lookup: the lowest index wins when a value is bound twice, and looking for 255 finds the
// first unbound entry. In kMouseDefaults, button 0 gives 12 and 255 gives 2.
std::uint8_t FindKeyMapEntry(const std::uint8_t* entries, std::uint32_t value) {
    for (std::uint32_t i = 0; i < kKeyMapInputs; ++i)
        if (entries[i] == value) return static_cast<std::uint8_t>(i);
    return kKeyMapNone;
}

std::uint8_t KeyMapEntry(const std::uint8_t* map, std::uint32_t offset, std::uint32_t index) {
    return map && index < kKeyMapInputs ? map[offset + index] : kKeyMapNone;
}

// A value above 255 is stored as none, because a plain cast would turn 256 into 0, a real binding
// to Up in the pad section. A null map or an index of 24 or more changes nothing. Other entries
// holding the same value stay as they are.
void SetKeyMapEntry(std::uint8_t* map, std::uint32_t offset, std::uint32_t index, std::uint32_t value) {
    if (map && index < kKeyMapInputs) map[offset + index] = value > 255 ? kKeyMapNone : static_cast<std::uint8_t>(value);
}

// No separator is added, so the folder must already end with one. snprintf returns the length the
// whole path needs, so a result of 4096 or more means it was cut short.
bool JoinKeyMapPath(char* out, const char* folder, const char* name) {
    if (!folder || !name) return false;
    const int n = std::snprintf(out, kMaxKeyMapPath, "%s%s", folder, name);
    return n > 0 && static_cast<std::size_t>(n) < kMaxKeyMapPath;
}

} // namespace

// The three sections together cover all 72 bytes, so the buffer need not be initialised.
void DefaultKeyMap(std::uint8_t* map) {
    if (!map) return;
    PadMapDefaults(map);
    std::memcpy(map + kKeyMapKeyboardOffset, kKeyboardSetA, kKeyMapInputs);
    std::memcpy(map + kKeyMapMouseOffset, kMouseDefaults, kKeyMapInputs);
}

// Presets 0 to 3 replace one section and leave the other two alone; an unknown number changes
// nothing.
void ApplyKeyMapPreset(std::uint8_t* map, std::uint32_t preset) {
    if (!map) return;
    switch (preset) {
    case 0: PadMapDefaults(map); break;
    case 1: std::memcpy(map + kKeyMapKeyboardOffset, kKeyboardSetA, kKeyMapInputs); break;
    case 2: std::memcpy(map + kKeyMapKeyboardOffset, kKeyboardSetB, kKeyMapInputs); break;
    case 3: std::memcpy(map + kKeyMapMouseOffset, kMouseDefaults, kKeyMapInputs); break;
    case 4: DefaultKeyMap(map); break;
    default: break;
    }
}

std::uint8_t GetPadBinding(const std::uint8_t* map, std::uint32_t physical) {
    return KeyMapEntry(map, kKeyMapPadOffset, physical);
}
void SetPadBinding(std::uint8_t* map, std::uint32_t physical, std::uint32_t logical) {
    SetKeyMapEntry(map, kKeyMapPadOffset, physical, logical);
}
// The pad section runs from physical to logical, so this search answers which physical input
// produces a logical one; the keyboard and mouse searches answer which logical input a key or
// button produces.
std::uint8_t FindPadBinding(const std::uint8_t* map, std::uint32_t logical) {
    return map ? FindKeyMapEntry(map + kKeyMapPadOffset, logical) : kKeyMapNone;
}
std::uint8_t GetKeyboardBinding(const std::uint8_t* map, std::uint32_t set, std::uint32_t logical) {
    return set == 0 ? KeyMapEntry(map, kKeyMapKeyboardOffset, logical) : kKeyMapNone;
}
void SetKeyboardBinding(std::uint8_t* map, std::uint32_t logical, std::uint32_t set, std::uint32_t key) {
    if (set == 0) SetKeyMapEntry(map, kKeyMapKeyboardOffset, logical, key);
}
std::uint8_t FindKeyboardBinding(const std::uint8_t* map, std::uint32_t set, std::uint32_t key) {
    return map && set == 0 ? FindKeyMapEntry(map + kKeyMapKeyboardOffset, key) : kKeyMapNone;
}
std::uint8_t GetMouseBinding(const std::uint8_t* map, std::uint32_t logical) {
    return KeyMapEntry(map, kKeyMapMouseOffset, logical);
}
void SetMouseBinding(std::uint8_t* map, std::uint32_t logical, std::uint32_t button) {
    SetKeyMapEntry(map, kKeyMapMouseOffset, logical, button);
}
std::uint8_t FindMouseBinding(const std::uint8_t* map, std::uint32_t button) {
    return map ? FindKeyMapEntry(map + kKeyMapMouseOffset, button) : kKeyMapNone;
}

std::uint8_t GetBinding(const std::uint8_t* map, std::uint32_t device, std::uint32_t index) {
    switch (device) {
    case 0: return GetPadBinding(map, index);
    case 1: return GetKeyboardBinding(map, 0, index);
    case 2: return GetMouseBinding(map, index);
    default: return kKeyMapNone;
    }
}

void SetBinding(std::uint8_t* map, std::uint32_t device, std::uint32_t index, std::uint32_t value) {
    switch (device) {
    case 0: SetPadBinding(map, index, value); break;
    case 1: SetKeyboardBinding(map, index, 0, value); break;
    case 2: SetMouseBinding(map, index, value); break;
    default: break;
    }
}

// Filled with 255 rather than 0, since 0 is a valid binding to Up.
void ClearPadMap(std::uint8_t* map) {
    if (map) std::memset(map + kKeyMapPadOffset, kKeyMapNone, kKeyMapInputs);
}
void ClearKeyboardMap(std::uint8_t* map, std::uint32_t set) {
    if (map && set == 0) std::memset(map + kKeyMapKeyboardOffset, kKeyMapNone, kKeyMapInputs);
}
void ClearMouseMap(std::uint8_t* map) {
    if (map) std::memset(map + kKeyMapMouseOffset, kKeyMapNone, kKeyMapInputs);
}
void ClearPadBinding(std::uint8_t* map, std::uint32_t physical) { SetPadBinding(map, physical, kKeyMapNone); }
void ClearKeyboardBinding(std::uint8_t* map, std::uint32_t logical) {
    SetKeyboardBinding(map, logical, 0, kKeyMapNone);
}
void ClearMouseBinding(std::uint8_t* map, std::uint32_t logical) { SetMouseBinding(map, logical, kKeyMapNone); }

// IsValidKeyMap uses this too, so refusing one more key here makes any stored map that binds it
// invalid as a whole, and the player gets the defaults.
bool IsBindableKey(std::uint32_t key) {
    // No key has code 0.
    if (key == 0 || key >= 219) return false;
    switch (key) {
    case kKeyEscape:
    case kKeyBackspace:
    case kKeyReturn:
    case kKeyF12:
    case kKeyArrowUp:
    case kKeyArrowLeft:
    case kKeyArrowRight:
    case kKeyArrowDown: return false;
    default: return !IsIgnoredKeyCode(key);
    }
}

// Expects a non-null map of 72 bytes. One bad entry refuses the whole map; duplicates pass. A map
// of 72 zeros fails on its first keyboard entry: pad value 0 is in range, but key 0 is not
// bindable.
bool IsValidKeyMap(const std::uint8_t* map) {
    for (std::uint32_t i = 0; i < kKeyMapInputs; ++i) {
        const std::uint8_t pad = map[kKeyMapPadOffset + i];
        const std::uint8_t key = map[kKeyMapKeyboardOffset + i];
        const std::uint8_t mouse = map[kKeyMapMouseOffset + i];
        if (pad != kKeyMapNone && pad >= kKeyMapInputs) return false;
        if (key != kKeyMapNone && !IsBindableKey(key)) return false;
        if (mouse != kKeyMapNone && mouse > 9) return false;
    }
    return true;
}

bool ReadKeyMapFile(std::uint8_t* buffer, const char* folder, const char* name) {
    if (!buffer) return true;
    char path[kMaxKeyMapPath];
    std::uint8_t bytes[kKeyMapSize];
    const char* problem = nullptr;
    if (!JoinKeyMapPath(path, folder, name)) {
        problem = "path too long";
    } else {
        std::uint64_t size = 0;
        switch (ReadWholeSaveFile(path, bytes, kKeyMapSize, &size)) {
        case SaveFileRead::Missing: break;
        case SaveFileRead::Failed: problem = size > kKeyMapSize ? "not 72 bytes" : "unreadable"; break;
        case SaveFileRead::Unreadable: problem = "unreadable"; break;
        case SaveFileRead::Ok:
            // A short file can read well and still be no map, so the size is checked before the
            // entries; otherwise IsValidKeyMap would look at bytes that were never filled.
            if (size != kKeyMapSize)
                problem = "not 72 bytes";
            else if (!IsValidKeyMap(bytes))
                problem = "entries out of range";
            else {
                std::memcpy(buffer, bytes, kKeyMapSize);
                return true;
            }
            break;
        }
    }
    // A zero-filled remnant of a crash would otherwise bind every pad input to Up.
    if (problem) {
        OpenLogFile();
        LogPrintf(GetLog(), "Key map file ignored (%s): default keys in use\n", problem);
    }
    DefaultKeyMap(buffer);
    return true;
}

// Through the save folder's one writer, so that a key menu storing the map never races
// a save request writing the same folder; it logs and asks to quit when the file
// cannot be created.
bool WriteKeyMapBytes(const std::uint8_t* map, const char* folder) {
    if (!map || !folder || !*folder) return false;
    return WriteSaveFile(folder, kKeyMapFileName, map, kKeyMapSize);
}
