/*
 * Holds two tables indexed by gimmick type: fixed class names and the creators registered at run
 * time. The name table decides which types exist, and both registration and lookup go through it
 * before they touch the creators. Kinds have to register before a lookup can find them; until then
 * a named type yields an empty creator, just like a type without a class.
 */
#include "game/stage/GimmickCreators.h"

namespace {

// Types 6, 7, 17, 32, 37, 39, 44, 46 and 52 name no class; type 63 makes the acting
// attack point.
constexpr const char* kClassNames[kGimmickTypes] = {
    "CGimmickGate",                                      // 0
    "CGimmickGate",                                      // 1
    "CGimmickFallingDoor",                               // 2
    "CGimmickFallingDoor",                               // 3
    "CGimmickClosetDoor",                                // 4
    "CGimmickDrawBridge",                                // 5
    nullptr,                                             // 6
    nullptr,                                             // 7
    "CGimmickEffect",                                    // 8
    "CGimmickEffect",                                    // 9
    "CGimmickBreak",                                     // 10
    "CGimmickLadder",                                    // 11
    "CGimmickLadder",                                    // 12
    "CGimmickAppear",                                    // 13
    "CGimmickFire",                                      // 14
    "CGimmickDamage",                                    // 15
    "CGimmickAttackPoint",                               // 16
    nullptr,                                             // 17
    "CGimmickBreak",                                     // 18
    "CGimmickShoushaGate",                               // 19
    "CGimmickCatapultGate",                              // 20
    "CGimmickStepBreak",                                 // 21
    "CGimmickIntercept",                                 // 22
    "CGimmickRollingStone",                              // 23
    "CGimmickRollingStoneDevice",                        // 24
    "CGimmickChainShip",                                 // 25
    "CGimmickMoveShip",                                  // 26
    "CGimmickDummyShip",                                 // 27
    "CGimmickWater",                                     // 28
    "CGimmickLever",                                     // 29
    "CGimmickNeedle",                                    // 30
    "CGimmickAttackPoint",                               // 31
    nullptr,                                             // 32
    "CGimmickHammer",                                    // 33
    "CGimmickFan",                                       // 34
    "CGimmickHarbor",                                    // 35
    "CGimmickAiming",                                    // 36
    nullptr,                                             // 37
    "CGimmickManiWheel",                                 // 38
    nullptr,                                             // 39
    "CGimmickBreak",                                     // 40
    "CGimmickFire",                                      // 41
    "CGimmickRotate",                                    // 42
    "CGimmickGust",                                      // 43
    nullptr,                                             // 44
    "CGimmickBreak",                                     // 45
    nullptr,                                             // 46
    "CGimmickShipAttachmentTemplate<CGimmickBasic>",     // 47
    "CGimmickEnvMapSwitch",                              // 48
    "CGimmickShipAttachmentTemplate<CGimmickFire>",      // 49
    "CGimmickShipAttachmentTemplate<CGimmickEffect>",    // 50
    "CGimmickShipAttachmentTemplate<CGimmickEffect>",    // 51
    nullptr,                                             // 52
    "CGimmickAiming",                                    // 53
    "CGimmickAppear",                                    // 54
    "CGimmickAllBreakGate",                              // 55
    "CGimmickAllBreakGate",                              // 56
    "CGimmickHealSpring",                                // 57
    "CGimmickElevatorTower",                             // 58
    "CGimmickAppearElevatorTower",                       // 59
    "CGimmickMotionGate",                                // 60
    "CGimmickMotion",                                    // 61
    "CGimmickBreak",                                     // 62
    "CGimmickActAttackPoint",                            // 63
    "CGimmickAppear",                                    // 64
    "CGimmickAppear",                                    // 65
};

// Filled as the kinds register, before any stage is loaded; read on the stage's thread.
SGimmickCreator g_creators[kGimmickTypes];

} // namespace

// Doubles as the range check for the functions below. The type is unsigned, so a -1 converted to
// it becomes 4294967295 and gets null like any other number past the table.
const char* GetGimmickClassName(std::uint32_t type) { return type < kGimmickTypes ? kClassNames[type] : nullptr; }

// Returns a copy, so a caller's creator stays as it was when the table is later changed or
// cleared. An empty result does not tell whether the type has no class or its kind has not
// registered yet; GetGimmickClassName tells the two apart.
SGimmickCreator GetGimmickCreator(std::uint32_t type) {
    // The name is tested first because it also bounds the index: g_creators is read only for a
    // type inside the table.
    return GetGimmickClassName(type) != nullptr ? g_creators[type] : SGimmickCreator{};
}

// Type 55 has a name, so its creator goes into slot 55 and the result is true; type 17 has none,
// so the result is false and the table stays unchanged.
bool RegisterGimmickCreator(std::uint32_t type, SGimmickCreator creator) {
    if (GetGimmickClassName(type) == nullptr) return false;
    // A second registration for the same type replaces the first without notice, so the last one
    // wins. The creator itself is not examined: an empty one is stored and reported as a success,
    // which leaves the type as if unregistered.
    g_creators[type] = creator;
    return true;
}

// Empties the creators but not the names, so the same types can be registered again afterwards.
// Until that happens, every lookup returns an empty creator.
void ClearGimmickCreators() {
    for (SGimmickCreator& c : g_creators) c = SGimmickCreator{};
}
