#pragma once
// What code outside the menus asks of the camp screen and tells the battle HUD,
// without knowing either: each call does nothing, or answers neutrally, while the
// screen object it needs does not exist.
#include <cstdint>

struct Vector4;

bool GetCampSelectedUnit(std::uint32_t* unitSlot);
bool GetCampMenuUnit(std::uint32_t* unitSlot);
bool IsCampBusy();
bool IsCampInFieldMode();
bool IsCampSubStateZero();
bool IsBarTalkOrCampMode9or10();
bool IsWeaponShopOpen();
bool IsAlchemistOpen();
bool IsShrineOpen();
bool IsMedalShopOpen();
bool IsBarOpen();
bool IsTheaterOpen();
bool IsChurchOpen(); // whatever the camp's mode
bool IsChurchAlternateMode();
// In a scene without combat: the walk-in's stick toward (9600, 15000) (127 long); all
// zero in sub-states 1, 6 and 11; otherwise left as they are.
void GetCampWalkStick(float* x, float* y, std::int16_t* x16, std::int16_t* y16);

// Marks the world map as opened once in the game data's progress bits (bit 3).
void OpenWorldMap();
void CloseWorldMap();
// Shown at once when the panel is idle (ids 0..49 then count as seen), else queued once.
void AddNotice(std::int32_t noticeId);
bool SetTargetPointerUnit(std::int32_t unitSlot);
bool IsTargetPointerShown();
std::int32_t GetTargetPointerUnit();
void ShowGatePoint(std::int32_t gateIndex);
void ShowTwoUnitPrompt(std::uint32_t unitA, std::uint32_t unitB, std::uint8_t flag);
void ShowTwoUnitPromptAlt(std::uint32_t unitA, std::uint32_t unitB);
void ShowMessagePicture(std::int32_t pictureIndex, bool hold);
void ClearMessagePicture();
// Player 0's state bit 0 / 1, and the first / second HUD part's fade cut to 10 frames.
void RaisePlayerStateBit0();
void RaisePlayerStateBit1();
void CapFirstPartFade();
void CapSecondPartFade();
void GetMarkerViewPosition(Vector4* out);
float GetMarkerViewValue();

float GetExhibitionBaseDistance();
float GetExhibitionHeight(float t);
float GetExhibitionPitch(float t);
// Looks the scenario up; true in every case.
bool TouchBattleScenario(std::int32_t scenarioId);
