#pragma once
// The rolling stone (type 23): a stone that waits hidden until a script launches it, then
// rolls on the battle's physics down whatever slope it stands on, bouncing off what it
// runs into, throwing dust where it touches the ground, until it stops or ten seconds
// pass, when it breaks into pieces.
#include "game/stage/GimmickBasic.h"

#include <cstdint>

// States: 0 waiting (hidden), 1 rolling, 2 gone; 3 asks for the finish, which ends in 2.
class CGimmickRollingStone : public CGimmickBasic {
public:
    static constexpr float kRollSeconds = 10.0f;
    static constexpr float kLaunchSpeed = 40.0f;
    static constexpr float kBounce = 0.6f;
    static constexpr float kDustSeconds = 0.1f;

    void InitFromData(SStageObjectGroup* data) override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override { return request >= 0 && request <= 2 && state == request; }
    bool RequestState(std::int32_t request) override { return request >= 0 && request <= 2 && SetState(request); }

    Vector4 startPosition{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion startRotation{0.0f, 0.0f, 0.0f, 1.0f};
    SStageObject* stone = nullptr;
    // The rolling sound's handle: no sound of its own is started yet (0 none).
    std::int32_t soundHandle = 0;
    float dustTimer = 0.0f;
    // Where the body's centre sits in the stone's own frame, taken at the launch.
    Vector4 bodyOffset{0.0f, 0.0f, 0.0f, 0.0f};
    // The body's centre as the last step left it (lifted onto the ground).
    Vector4 bodyCentre{0.0f, 0.0f, 0.0f, 1.0f};
    // Rolling steps since the launch: the first cannot have moved yet.
    std::uint32_t rollSteps = 0;
    // Whether it has run into a wall since the launch (told once in the log).
    bool struckWall = false;
    // A surface whose normal rises less than this is a wall across its way, not ground.
    static constexpr float kWallSteepness = 0.5f;

private:
    void Launch();
    void Roll(float step);
    bool Bounce(std::uint32_t body, const Vector4& normal, const Vector4& motion, float step);
    bool FindGround(std::uint32_t body, float step, float* depth, Vector4* normal) const;
    void Rest();
    std::uint32_t Body() const;
    float DistanceFromStart() const;
};
