#pragma once
// The actors' road to the effect system, which sits above this layer: play requests
// built here go to the action-effect manager that the effect library installs. Without
// one every play is refused (a null handle) and moves and stops do nothing.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace Effect {

constexpr std::int32_t kEffectIdCount = 2860;

// The manager's word for a started request; an id above 2860 is dead.
struct EffectHandle {
    std::uint16_t id = 0xFFFF;
    std::uint16_t instance = 0;
};

inline bool IsHandleAlive(const EffectHandle* handle) { return handle != nullptr && handle->id <= kEffectIdCount; }

// A play request: the placement (row-vector convention, translation in row 3), the
// owner's actor index, the model object it sits on (null: a world placement), the
// side word and the request's parameters.
struct SActionEffectParam {
    Matrix44 placement;
    std::int32_t owner = -1;
    const void* attachObject = nullptr;
    std::int32_t side = -1;
    float scale = 1.0f;
    float parameter = 0.0f;
    std::uint32_t word = 0;
    std::uint8_t flag = 0;
    // 1: the request passes the admission limits untouched.
    std::uint8_t ignoreLimits = 0;

    SActionEffectParam() { Reset(); }
    void Reset();
};

} // namespace Effect

class IActionEffects {
public:
    virtual ~IActionEffects() = default;
    // The handle of the started request; null when refused (full, id above 2859).
    virtual Effect::EffectHandle* Play(std::int32_t id, const Effect::SActionEffectParam& request,
                                       std::int32_t joint) = 0;
    virtual void MoveByHandle(Effect::EffectHandle* handle, const Matrix44& placement) = 0;
    // The owner's free-standing request of that id.
    virtual void MoveById(std::int32_t owner, std::int32_t id, const Matrix44& placement) = 0;
    virtual void Stop(Effect::EffectHandle* handle, bool immediate) = 0;
    // The owner's first request of that id.
    virtual void StopById(std::int32_t owner, std::int32_t id, bool immediate) = 0;
    virtual void StopAllOfOwner(std::int32_t owner) = 0;
    virtual bool IsPooledEffect(std::int32_t id) const = 0;
    virtual void PlayPooledAt(std::int32_t id, const Vector4& position) = 0;
    // The variant of an effect a model resource uses.
    virtual std::int32_t MapEffectIdForModel(std::int32_t /*model*/, std::int32_t id) const { return id; }
    // Colours a running request (its colour parameters, switched on).
    virtual void SetColor(Effect::EffectHandle* /*handle*/, const Vector4& /*colour*/) {}
    // The fade a running request is drawn with (0..1).
    virtual void SetFadeParameter(Effect::EffectHandle* /*handle*/, float /*fade*/) {}
    // Detaches every request bound to the model (its attach object) and stops it: the
    // model's objects are going.
    virtual void ReleaseOwner(const void* /*model*/) {}
};

void SetActionEffects(IActionEffects* effects);
IActionEffects* GetActionEffects();
