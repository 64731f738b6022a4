/*
 * Answers position, facing and draw-range queries by matching the current stage id against
 * hard-coded town numbers. Each query goes through GetCurrentTownId, whose -1 matches no town and
 * so leads to the false result. Output pointers are tested one by one, so a caller may pass null
 * for a value it does not need.
 */
#include "game/ui/query/TownPoints.h"

#include "engine/math/MathTypes.h"
#include "game/action/core/ActionStage.h"
#include "game/battle/BattleEnv.h"

namespace {

constexpr float kRightAngle = 1.5707964f;

float GroundHeightAt(float x, float z) { return GetActionStage().GetGroundHeight(Vector4{x, 0.0f, z, 1.0f}, nullptr, nullptr); }

// An entry point of town 52: at the gate's fixed height, or inside it on the ground.
bool EntryPoint(Vector4* out, float* angle, bool flag, float gateX, float insideX, float facing) {
    // Unlike the other queries, a failed call leaves both outputs untouched, so the caller must
    // test the result.
    if (GetCurrentTownId() != 52) return false;
    const float x = flag ? insideX : gateX;
    // Entry A with the flag clear is (11255, 3100, 12750); with it set, x becomes 11700 and the
    // stage supplies the height there.
    if (out) *out = Vector4{x, flag ? GroundHeightAt(x, 12750.0f) : 3100.0f, 12750.0f, 1.0f};
    if (angle) *angle = facing;
    return true;
}

} // namespace

std::int32_t GetCurrentTownId() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env && env->GetScenarioSetupWord() == 0 ? env->GetStageId() : -1;
}

bool GetTownFocusPoint(Vector4* out) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t town = GetCurrentTownId();
    // Town 53 has a draw range but no focus point, so it falls to the default here.
    const bool fixed = env && env->GetScenarioId() == 0 && (town == 51 || town == 52);
    Vector4 point{0.0f, 0.0f, 0.0f, 1.0f};
    if (fixed) point = town == 52 ? Vector4{14000.0f, 3050.0f, 10900.0f, 1.0f} : Vector4{14300.0f, -1200.0f, 14000.0f, 1.0f};
    if (out) *out = point;
    return fixed;
}

bool GetTownDrawRange(float* a, float* b, float* c, float* d) {
    const std::int32_t town = GetCurrentTownId();
    const bool known = town == 51 || town == 53;
    if (a) *a = 0.0f;
    if (b) *b = known ? 15200.0f : 0.0f;
    if (c) *c = known ? 100000.0f : 0.0f;
    if (d) *d = known ? 100000.0f : 0.0f;
    return known;
}

bool GetTownStartPoint(Vector4* out, float* angle) {
    const std::int32_t town = GetCurrentTownId();
    if (town != 51 && town != 52) {
        if (out) *out = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        if (angle) *angle = 0.0f;
        return false;
    }
    const float x = town == 51 ? 10100.0f : 16000.0f;
    const float z = town == 51 ? 12550.0f : 12750.0f;
    if (out) *out = Vector4{x, GroundHeightAt(x, z), z, 1.0f};
    // Radians: town 51 faces 100 degrees, town 52 faces 90.
    if (angle) *angle = town == 51 ? 1.7453293f : kRightAngle;
    return true;
}

bool GetTownEntryPointA(Vector4* out, float* angle, bool flag) {
    return EntryPoint(out, angle, flag, 11255.0f, 11700.0f, kRightAngle);
}

bool GetTownEntryPointB(Vector4* out, float* angle, bool flag) {
    return EntryPoint(out, angle, flag, 11100.0f, 10700.0f, -kRightAngle);
}
