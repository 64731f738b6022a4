#pragma once
// How game code plays effects: free functions over the one effect system. Each play
// makes or takes an instance, places it and starts it with one instance operation
// (applied at once or queued, as the instance's routing decides), and answers the
// instance's handle cell, which reads "none" once the instance is destroyed. Nothing
// plays without a system; every function is silent (null, false or nothing).
//
// A handle as one word is (instance number << 16) | id: the cell's value read as 32
// bits. A word of 0..65535 names an id's first instance, whatever its number.
#include "engine/math/MathTypes.h"
#include "game/action/effect/ActionEffects.h"

#include <cstdint>

class CVeskModuleModelBase;

namespace fzgl {
class CMemoryAllocator;
}

namespace Effect {

class CNormalEffectObject;

// The screen effects' ids (770-778): the renderer's coordinator draws them itself, so
// every play path refuses them. Their slot, fade and factors for that coordinator;
// kNoReservedSlot (all ones) for the other ids.
inline constexpr std::uint32_t kNoReservedSlot = 0xFFFFFFFFu;
std::uint32_t GetReservedEffectSlot(std::int32_t id);
float GetScreenEffectFadeFrames(std::int32_t id);
float GetScreenEffectFactorA(std::int32_t id);
float GetScreenEffectFactorB(std::int32_t id);
std::int32_t GetScreenEffectGroupIndex(std::int32_t id);

// The word of a handle cell; 0 for none.
inline std::uint32_t HandleWord(const EffectHandle* handle) {
    return handle != nullptr ? static_cast<std::uint32_t>(handle->instance) << 16 | handle->id : 0u;
}

// Plays. The low byte of `flags` becomes the instance's placement flags (bit 0 ground
// snap, bit 1 snap and align to the slope).
EffectHandle* PlayEffectAt(std::int32_t id, const Vector4& position, float scale, std::uint32_t flags);
EffectHandle* PlayEffectWithMatrix(std::int32_t id, const Matrix44& matrix, float scale, std::uint32_t flags);
// Rotation: three Euler angles.
EffectHandle* PlayEffectAtRotated(std::int32_t id, const Vector4& position, const Vector4& rotation, float scale,
                                  std::uint32_t flags);
// Pooled ids only: another emission of the id's live instance, towards the target when
// one is given. True when an instance was played.
bool PlayPooledEffectAt(std::int32_t id, const Vector4& position, const Vector4* target, std::uint32_t value,
                        std::uint32_t flags);
bool PlayPooledEffect(std::int32_t id, const Matrix44& start, const Matrix44* target, std::uint32_t value,
                      std::uint32_t flags);
// On an owner's node; the local position or matrix is taken in the node's frame.
EffectHandle* PlayEffectAttachedAt(std::int32_t id, const CVeskModuleModelBase* owner, std::uint16_t node,
                                   const Vector4* local, float scale, std::uint32_t flags);
EffectHandle* PlayEffectAttached(std::int32_t id, const CVeskModuleModelBase* owner, std::uint16_t node,
                                 const Matrix44& local, float scale, std::uint32_t flags);
// Soft: the emitters fall quiet and the live particles end; else at once. A missing
// system is tolerated.
void StopEffect(EffectHandle handle, bool soft);
void StopAttachedEffect(EffectHandle handle, bool soft);

CNormalEffectObject* FindEffect(std::uint32_t handle);
// The word's own instance only, for holders that keep words: a word whose instance is
// gone finds nothing, not whatever instance heads its id's list then (a word of
// instance number 0 would); null for the word 0.
CNormalEffectObject* FindOwnEffect(std::uint32_t word);
// Number 0: the id's first instance.
CNormalEffectObject* FindEffectInstance(std::int32_t id, std::uint32_t number);
// The id's first instance is one the half-resolution pass may draw; false without an
// instance or an engine effect.
bool IsSecondPassCandidateOfId(std::int32_t id);
void SetEffectPosition(CNormalEffectObject* instance, const Vector4& position);
void SetEffectMatrix(CNormalEffectObject* instance, const Matrix44& matrix);
void SetEffectColour(CNormalEffectObject* instance, float r, float g, float b, float a);
bool IsEffectAlive(const CNormalEffectObject* instance);

// The stage and weather effect managers' requests. A stage effect's handle is 0..254,
// or -1 (outside a battle frame, a full table, a one-shot pooled number, a sound-only
// number whose sound is not loaded: some of those still play).
std::int32_t RequestStageEffect(std::int32_t stageEffect, const Vector4& position, const Vector4& rotation,
                                std::int32_t stageModel);
bool StopStageEffect(std::int32_t handle);
void StartWeatherEffect(std::int32_t kind, std::uint32_t player);
void StopWeatherEffect(std::int32_t kind, std::uint32_t player);

bool IsPooledEffect(std::int32_t id);
// The per-id attribute word (ids 0..2859; 0 without tables): bit 1 a repeating effect,
// byte 1 read as a signed byte.
bool IsRepeatingEffect(std::int32_t id);
std::int32_t GetEffectAttributeByte1(std::int32_t id);
// The system holds the id's effect data.
bool IsEffectResourceLoaded(std::int32_t id);
// A view's screen-effect switch (views 0 and 1): the view's effects drawn at the screen
// effects' point of the frame instead of the effect pass.
void SetScreenEffectActive(std::uint32_t view, bool on);
bool IsScreenEffectActive(std::uint32_t view);
// The id when it is at most 2859, else all ones.
std::int32_t ClampEffectId(std::int32_t id);
// No id takes the requester's own scale.
inline bool IsScaleOverrideId(std::int32_t /*id*/) { return false; }

// The radius a stage effect is seen within.
float GetStageEffectRadius(std::int32_t stageEffect);
float GetEffectTimeRate();
inline float GetFrameTime() { return 1.0f / 60.0f; }
// {pitch, yaw, 0}, each in (-pi, pi]: pitch from the horizontal (down positive), yaw
// from +z towards +x; an angle that cannot be formed is 0.
Vector4 DirectionToAngles(const Vector4& direction);
// {1, t, 0, 1}: t 0 within 1000, rising to 1 at 3000.
Vector4 DistanceFade(float distance);
// False for an id past the table; else the cool (bright 0) or warm colour.
bool DefaultEffectColour(std::int32_t id, std::uint32_t bright, Vector4* out);
Vector4 RandomPointOnCircle(const Vector4& centre, float radius);
// A random direction at a random distance below the radius; the centre when the drawn
// direction is all zero.
Vector4 RandomPointInSphere(const Vector4& centre, float radius);
// Bytes r, g, b, a from the highest, each / 255.
Vector4 ColourFromPacked(std::uint32_t rgba);
// The system's general allocator (null without a system).
fzgl::CMemoryAllocator* GetEffectAllocator();

} // namespace Effect
