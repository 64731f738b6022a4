#pragma once
// What the menus' queries read and write of the camp screens, which live above the UI
// foundation: plain records the camp screens own and publish while they exist (null
// otherwise, and every query then gives its neutral answer).
#include <cstdint>

constexpr std::uint32_t kUnitSlots = 536; // 536 names no unit
constexpr std::uint32_t kCampServices = 11;

// The eleven characters who run the camp's services, and one talk value per unit slot.
struct CampKeeperTable {
    std::uint32_t playerUnit;
    std::int32_t keeperFamilyId[kCampServices];
    std::int32_t unitTalkValue[kUnitSlots]; // -1 none; 0 once the player talked to the unit
};

// The camp's shop modules; which one is open is what the commands ask.
enum class CampShopModule : std::uint8_t { kNone, kWeapon, kAlchemist, kShrine, kMedal, kChurch, kBar, kTheater };

struct CampShopRecord {
    CampShopModule currentModule;
    std::uint8_t churchAlternateMode; // the church opened in its second mode
};

// One of the camp screen's four presets: its id (under 150 names a usable one), the
// record it points at (null: empty) and its flag byte.
struct CampPreset {
    std::uint32_t id;
    const void* record;
    std::uint8_t flag;
};
constexpr std::uint32_t kCampPresets = 4;

struct CampMainRecord {
    std::uint32_t mode;       // 0 field, 1 camp menu, 5 walk-in, 6 character select, 9, 10 menus
    std::uint32_t subState;
    std::uint32_t walkInStep; // 5 while the player's unit walks in
    std::uint32_t unitSlot;   // the unit the camp works on, 536 none
    std::uint8_t busyBytes[3];
    std::uint32_t busyValue;
    CampKeeperTable keepers;
    CampShopRecord shop;
    CampPreset presets[kCampPresets];
};

// Null unpublishes. The record must outlive its publication.
void SetCampMain(CampMainRecord* camp);
CampMainRecord* GetCampMain();
// The program-wide current preset index (0..3 name one).
void SetCampPresetIndex(std::int32_t index);
std::int32_t GetCampPresetIndex();

// The camp main screen's entry points as the battle HUD calls them in a scene without
// combat: made and set up with the HUD's init, reset with it, stepped in its update,
// drawn in its screen pass, ended and freed with its term. The camp, above the HUD,
// installs them; null (or an empty slot) does nothing.
struct SCampScreenCalls {
    void (*create)();
    void (*reset)();
    void (*update)();
    void (*draw)();
    void (*destroy)();
};
void SetCampScreenCalls(const SCampScreenCalls* calls);
void CallCampScreen(void (*SCampScreenCalls::*slot)());
