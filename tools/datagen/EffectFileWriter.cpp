#include "tools/datagen/EffectFileWriter.h"

#include "engine/effect/expr/EffectExpression.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/EffectAreaWriter.h"
#include "tools/fixtures/EffectMotionWriter.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"
#include "tools/fixtures/EffectMeshWriter.h"
#include "tools/fixtures/EffectValueWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace datagen {

namespace {

constexpr std::uint32_t kEffectAttributeTableId = 136;
// Attribute byte 1 of 2: a second-pass candidate is drawn at half resolution.
constexpr std::uint32_t kHalfSizeAttribute = 2u << 8;
// Attribute bit 0: played and forgotten from the effect pool, never tracked by a request:
// the flash a player's motion cues at its marked frames (111), an ally's release (614) and
// a location revealed on the world map (2583).
constexpr std::uint32_t kPooledAttribute = 1u;
constexpr std::uint32_t kPooledEffectIds[] = {111, 614, 2583};
constexpr std::uint32_t kEffectNeedTableId = 137;
constexpr std::uint32_t kEffectNeedRecordBytes = 160;
constexpr std::uint32_t kEffectTextureUseIds[2] = {138, 139};
constexpr std::uint32_t kStageEffectTableId = 140;
constexpr std::uint32_t kStageEffectNumbers = 512;
constexpr std::uint32_t kEffectDataIds[2] = {4369, 4370};
constexpr std::uint32_t kEffectMeshIds[2] = {4386, 4387};
// The eight effect texture containers, in the order their indices run; the seventh is
// the language's (4378 + language), all languages alike here.
constexpr std::uint32_t kEffectTextureFirstId = 4372;
constexpr std::uint32_t kEffectTextureLastId = 4385;
// Every particle effect carries one atlas sprite that its emitters feed.
constexpr std::uint32_t kEffectSpriteCapacity = 64;
// The other kinds an emission feeds hold fewer: none is fed more than 16 live particles,
// and an effect with its pools must fit the 64 KiB slot the game builds it in.
constexpr std::uint32_t kEffectKindCapacity = 16;
constexpr std::uint32_t kEffectEmitterFlagSpread = 0x40;
constexpr std::uint32_t kEffectSourceFlagInheritVelocity = 0x10;
// "gpu" on an emission: the effect's sprite keeps its particles in GPU storage.
constexpr std::uint32_t kEffectElementFlagGpu = 0x200;
// The GPU sprite draws additively (the draw state's category 1: the source by its alpha,
// added): its quads come in the order the vertex program's counter hands out, which
// changes from run to run, and only a sum is the same in any order.
constexpr std::size_t kMaterialCategoryAt = 8;
constexpr std::uint8_t kAdditiveCategory = 1;
constexpr std::int32_t kEffectContainerSlot = 0;

// The sprite's age, which the fall's noise reads (its curves are the fixtures' fading
// sprite's).
constexpr std::int32_t kSpriteAge = 108;
constexpr std::int32_t kCurveOfLifeKind = 1;
constexpr std::int32_t kSmoothstepCurveKind = 2;
constexpr std::int32_t kExpressionKind = 4;
constexpr std::int32_t kChildToByteKind = 7;
constexpr std::int32_t kEmitterElapsed = 8;
constexpr std::int32_t kEmitterSpeedParam = 32;

// Continuous emitters pulse the speed they hand their sources: 1 + 0.5 sin(6 t) over
// the emitter's clock.
void AddEmitterSpeedPulse(fixtures::ParticleEmitterDesc& emitter) {
    fixtures::ExpressionAssembler pulse;
    pulse.Scalar(fzgl::ScalarAddConstant)
        .Scalar(fzgl::ScalarMultiplyConstant)
        .Scalar(fzgl::ScalarSin)
        .Scalar(fzgl::ScalarMultiplyConstant)
        .Field(kEmitterElapsed)
        .F32(6.0f)
        .F32(0.5f)
        .F32(1.0f);
    emitter.operators.push_back(fixtures::ExpressionOperator(kExpressionKind, kEmitterSpeedParam, pulse.Finish()));
}

// A timed effect's continuous emitters stop at its end: once the emitter's clock passes
// the effect's emitting time its live rate is 0 (before then it keeps whatever rate it
// has, so the game's own rate changes hold), and the effect ends when the last of its
// particles has died.
constexpr std::int32_t kEmitterLiveRate = 108;

void AddEmitterEnd(fixtures::ParticleEmitterDesc& emitter, float emitting) {
    fixtures::ExpressionAssembler rate;
    rate.Scalar(fzgl::ScalarIfNonNegative).Scalar(fzgl::ScalarAddConstant).Scalar(fzgl::ScalarMultiplyConstant)
        .Field(kEmitterElapsed)
        .F32(-1.0f)
        .F32(emitting);
    const fixtures::ExpressionAssembler::Mark block = rate.OpenLength();
    rate.Field(kEmitterLiveRate);
    rate.CloseLength(block);
    emitter.operators.push_back(fixtures::ExpressionOperator(kExpressionKind, kEmitterLiveRate, rate.Finish()));
}

// "above" on an emission: the effect's sprites keep only the particles born above the
// ground plane of the effect (a kill area around the upper half-space, tested by the
// world spawn position the program stores).
constexpr std::int32_t kSpriteWorldPosition = 80; // the position the sprite is drawn at
constexpr std::uint32_t kAreaSpriteBytes = 160;
constexpr std::int32_t kKillOutsideKind = 0;
constexpr std::int32_t kBoxShapeKind = 1;
constexpr float kKillAreaSize = 100.0f;

void AddSpriteKillArea(fixtures::ParticleElementDesc& sprite) {
    sprite.particleSize = kAreaSpriteBytes;
    // The program's spawn position, through the parent's frame, where the sprite is
    // drawn; the position in the spawn frame is not kept.
    sprite.attributes.push_back({6, kSpriteWorldPosition});
    sprite.attributes.push_back({9, -1});
    fixtures::EmitterShapeDesc box;
    box.kind = kBoxShapeKind;
    box.inputs = {kKillAreaSize, kKillAreaSize, kKillAreaSize};
    // World y in (0, 100) is the box's (-50, 50).
    const std::array<float, 16> placement{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f * kKillAreaSize, 0, 1};
    sprite.area = fixtures::ParticleAreaRecord(kKillOutsideKind, 0, placement, box);
}

// "falls" on an emission: the effect's sprites fall under gravity against a linear drag
// (an expression force, -1.5 v), from where the program places them. With "turbulent"
// a vector noise over each particle's age stirs them; with "tumbles" each particle is
// also a rigid body whose frame a constant torque spins up against a damping torque.
constexpr std::int32_t kSpritePosition = 80; // the position the sprite is drawn at
constexpr std::int32_t kSpriteVelocity = 144;
constexpr std::int32_t kSpriteMass = 160;
constexpr std::uint32_t kFallingSpriteBytes = 168;
constexpr float kSpriteGravity = -9.8f;
constexpr float kSpriteDrag = 1.5f;
constexpr std::uint32_t kTurbulenceOctaves = 3;
constexpr float kTurbulenceTimeScale = 2.0f;
constexpr float kTurbulenceStrength = 3.0f;
// The tumbling debris's frame, its inverse, angular velocity and moments of inertia.
constexpr std::int32_t kDebrisFrame = 176, kDebrisInverse = 240, kDebrisSpin = 304, kDebrisInertia = 320;
constexpr std::uint32_t kDebrisBytes = 336;

// The GPU programs evaluate no expression force: on the GPU the same drag is the linear
// drag force over a drag coefficient that the template gives every particle.
constexpr std::int32_t kSpriteDragCoefficient = 164;

void AddSpriteFall(fixtures::ParticleElementDesc& sprite, bool turbulent, bool tumbles, bool gpu) {
    sprite.particleSize = kFallingSpriteBytes;
    sprite.attributes.push_back({9, kSpritePosition});
    sprite.attributes.push_back({10, kSpriteVelocity});
    sprite.attributes.push_back({28, kSpriteMass});
    sprite.program.push_back({5, 1}); // the source's mass
    fixtures::ExpressionAssembler drag;
    drag.Vector(fzgl::VectorScaleConstant).Vector(fzgl::VectorField).U32(kSpriteVelocity).F32(-kSpriteDrag);
    std::vector<fixtures::Bytes> forces = {fixtures::GravityForce(0.0f, kSpriteGravity, 0.0f),
                                           gpu ? fixtures::LinearDragForce() : fixtures::ExpressionForce(drag.Finish())};
    if (gpu) {
        sprite.attributes.push_back({29, kSpriteDragCoefficient});
        sprite.templateFloats.push_back({kSpriteDragCoefficient, kSpriteDrag});
    }
    if (turbulent) {
        sprite.attributes.push_back({3, kSpriteAge});
        forces.push_back(fixtures::NoiseForce(kTurbulenceOctaves, kTurbulenceTimeScale, kTurbulenceStrength));
    }
    sprite.motion = fixtures::IntegrateMotion(forces);
    // The GPU programs turn no sprite's frame, and a billboard shows none.
    if (!tumbles || gpu) return;
    sprite.particleSize = kDebrisBytes;
    sprite.attributes.insert(sprite.attributes.end(),
                             {{7, kDebrisFrame}, {8, kDebrisInverse}, {11, kDebrisSpin}, {16, kDebrisInertia}});
    // The frame from the source's orientation at the spawn point, its rigid inverse, the
    // source's spin (none: the torque spins it up), the moments scaled by the mass.
    sprite.program.insert(sprite.program.end(), {{1, 9}, {12, 8}, {3, 2}, {8, 0}});
    sprite.templateFloats = {{kDebrisInertia, 0.02f}, {kDebrisInertia + 4, 0.05f}, {kDebrisInertia + 8, 0.08f}};
    sprite.motion = fixtures::RigidBodyMotion(
        sprite.motion, {fixtures::TorqueRecord(0, 0.0f, 0.2f, 0.08f, 0.0f), fixtures::TorqueRecord(2, 0.02f, 0.02f, 0.02f, 0.0f)});
}

// The sprite (the block's first element) hands its particles on to a light element placed
// after the others.
void LinkSpriteLight(fixtures::ParticleBlockDesc& block, fixtures::ParticleItemDesc light) {
    const auto at = static_cast<std::int32_t>(block.items[2].size());
    block.items[2].push_back(std::move(light));
    fixtures::LinkGpuLight(block.items[2][0], at);
}

// A light's red, green and blue from an effect's colour bytes (B, G, R, A), `gain` times
// the sprites' tint: the lights are brighter than what they light.
void SetLightColourFromTint(float* rgb, const std::array<std::uint8_t, 4>& colour, float gain) {
    for (int c = 0; c < 3; ++c) rgb[c] = gain * static_cast<float>(colour[2 - c]) / 255.0f;
}

// "lights" on a GPU emission: a point light follows a quarter of the sprite's particles,
// in the effect's colour, ranging 4 m: its falloff ends at half that, a pool 2 m about it.
void AddSpriteLights(fixtures::ParticleBlockDesc& block, const std::array<std::uint8_t, 4>& colour) {
    fixtures::GpuPointLightDesc light;
    light.capacity = 32;
    light.probability = 0.25f;
    SetLightColourFromTint(light.colour, colour, 2.0f);
    light.range = 4.0f;
    LinkSpriteLight(block, fixtures::MakeGpuPointLight(light, 0));
}

// "spots" on a GPU emission: one spot light shines straight down from the newest of the
// sprite's particles (a single light, each new particle taking it over, so it burns
// steadily where they are born), in the effect's colour: a lantern's hooded flame. Its
// 6 m range falls off by 3 m, and its cone of 40 to 100 degrees lights a disc some
// 4 m across under a flame hung 1.85 m up.
void AddSpriteSpotLight(fixtures::ParticleBlockDesc& block, const std::array<std::uint8_t, 4>& colour) {
    fixtures::GpuSpotLightDesc light;
    light.capacity = 1;
    light.probability = 1.0f;
    SetLightColourFromTint(light.colour, colour, 3.0f);
    light.range = 6.0f;
    light.innerAngle = 40.0f;
    light.outerAngle = 100.0f;
    LinkSpriteLight(block, fixtures::MakeGpuSpotLight(light, 0));
}

// "collides" on an emission: in the GPU machines' variant the sprite's particles die
// where they reach the surface the player sees, within half a metre behind the scene's
// depth there (the collision description of the GPU depth test: a thickness-only proxy
// shape); with "bounces" they bounce off it instead, turned by the surface's normal,
// keeping 0.4 of their speed into it and losing 0.2 of their speed along it.
constexpr std::uint32_t kCollideKill = 1, kCollideBounce = 2;
constexpr std::int32_t kThicknessProxyShape = 4;
constexpr std::uint32_t kThicknessProxyShapeBytes = 24;
constexpr std::size_t kProxyThicknessAt = 32;
constexpr float kCollisionThickness = 0.5f;
constexpr float kCollisionRestitution = 0.4f, kCollisionFriction = 0.2f;

void AddSpriteDepthCollision(fixtures::ParticleElementDesc& sprite, bool bounces) {
    sprite.proxy = fixtures::WriteProxyDescription(bounces ? kCollideBounce : kCollideKill,
                                                   std::bit_cast<std::uint32_t>(kCollisionRestitution),
                                                   std::bit_cast<std::uint32_t>(kCollisionFriction), kThicknessProxyShape,
                                                   kThicknessProxyShapeBytes);
    const std::uint32_t thickness = std::bit_cast<std::uint32_t>(kCollisionThickness);
    for (std::size_t k = 0; k < 4; ++k) sprite.proxy[kProxyThicknessAt + k] = static_cast<std::uint8_t>(thickness >> (8 * k));
}

// "swirls" on an emission: the block gets a vortex field about its vertical axis, masked
// to a metre and a half around its centre by a smooth falloff, and the effect's sprites
// are pushed by it.
constexpr float kVortexStrength = 0.6f;
constexpr float kVortexInner = 0.5f;
constexpr float kVortexWidth = 1.0f;

void AddSpriteSwirl(fixtures::ParticleElementDesc& sprite, fixtures::ParticleBlockDesc& block) {
    sprite.particleSize = kFallingSpriteBytes;
    sprite.attributes.push_back({9, kSpritePosition});
    sprite.attributes.push_back({10, kSpriteVelocity});
    sprite.attributes.push_back({28, kSpriteMass});
    sprite.program.push_back({5, 1});
    std::size_t link = 0;
    sprite.motion = fixtures::FieldValueMotion(&link);
    sprite.motionFieldLinks.push_back({link, static_cast<std::int32_t>(block.items[3].size())});
    block.items[3].push_back(fixtures::MakeVortexFieldItem(kVortexStrength, kVortexInner, kVortexWidth));
}

// "streaks" on an emission: the effect's sprites are thin and tall and keep their size,
// so that falling ones read as the streaks rain draws across a frame rather than as
// soft blobs. The fading sprite's first two operators grow its width and height over
// its life; they hold them instead (the fade of its alpha stays).
constexpr float kStreakWidth = 0.15f, kStreakHeight = 1.5f;
constexpr std::int32_t kSpriteWidth = 52, kSpriteHeight = 56, kSpriteLife = 104;

void AddSpriteStreaks(fixtures::ParticleElementDesc& sprite) {
    const auto hold = [](std::int32_t destination, float value) {
        return fixtures::CurveOperator(kCurveOfLifeKind, destination, kSpriteAge, kSpriteLife, 0, 0,
                                       fixtures::ScalarCurveRecord(0, {0, 0, value, 0}));
    };
    sprite.operators[0] = hold(kSpriteWidth, kStreakWidth);
    sprite.operators[1] = hold(kSpriteHeight, kStreakHeight);
}

// "billows" on an emission: the effect's sprites are born a metre across and swell to
// three and a half over their life, so that a low layer of them reads as mist hanging
// over the ground rather than as small puffs at one's feet (the fade of its alpha stays).
constexpr float kBillowBirthSize = 1.0f, kBillowGrowth = 2.5f;

void AddSpriteBillows(fixtures::ParticleElementDesc& sprite) {
    const auto swell = [](std::int32_t destination) {
        return fixtures::CurveOperator(kCurveOfLifeKind, destination, kSpriteAge, kSpriteLife, 0, 0,
                                       fixtures::ScalarCurveRecord(0, {0, 1, kBillowBirthSize, kBillowGrowth}));
    };
    sprite.operators[0] = swell(kSpriteWidth);
    sprite.operators[1] = swell(kSpriteHeight);
}

bool ParseEffectSeconds(const std::string& text, float* out) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != 0 || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Elements with a GPU form of their own, by their index in the block's elements.
using GpuForms = std::vector<std::pair<std::size_t, fixtures::ParticleItemDesc>>;

// The shapes by the names the descriptions use, in kind order (the texture source
// needs a screen to read and is not described).
constexpr const char* kEffectShapeNames[] = {"sphere", "box",  "cylinder", "sphere-surface", "disc", "rectangle",
                                             "cylinder-surface", "cone", "arc",  "line",           "point"};

bool ParseEffectShape(const std::string& name, std::int32_t* kind) {
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(std::size(kEffectShapeNames)); ++k)
        if (name == kEffectShapeNames[k]) {
            *kind = k;
            return true;
        }
    return false;
}

// The element kinds an emission may feed besides the block's sprite (element 0), by
// the names the descriptions use.
struct EffectElementName {
    const char* name;
    std::int32_t kind;
};
constexpr EffectElementName kEffectElementNames[] = {{"plane", 2}, {"ribbon", 4}, {"line", 5}, {"blade", 6},
                                                     {"mesh", 7},  {"chain", 9},  {"spin", 1}, {"turning-plane", 2}};
constexpr std::uint32_t kEffectTrailSamples = 8;
// The group kinds an emission may feed: carriers that throw sparks, and emitter groups
// that lay chains. Their children are their own; their particles live the emission's life.
constexpr std::uint32_t kEffectGroupCapacity = 8;
constexpr float kEffectSparksPerSecond = 20.0f;
constexpr float kEffectSparkLife = 0.3f;
constexpr float kEffectLinksPerSecond = 10.0f;
constexpr float kEffectLinkLife = 0.5f;

// The elements an emission feeds fade out as the sprites do, by the alpha byte of their
// own colour over their own clock (life at attribute 4, the age right behind it), through
// a scratch float added behind the kind's fixed fields.
void AddKindFade(fixtures::ParticleElementDesc& desc) {
    std::int32_t life = -1;
    for (const auto& [id, offset] : desc.attributes)
        if (id == 4) life = offset;
    if (life < 0) return;
    const std::int32_t scratch = static_cast<std::int32_t>(desc.particleSize);
    desc.particleSize += 8;
    const fixtures::Bytes fade = fixtures::CurveOperator(kCurveOfLifeKind, scratch, life + 4, life, 0, 0,
                                                         fixtures::ScalarCurveRecord(kSmoothstepCurveKind, {0, 1, 1.0f, -1.0f}));
    desc.operators.push_back(fixtures::WrapperOperator(kChildToByteKind, static_cast<std::int32_t>(desc.colourAt) + 3, fade));
}

// The history kinds leave their trails behind particles that move, and the mesh kind's
// coins fly: each starts where it is emitted with the source's speed and drifts under
// the sprites' gravity and drag. The ribbon and line move their current point; the
// blade and the mesh move row 3 of their frame (the blade's edge A, the box's centre),
// whose other rows are the emitter's axes (the blade's row 1 carries its width).
void AddKindDrift(fixtures::ParticleElementDesc& desc) {
    const bool framed = desc.kind == 6 || desc.kind == 7;
    const std::int32_t frame = desc.kind == 6 ? 64 : 80;
    const std::int32_t velocity = static_cast<std::int32_t>(desc.particleSize);
    desc.particleSize += 24;
    if (framed) {
        desc.attributes.push_back({5, frame});
        desc.program.push_back({1, 8});
    }
    // The spawn copies only the draw header: the size (the blade's width, the box's
    // half-extents) and the history's alpha come through the attribute program.
    const std::int32_t size = desc.kind == 6 ? 140 : desc.kind == 7 ? 52 : 92;
    const std::uint16_t sizes = desc.kind == 7 ? 3 : 1;
    for (std::uint16_t k = 0; k < sizes; ++k) desc.attributes.push_back({33u + k, size + 4 * k});
    desc.program.push_back({6, sizes});
    if (desc.kind != 7) {
        desc.attributes.push_back({1, static_cast<std::int32_t>(desc.colourAt)});
        desc.attributes.push_back({39, desc.kind == 6 ? 136 : 88});
        desc.program.push_back({10, 3});
    }
    desc.attributes.push_back({9, framed ? frame + 48 : 64});
    desc.attributes.push_back({10, velocity});
    desc.attributes.push_back({28, velocity + 16});
    desc.program.insert(desc.program.end(), {{1, 1}, {2, 1}, {5, 1}});
    fixtures::ExpressionAssembler drag;
    drag.Vector(fzgl::VectorScaleConstant).Vector(fzgl::VectorField).U32(static_cast<std::uint32_t>(velocity)).F32(-kSpriteDrag);
    desc.motion = fixtures::IntegrateMotion(
        {fixtures::GravityForce(0.0f, kSpriteGravity, 0.0f), fixtures::ExpressionForce(drag.Finish())});
}

// The trails take the effect's look: its sprites' colour and atlas. Their strips lay one
// cell along their length and across their width, so they keep to the soft disc, which
// fades a band towards its edges and its two ends; the atlas's sparkle or ring would
// leave only a hairline down the middle of the band.
void AddTrailLook(fixtures::ParticleElementDesc& desc, const fixtures::ParticleElementDesc& look) {
    desc.colour = look.colour;
    desc.material[12] = look.material[12];
    desc.pattern.frames.resize(1);
    desc.secondPattern.frames.resize(1);
}

// "turning-plane": small planes that tumble as rigid bodies, each turning its drawn matrix
// (which is its rotation frame too) about its own place. A constant torque spins them up
// on the CPU from the source's spin (none); the GPU programs read no torques, and there
// the template's spin, along no principal axis of the moments, turns them through the
// gyroscopic term alone. With "gpu" on the effect's emissions the planes are GPU particles
// as well. Each is born at the emitter with its axes, sized by the source's scale.
constexpr std::int32_t kPlaneMatrix = 80, kPlaneWidth = 52, kPlaneHeight = 56;
constexpr std::int32_t kPlaneInverse = 168, kPlaneSpin = 232, kPlaneMoments = 248, kPlaneVelocity = 264,
                       kPlaneMass = 280;
constexpr std::uint32_t kTurningPlaneBytes = 288;
constexpr float kPlaneSpinRate[3] = {1.5f, 5.0f, 2.0f};
constexpr float kPlaneMomentValues[3] = {0.02f, 0.05f, 0.08f};
constexpr float kPlaneTorque[3] = {0.0f, 0.3f, 0.1f};
constexpr float kPlaneSize = 0.25f;

void AddKindTurn(fixtures::ParticleElementDesc& desc) {
    desc.particleSize = kTurningPlaneBytes;
    desc.width = desc.height = kPlaneSize;
    desc.attributes.insert(desc.attributes.end(), {{5, kPlaneMatrix}, {7, kPlaneMatrix}, {8, kPlaneInverse},
                                                   {11, kPlaneSpin}, {16, kPlaneMoments}, {10, kPlaneVelocity},
                                                   {28, kPlaneMass}, {33, kPlaneWidth}, {34, kPlaneHeight}});
    // After the clock: the world matrix at the emitter (the frame), its rigid inverse, the
    // source's velocity and spin, its mass, then the sizes and moments it scales; the life.
    desc.program = {{0, 1}, {1, 8}, {12, 8}, {2, 1}, {3, 2}, {5, 1}, {8, 2}, {5, 0}};
    // The GPU's particles start as the template: the world's axes, their inverse, the spin.
    for (std::int32_t k = 0; k < 3; ++k) {
        desc.templateFloats.push_back({static_cast<std::uint32_t>(kPlaneMatrix + 20 * k), 1.0f});
        desc.templateFloats.push_back({static_cast<std::uint32_t>(kPlaneInverse + 20 * k), 1.0f});
        desc.templateFloats.push_back({static_cast<std::uint32_t>(kPlaneSpin + 4 * k), kPlaneSpinRate[k]});
        desc.templateFloats.push_back({static_cast<std::uint32_t>(kPlaneMoments + 4 * k), kPlaneMomentValues[k]});
    }
    desc.templateFloats.push_back({static_cast<std::uint32_t>(kPlaneInverse + 60), 1.0f});
    desc.templateFloats.push_back({static_cast<std::uint32_t>(kPlaneMass), 1.0f});
    desc.motion = fixtures::RigidBodyMotion(fixtures::IntegrateMotion({}),
                                            {fixtures::TorqueRecord(0, kPlaneTorque[0], kPlaneTorque[1], kPlaneTorque[2], 0.0f)});
}

// "plane": a quad that faces along the emitter's z axis, half a metre across. The spawn
// copies only the material state and the colour of the template: the plane's two axes
// (rows 0 and 1 of its matrix, row 3 its centre) and its width and height come through
// the attribute program, or the particle is a point that draws nothing.
constexpr float kFacingPlaneSize = 0.5f;

void AddKindFace(fixtures::ParticleElementDesc& desc) {
    desc.width = desc.height = kFacingPlaneSize;
    desc.attributes.insert(desc.attributes.end(), {{5, kPlaneMatrix}, {33, kPlaneWidth}, {34, kPlaneHeight}});
    // After the clock: the world matrix at the emitter instead of the bare centre, then
    // the sizes the source scales.
    desc.program = {{0, 1}, {1, 8}, {6, 2}, {5, 0}};
}

// The mesh particles are coins: flat boxes 16 cm across drawn as the coin meshes of the
// effect mesh file, finer near the view (levels up to 6 m, 15 m, then the coarsest).
constexpr std::uint16_t kMeshRecordKind = 6;
// Draw mode 128 is program 58, the first of the mesh-instance passes.
constexpr std::uint8_t kMeshDrawMode = 128;
constexpr std::uint8_t kMeshDrawBytes = 136;
constexpr float kCoinHalfWidth = 0.08f, kCoinHalfThickness = 0.01f;
constexpr std::uint32_t kCoinMeshFirst = 1; // after the quad
constexpr std::uint32_t kCoinSegments[] = {16, 8, 4};

void MakeCoinMeshes(fixtures::ParticleElementDesc& desc, const fixtures::ParticleElementDesc& look) {
    desc.material = {};
    // The coins take the effect's colour (its gold); the mesh pass draws them untextured.
    desc.colour = look.colour;
    desc.material[0] = kMeshRecordKind;
    desc.material[4] = kMeshDrawBytes;
    desc.material[10] = kMeshDrawMode;
    desc.width = desc.height = kCoinHalfWidth;
    desc.templateFloats.push_back({60, kCoinHalfThickness});
    desc.meshMode = 0;
    desc.meshThresholds = {6.0f, 15.0f, 30.0f};
    for (std::uint32_t level = 0; level < std::size(kCoinSegments); ++level)
        desc.meshIndices.push_back(static_cast<std::int32_t>(kCoinMeshFirst + level));
}

// "into <name>": the block's element of that kind, added the first time a source of
// the block names it; -1 for an unknown name. The GPU machines' form of an element that
// has one goes to `gpuForms` with its index.
std::int32_t EffectElementInto(const std::string& name, fixtures::ParticleBlockDesc* block, GpuForms* gpuForms,
                               const fixtures::ParticleElementDesc& look) {
    if (name == "carrier" || name == "emitter-group") {
        const std::int32_t kind = name == "carrier" ? 3 : 8;
        std::vector<fixtures::ParticleItemDesc>& elements = block->items[2];
        for (std::size_t k = 0; k < elements.size(); ++k)
            if (elements[k].kind == kind) return static_cast<std::int32_t>(k);
        elements.push_back(fixtures::MakeGroupElement(
            kind == 3 ? fixtures::MakeSparkCarrierDesc(kEffectGroupCapacity, kEffectSparksPerSecond, kEffectSparkLife)
                      : fixtures::MakeChainGroupDesc(kEffectGroupCapacity, kEffectLinksPerSecond, kEffectLinkLife)));
        return static_cast<std::int32_t>(elements.size() - 1);
    }
    for (const EffectElementName& e : kEffectElementNames) {
        if (name != e.name) continue;
        std::vector<fixtures::ParticleItemDesc>& elements = block->items[2];
        for (std::size_t k = 0; k < elements.size(); ++k)
            if (elements[k].kind == e.kind) return static_cast<std::int32_t>(k);
        fixtures::ParticleElementDesc desc = fixtures::MakeMortalKindDesc(e.kind, kEffectKindCapacity, kEffectTrailSamples);
        if (e.kind == 7) MakeCoinMeshes(desc, look);
        if (e.kind >= 4 && e.kind <= 6) AddTrailLook(desc, look);
        if (e.kind >= 4 && e.kind <= 7) AddKindDrift(desc);
        const bool turns = name == "turning-plane";
        if (turns) AddKindTurn(desc);
        else if (e.kind == 2) AddKindFace(desc);
        AddKindFade(desc);
        elements.push_back(fixtures::MakeParticleElement(desc));
        if (turns) {
            desc.flags |= kEffectElementFlagGpu;
            desc.material[kMaterialCategoryAt] = kAdditiveCategory;
            gpuForms->push_back({elements.size() - 1, fixtures::MakeParticleElement(desc)});
        }
        return static_cast<std::int32_t>(elements.size() - 1);
    }
    return -1;
}

// Reads the optional "into <name>" that ends an emission.
bool ParseEffectTarget(std::istringstream& in, fixtures::EmissionSourceDesc* source, fixtures::ParticleBlockDesc* block,
                       GpuForms* gpuForms, const fixtures::ParticleElementDesc& look) {
    std::string name;
    if (!(in >> name)) return false;
    source->element = EffectElementInto(name, block, gpuForms, look);
    return source->element >= 0;
}

// One emission: "burst <count> <life>" (a burst item the game fires when it plays the
// effect) or "<shape> <per second> <life> [spread] [follow]" (a continuous emitter;
// spread places one step's particles along its motion, follow hangs it on the
// container).
// "wide" and "high" on a continuous emission: its shape spans 12 m (at 0.12 a unit) and
// is lifted 3 m above the effect's origin, into the view of a camera behind the unit.
constexpr float kWideShapeScale = 0.12f;
constexpr float kHighShapeLift = 3.0f;
constexpr float kTallShapeScale = 0.03f, kTallShapeLift = 2.0f;

// `emitting` is the time a timed effect's continuous emitters emit (negative: for as long
// as the effect plays); `longestLife` grows to the longest life of what this emission makes.
bool ParseEffectEmission(const std::string& text, float emitting, fixtures::ParticleBlockDesc* block, GpuForms* gpuForms,
                         float* longestLife, const fixtures::ParticleElementDesc& look) {
    std::istringstream in(text);
    std::string head, rate, life, option;
    in >> head >> rate >> life;
    float perSecond = 0, seconds = 0;
    if (!ParseEffectSeconds(rate, &perSecond) || !ParseEffectSeconds(life, &seconds) || perSecond < 0 || seconds <= 0)
        return false;
    fixtures::EmissionSourceDesc source;
    source.param4 = fixtures::ScalarConstantCode(seconds);
    // A group's particles throw their own particles until they die.
    const float thrown = text.find(" into carrier") != std::string::npos         ? kEffectSparkLife
                         : text.find(" into emitter-group") != std::string::npos ? kEffectLinkLife
                                                                                 : 0.0f;
    *longestLife = std::fmax(*longestLife, seconds + thrown);
    if (head == "burst") {
        source.rate = fixtures::ScalarConstantCode(perSecond);
        std::string option;
        if (in >> option && (option != "into" || !ParseEffectTarget(in, &source, block, gpuForms, look))) return false;
        block->items[1].push_back(fixtures::MakeBurstItem(source));
        return in.eof() || (in >> std::ws).eof();
    }
    fixtures::ParticleEmitterDesc emitter;
    if (!ParseEffectShape(head, &emitter.shape.kind)) return false;
    // The shapes' sizes are 100 units and the effects are in metres: at a hundredth an
    // effect is a metre or so across, as big as the fighter it hangs on.
    for (int axis = 0; axis < 3; ++axis) emitter.shape.matrix[5 * axis] = 0.01f;
    emitter.rate = perSecond;
    source.rate = fixtures::ScalarRandomRangeCode(1.0f, 0.5f);
    source.flags = 1; // particles face away from the shape's centre
    while (in >> option) {
        if (option == "spread") emitter.flags |= kEffectEmitterFlagSpread;
        else if (option == "wide") {
            // Twelve metres across and flat: the weather around a unit and its camera.
            emitter.shape.matrix[0] = emitter.shape.matrix[10] = kWideShapeScale;
        } else if (option == "high")
            emitter.shape.matrix[13] = kHighShapeLift;
        else if (option == "tall") {
            // Three metres of height from half a metre up: drops in every part of the air
            // a camera behind the unit sees, not only where they were born.
            emitter.shape.matrix[5] = kTallShapeScale;
            emitter.shape.matrix[13] = kTallShapeLift;
        }
        else if (option == "follow") emitter.slotA = kEffectContainerSlot;
        else if (option == "inherits") {
            // The particles carry on with the emitter's own motion: a blade off a swung
            // hand keeps sweeping along the swing's arc.
            source.flags |= kEffectSourceFlagInheritVelocity;
            source.inheritFactor = 1.0f;
        } else if (option == "above" || option == "falls" || option == "swirls" || option == "turbulent" ||
                 option == "tumbles" || option == "gpu" || option == "streaks" || option == "collides" ||
                 option == "bounces" || option == "billows" || option == "lights" || option == "spots")
            continue; // the sprite's options
        else if (option != "into" || !ParseEffectTarget(in, &source, block, gpuForms, look)) return false;
    }
    emitter.sources.push_back(source);
    // An effect with a fade is stopped softly by fading out: its emitters thin with the
    // fade and fall silent, so it ends once its last particles have died (an aura stopped
    // as its state ends is given up then, not kept emitting until the scene ends).
    emitter.fadesWithBlock = block->fadeMode != 0;
    AddEmitterSpeedPulse(emitter);
    if (!(emitting < 0.0f)) AddEmitterEnd(emitter, emitting);
    block->items[0].push_back(fixtures::MakeParticleEmitter(emitter));
    return true;
}

bool ParseEffectEmissions(const std::string& text, float emitting, fixtures::ParticleBlockDesc* block, GpuForms* gpuForms,
                          float* longestLife, const fixtures::ParticleElementDesc& look) {
    if (text == "none") return true;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t plus = text.find(" + ", begin);
        const std::string one = text.substr(begin, plus == std::string::npos ? std::string::npos : plus - begin);
        if (!ParseEffectEmission(one, emitting, block, gpuForms, longestLife, look)) return false;
        if (plus == std::string::npos) break;
        begin = plus + 3;
    }
    return true;
}


// "none", "linear <s>" or "decay <s>".
bool ParseEffectFade(const std::string& text, fixtures::ParticleBlockDesc* block) {
    if (text == "none") return true;
    std::istringstream in(text);
    std::string mode, seconds;
    in >> mode >> seconds;
    float duration = 0;
    if ((mode != "linear" && mode != "decay") || !ParseEffectSeconds(seconds, &duration) || !(duration > 0)) return false;
    block->fadeMode = mode == "linear" ? 1 : 2;
    block->fadeDuration = duration;
    return true;
}

bool ParseEffectWarmUp(const std::string& text, fixtures::ParticleBlockDesc* block) {
    if (text == "none") return true;
    std::istringstream in(text);
    std::string steps, seconds;
    in >> steps >> seconds;
    std::int64_t count = 0;
    float stepTime = 0;
    if (!ParseSourceNumber(steps, 1, 600, &count) || !ParseEffectSeconds(seconds, &stepTime) || stepTime < 0) return false;
    block->warmUpSteps = static_cast<std::uint32_t>(count);
    block->warmUpStepTime = stepTime;
    return true;
}

fixtures::Bytes EffectIdWords(const std::vector<std::uint32_t>& words) {
    fixtures::ByteWriter w;
    for (std::uint32_t v : words) w.U32(v);
    return w.Take();
}

// The effect textures: 2 x 2 atlases of 64-pixel cells, white with the shape in the
// alpha (every blend word the effects use weighs the source by its alpha), so the
// sprite's own colour tints them. The sprites show the cells in turn.
constexpr std::uint32_t kEffectAtlasLog2 = 7;
constexpr std::uint32_t kEffectAtlasCell = 64;

// Texture 0, a glow: soft disc, disc with a hot core, four-pointed sparkle, soft ring.
// Texture 1, a puff: lumpy clouds of four sizes (dust, smoke, debris).
float EffectCellAlpha(std::uint32_t texture, std::uint32_t cell, float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const auto soft = [](float d, float edge) { return d >= edge ? 0.0f : (1.0f - d / edge) * (1.0f - d / edge); };
    if (texture == 0) {
        switch (cell) {
        case 0: return soft(r, 1.0f);
        case 1: return std::fmin(1.0f, soft(r, 0.9f) * 0.6f + soft(r, 0.35f));
        case 2: {
            const float arms = soft(std::fabs(x) * 6.0f + std::fabs(y), 1.0f) + soft(std::fabs(y) * 6.0f + std::fabs(x), 1.0f);
            return std::fmin(1.0f, arms + soft(r, 0.4f));
        }
        default: return soft(std::fabs(r - 0.6f), 0.3f);
        }
    }
    const float lumps = 0.8f + 0.2f * std::sin(5.0f * std::atan2(y, x) + static_cast<float>(cell) * 1.7f);
    return soft(r, (0.55f + 0.15f * static_cast<float>(cell)) * lumps) * 0.85f;
}

fixtures::Bytes AtlasTextureFile(std::uint32_t texture) {
    const std::uint32_t side = 1u << kEffectAtlasLog2;
    fixtures::G1tFile file;
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, kEffectAtlasLog2, kEffectAtlasLog2, 1);
    fixtures::Bytes pixels;
    pixels.reserve(std::size_t{side} * side * 4);
    for (std::uint32_t py = 0; py < side; ++py)
        for (std::uint32_t px = 0; px < side; ++px) {
            const std::uint32_t cell = (py / kEffectAtlasCell) * 2 + px / kEffectAtlasCell;
            const float half = 0.5f * static_cast<float>(kEffectAtlasCell);
            const float x = (static_cast<float>(px % kEffectAtlasCell) + 0.5f - half) / half;
            const float y = (static_cast<float>(py % kEffectAtlasCell) + 0.5f - half) / half;
            const float a = std::fmax(0.0f, std::fmin(1.0f, EffectCellAlpha(texture, cell, x, y)));
            pixels.insert(pixels.end(), {255, 255, 255, static_cast<std::uint8_t>(std::lround(255.0f * a))});
        }
    t.pixels = pixels;
    file.textures.push_back(t);
    return fixtures::WriteG1t(file);
}



// The stage effect numbers the stages' objects name: the effect each plays (2420 + its
// offset) and the light it carries (colour and range presets, 255 none; the intensity
// preset). None has a sound or a pooled firing yet.
struct StageEffectRow {
    std::uint32_t number;
    std::int16_t offset;
    std::uint8_t colour, range;
    std::int8_t intensity;
};
constexpr StageEffectRow kStageEffectRows[] = {
    {40, 20, 11, 1, 12},   // the camp cauldron's brew, over a flickering fire's glow
    {41, 21, 255, 255, 0}, // the camp cauldron's finished brew
    {42, 22, 255, 255, 0}, // the dust the story field's gust blows off its marker stone
    {43, 20, 11, 1, 13},   // the story fight's fire: flames over a warm light that flickers
    {44, 23, 255, 255, 0}, // the lantern by the story fight: its effect's own spot light
};

fixtures::Bytes StageEffectTables() {
    fixtures::ByteWriter w;
    const std::uint32_t effects = 12, lights = effects + kStageEffectNumbers * 8;
    w.U32(2).U32(effects).U32(lights);
    const auto row = [](std::uint32_t n) -> const StageEffectRow* {
        for (const StageEffectRow& r : kStageEffectRows)
            if (r.number == n) return &r;
        return nullptr;
    };
    // The rest: no effect, no sound, and light presets no light is made of.
    for (std::uint32_t n = 0; n < kStageEffectNumbers; ++n) w.I16(row(n) != nullptr ? row(n)->offset : -1).U8(255).U8(0).U8(0).Fill(3);
    for (std::uint32_t n = 0; n < kStageEffectNumbers; ++n) {
        const StageEffectRow* r = row(n);
        w.U8(r != nullptr ? r->colour : 255).U8(r != nullptr ? r->range : 255).I8(r != nullptr ? r->intensity : 0).U8(0);
    }
    return w.Take();
}

} // namespace

fixtures::Bytes EffectAtlasTexture(std::uint32_t texture) { return AtlasTextureFile(texture); }

// The sprite kinds a look may name: their primitive types draw through the effect
// shader's soft (17), distorting (29) and lit (46) passes.
namespace {

struct EffectSpriteKind {
    const char* name;
    std::uint16_t type;
};
constexpr EffectSpriteKind kEffectSpriteKinds[] = {{"soft", 19}, {"distorts", 23}, {"lit", 36}};
constexpr std::size_t kMaterialTypeAt = 10;

} // namespace

// "<texture> <red> <green> <blue> [soft|distorts|lit]": the atlas the effect's sprites
// draw, their colour and the kind of sprite (plain without one).
bool ParseEffectLook(const std::string& text, fixtures::ParticleElementDesc* sprite, std::uint32_t* texture) {
    std::istringstream in(text);
    std::string fields[4];
    std::int64_t v[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!(in >> fields[i]) || !ParseSourceNumber(fields[i], 0, i == 0 ? kEffectTextureCount - 1 : 255, &v[i]))
            return false;
    std::string kind;
    if (in >> kind) {
        const EffectSpriteKind* found = nullptr;
        for (const EffectSpriteKind& k : kEffectSpriteKinds)
            if (kind == k.name) found = &k;
        if (found == nullptr) return false;
        sprite->material[kMaterialTypeAt] = static_cast<std::uint8_t>(found->type & 0xFFu);
        sprite->material[kMaterialTypeAt + 1] = static_cast<std::uint8_t>(found->type >> 8);
    }
    if (!(in >> std::ws).eof()) return false;
    *texture = static_cast<std::uint32_t>(v[0]);
    sprite->material[12] = static_cast<std::uint8_t>(v[0]);
    sprite->colour = {static_cast<std::uint8_t>(v[3]), static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[1]), 255};
    return true;
}

bool ReadEffectSources(const std::string& sourceFolder, std::vector<EffectSource>& effects, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(sourceFolder + "/effects/effects.txt", lines, error)) return false;
    for (const SourceLine& line : lines) {
        const auto fail = [&](const char* what) {
            error = line.where + ": " + what;
            return false;
        };
        if (line.fields.size() != 9) return fail("expected 9 fields");
        std::int64_t id = 0, children = 0;
        float endTime = 0, startDelay = 0;
        fixtures::ParticleBlockDesc block;
        const std::string& emission = line.fields[6];
        const auto has = [&emission](const char* option) { return emission.find(option) != std::string::npos; };
        // The sprite of each variant: the GPU's moves by the forces its programs carry.
        const auto makeSprite = [&](bool gpu, fixtures::ParticleBlockDesc& into) {
            fixtures::ParticleElementDesc sprite = fixtures::MakeFadingSpriteDesc(kEffectSpriteCapacity);
            if (has(" above")) AddSpriteKillArea(sprite);
            if (has(" falls")) AddSpriteFall(sprite, has(" turbulent"), has(" tumbles"), gpu);
            if (has(" swirls")) AddSpriteSwirl(sprite, into);
            if (has(" streaks")) AddSpriteStreaks(sprite);
            if (has(" billows")) AddSpriteBillows(sprite);
            return sprite;
        };
        fixtures::ParticleElementDesc sprite = makeSprite(false, block);
        // The block's field items are the CPU sprite's: the GPU's links the same first one.
        fixtures::ParticleBlockDesc gpuFields;
        fixtures::ParticleElementDesc gpuSprite = makeSprite(true, gpuFields);
        std::uint32_t texture = 0;
        // " half" closing the look: drawn at half resolution and composited back.
        std::string look = line.fields[7];
        const bool halfSize = look.size() > 5 && look.compare(look.size() - 5, 5, " half") == 0;
        if (halfSize) look.erase(look.size() - 5);
        if (!ParseEffectLook(look, &sprite, &texture) || !ParseEffectLook(look, &gpuSprite, &texture))
            return fail("bad look");
        block.items[2].push_back(fixtures::MakeParticleElement(sprite));
        gpuSprite.flags |= kEffectElementFlagGpu;
        gpuSprite.material[kMaterialCategoryAt] = kAdditiveCategory;
        const bool onGpu = has(" gpu");
        // Only the GPU programs collide with the scene's depth.
        if (has(" collides") && !onGpu) return fail("collides without gpu");
        if (has(" bounces") && !has(" collides")) return fail("bounces without collides");
        if (has(" collides")) AddSpriteDepthCollision(gpuSprite, has(" bounces"));
        // Only GPU particles carry lights; theirs stand where the sprites are drawn.
        const bool lights = has(" lights");
        if (lights && !onGpu) return fail("lights without gpu");
        const bool spots = has(" spots");
        if (spots && !onGpu) return fail("spots without gpu");
        // The sprite hands its particles to one light element.
        if (lights && spots) return fail("lights and spots");
        if (lights || spots) gpuSprite.attributes.push_back({6, 80});
        if (!ParseSourceNumber(line.fields[0], 0, kEffectIdCount - 1, &id)) return fail("bad effect id");
        if (!ParseEffectSeconds(line.fields[1], &endTime) || !ParseEffectSeconds(line.fields[2], &startDelay))
            return fail("bad time");
        if (!ParseSourceNumber(line.fields[3], 1, 8, &children)) return fail("bad particle effect count");
        if (!ParseEffectFade(line.fields[4], &block)) return fail("bad fade");
        if (!ParseEffectWarmUp(line.fields[5], &block)) return fail("bad warm-up");
        GpuForms gpuForms;
        // A timed effect emits until its end time on its own clock, which runs from before
        // its start delay; its container ends once the last particles have died.
        const bool timed = !(endTime < 0.0f);
        if (timed && !(endTime > startDelay)) return fail("end time not after the start delay");
        float longestLife = 0.0f;
        if (!ParseEffectEmissions(line.fields[6], timed ? endTime - startDelay : -1.0f, &block, &gpuForms, &longestLife,
                                  sprite))
            return fail("bad emission");
        const float containerEnd = timed ? endTime + longestLife : endTime;

        for (const EffectSource& e : effects)
            if (e.id == id) return fail("effect id twice");
        EffectSource effect;
        effect.id = static_cast<std::uint32_t>(id);
        effect.texture = texture;
        fixtures::EffectContainerDesc container =
            fixtures::MakeEffectContainer(static_cast<std::uint32_t>(children), {0.0f, startDelay, containerEnd, 1});
        for (fixtures::EffectChildDesc& child : container.children) child.block = block;
        effect.desc.containers.push_back(container);
        if (onGpu) {
            fixtures::ParticleBlockDesc gpuBlock = block;
            gpuBlock.items[2][0] = fixtures::MakeParticleElement(gpuSprite);
            for (auto& [index, item] : gpuForms) gpuBlock.items[2][index] = std::move(item);
            if (lights) AddSpriteLights(gpuBlock, sprite.colour);
            if (spots) AddSpriteSpotLight(gpuBlock, sprite.colour);
            for (fixtures::EffectChildDesc& child : container.children) child.block = gpuBlock;
        }
        effect.gpuDesc.containers.push_back(container);
        // The half-resolution pass takes an effect whose first particle effect leads its
        // header with 1.0 and whose attribute word has byte 1 of 2.
        effect.halfSize = halfSize;
        if (halfSize)
            for (fixtures::EffectDataDesc* desc : {&effect.desc, &effect.gpuDesc}) {
                const float lead = 1.0f;
                std::memcpy(desc->containers[0].children[0].header.data(), &lead, sizeof(lead));
            }
        effects.push_back(effect);
    }
    return true;
}

fixtures::Bytes DefaultEffectMeshFile() {
    fixtures::EffectMeshDesc desc;
    fixtures::EffectMeshGeometryDesc quad;
    quad.vertexCount = 4;
    fixtures::ByteWriter corners;
    for (float c : {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f}) corners.F32(c);
    quad.vertices = corners.Take();
    quad.indices = {0, 1, 2, 2, 1, 3};
    desc.geometries.push_back(quad);
    desc.parts.push_back({0, 4, 0, 0, 0, 6});
    // The coin at three levels of detail: a disc of unit radius in the box's x-y plane,
    // fanned from its centre, with 16, 8 and 4 segments.
    for (std::uint32_t segments : kCoinSegments) {
        fixtures::EffectMeshGeometryDesc coin;
        coin.vertexCount = segments + 1;
        fixtures::ByteWriter rim;
        rim.F32(0.0f).F32(0.0f).F32(0.0f);
        for (std::uint32_t k = 0; k < segments; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(segments);
            rim.F32(std::cos(a)).F32(std::sin(a)).F32(0.0f);
        }
        coin.vertices = rim.Take();
        coin.indices.clear();
        for (std::uint32_t k = 0; k < segments; ++k) coin.indices.insert(coin.indices.end(), {0, 1 + k, 1 + (k + 1) % segments});
        desc.parts.push_back({static_cast<std::uint32_t>(desc.geometries.size()), 4, 0, 0, 0,
                              static_cast<std::uint16_t>(3 * segments)});
        desc.geometries.push_back(coin);
    }
    return fixtures::WriteEffectMesh(desc);
}

bool WriteEffectFiles(const std::string& sourceFolder, EntrySink& sink) {
    std::vector<EffectSource> effects;
    std::string error;
    if (!ReadEffectSources(sourceFolder, effects, error)) return sink.Fail(error);
    std::vector<fixtures::Bytes> items(kEffectIdCount);
    std::vector<std::uint32_t> attributes(kEffectIdCount, 0);
    fixtures::Bytes needs(std::size_t{kEffectIdCount} * kEffectNeedRecordBytes, 0);
    fixtures::ByteWriter textureUse;
    // Variant 0 (4369) is the GPU machines', variant 1 (4370) the CPU-only ones'.
    std::vector<fixtures::Bytes> gpuItems(kEffectIdCount);
    for (const EffectSource& effect : effects) {
        textureUse.I16(static_cast<std::int16_t>(effect.texture)).I16(static_cast<std::int16_t>(effect.id));
        const fixtures::Bytes data = fixtures::WriteEffectData(effect.desc);
        items[effect.id] = fixtures::BuildChunkedZlib(data.data(), data.size(), kEntryChunkSize);
        const fixtures::Bytes gpuData = fixtures::WriteEffectData(effect.gpuDesc);
        gpuItems[effect.id] = fixtures::BuildChunkedZlib(gpuData.data(), gpuData.size(), kEntryChunkSize);
        // Needed in a battle of a combat scene (bit 0) and of a scene without combat (bit 1).
        needs[std::size_t{effect.id} * kEffectNeedRecordBytes] |= 3;
        if (effect.halfSize) attributes[effect.id] |= kHalfSizeAttribute;
    }
    for (std::uint32_t id : kPooledEffectIds) attributes[id] |= kPooledAttribute;
    const fixtures::Bytes textureUseBytes = textureUse.Take();
    fixtures::Bytes packed[2];
    for (int variant = 0; variant < 2; ++variant) {
        fixtures::PackedContainerWriter container(0);
        for (fixtures::Bytes& item : variant == 0 ? gpuItems : items) container.Add(std::move(item));
        packed[variant] = container.Build();
    }
    bool ok = sink.PutRaw(Writer::EffectFiles, kEffectAttributeTableId, EffectIdWords(attributes)) &&
              sink.PutRaw(Writer::EffectFiles, kEffectNeedTableId, needs) &&
              sink.PutRaw(Writer::EffectFiles, kStageEffectTableId, StageEffectTables());
    // The variants differ only in the effects marked "gpu"; meshes and texture uses alike.
    for (int variant = 0; ok && variant < 2; ++variant) {
        ok = sink.PutRaw(Writer::EffectFiles, kEffectTextureUseIds[variant], textureUseBytes) &&
             sink.PutRaw(Writer::EffectFiles, kEffectDataIds[variant], packed[variant]) &&
             sink.PutRaw(Writer::EffectFiles, kEffectMeshIds[variant], DefaultEffectMeshFile());
    }
    // Every texture in the first container; the others are empty but present, as the
    // loader reads all eight.
    fixtures::PackedContainerWriter atlases(0);
    for (std::uint32_t t = 0; t < kEffectTextureCount; ++t) atlases.Add(AtlasTextureFile(t));
    const fixtures::Bytes empty = fixtures::PackedContainerWriter(0).Build();
    for (std::uint32_t id = kEffectTextureFirstId; ok && id <= kEffectTextureLastId; ++id)
        ok = sink.PutRaw(Writer::EffectFiles, id, id == kEffectTextureFirstId ? atlases.Build() : empty);
    return ok;
}

} // namespace datagen
