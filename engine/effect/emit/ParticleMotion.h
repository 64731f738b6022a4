#pragma once
// Particle motion and force objects: a small tree of typed records in the effect data.
// The element's motion object moves each particle once a step (integrating forces,
// following an expression, writing the world position through the spawn frame, taking
// the velocity from the displacement); force objects under an integrating motion add to
// the particle's acceleration. Binding walks the tree once after load or restart; the
// stored operation pointer only records that it ran: dispatch is by the record's kind,
// except for the callback pair a restart may store at the root (SetMotionDispatch).
// Records are used in place and must have passed VerifyMotionObject.
#include "engine/effect/emit/MotionTreeCheck.h"

#include <cstdint>

namespace fzgl {

enum MotionKind : std::int32_t {
    MotionIntegrate, MotionAdvect, MotionExpressionPosition, MotionNone, MotionExpressionVelocity,
    MotionLocalToWorld, MotionParentWorld, MotionLocalThenParent, MotionVelocityFromDisplacement,
    MotionWithRotation, MotionFrameInverse, MotionThenCallback,
};
enum ForceKind : std::int32_t {
    ForceGravity, ForceConstant, ForceLinearDrag, ForceWind, ForceFieldAcceleration, ForceField, ForceSwirl,
    ForceMassSwirl, ForceFieldValue, ForceNoise, ForceStableDrag, ForceStableWind, ForceSpeedDrag, ForceSpeedWind,
    ForceAxisDrag, ForceExpression, ForceAxisWind,
};
inline constexpr std::int32_t kMotionKindCount = 12;
inline constexpr std::int32_t kForceKindCount = 17;
// Trees deeper than this are refused at load.
inline constexpr std::uint32_t kMotionMaxDepth = 16;
// Particles whose state word has this bit keep their nested motion still.
inline constexpr std::uint16_t kParticleMotionFrozen = 0x10;
// Steps this short move nothing.
inline constexpr float kMotionMinStep = 1.1920929e-5f;

struct MotionPair {
    void (*bind)(std::uint8_t* object);
    void (*apply)(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt);
};
struct ForcePair {
    void (*bind)(std::uint8_t* object);
    void (*apply)(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* accumulator, float dt);
};
extern const MotionPair MotionOps[kMotionKindCount];
extern const ForcePair ForceOps[kForceKindCount];

std::int32_t GetMotionObjectKind(const std::uint8_t* object);
void BindMotionObject(std::uint8_t* object);
void BindForceObject(std::uint8_t* object);
// Stores the pair of the object's own kind, or with `withCallback` the last pair (kind
// 11), which runs the own kind and then the element's per-particle callback (element + 384, ParticleElement.h) on the
// thread that steps the element's block; no bind.
void SetMotionDispatch(std::uint8_t* object, bool withCallback);
void ApplyMotionObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt);
void ApplyForceObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* accumulator, float dt);
// The object a self-relative field leads to; null for 0.
std::uint8_t* ResolveMotionLink(std::uint8_t* field);

// Load check of the motion tree at `object` for the element's particles: kinds that are
// built, records and expressions inside the block and off the element's own fields,
// every attribute a kind reads present, depth within kMotionMaxDepth.
// `written` (optional) hears of every header whose operation pointer binding writes.
bool VerifyMotionObject(const std::uint8_t* object, const std::uint8_t* element, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, std::uint32_t particleSize, MotionSpanVisit written = nullptr,
                        void* context = nullptr);
bool VerifyForceObject(const MotionTreeCheck& check, const std::uint8_t* force, std::uint32_t depth);
// What loading leaves as run time: the operation pointers of the tree.
void ClearMotionObjectRuntime(std::uint8_t* object);

} // namespace fzgl
