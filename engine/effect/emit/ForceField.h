#pragma once
// Force fields: for any point, a force that moves particles (a uniform wind, a point's
// pull, a dipole, a line, a vortex, noise turbulence, a swirl), or a composite of such
// fields placed together under one tracker. Kinds 10-19 are the masked forms, weighed by
// a field of FalloffField.h. The top-level ones are the items of a particle block's
// fourth table; their value operators animate their parameters. Records are used in
// place and must have passed VerifyForceFieldItem.
#include <cstdint>

namespace fzgl {

struct S_EFFECT_PARAM_VALUE;

namespace forcefield {
constexpr std::uint32_t kKind = 4;
constexpr std::uint32_t kInitialised = 8;
constexpr std::uint32_t kTime = 16;
constexpr std::uint32_t kOperatorCount = 20;
constexpr std::uint32_t kOperatorLinks = 24;
constexpr std::uint32_t kMask = 28;
constexpr std::uint32_t kParams = 32;
// Composites.
constexpr std::uint32_t kTrackerLink = 32;
constexpr std::uint32_t kBlockLink = 36;
constexpr std::uint32_t kChildCount = 44;
constexpr std::uint32_t kChildLinks = 48;
} // namespace forcefield

enum ForceFieldKind : std::int32_t {
    CompositeField, UniformField, PointField, DipoleField, LineField, LineDipoleField, VortexField, NoiseField,
    Noise4DField, SwirlField,
};
inline constexpr std::int32_t kForceFieldKindCount = 20;
inline constexpr std::uint32_t kForceFieldMaxDepth = 16;
inline constexpr std::uint32_t kForceFieldMaxChildren = 16;

struct ForceFieldOps {
    void (*evaluate)(const std::uint8_t* field, float* out, const float* point);
    void (*reset)(std::uint8_t* field);
    void (*update)(std::uint8_t* field, float dt);
};
extern const ForceFieldOps ForceFieldOpTable[kForceFieldKindCount];

void EvaluateForceField(const std::uint8_t* field, float* out, const float* point);
void ResetForceField(std::uint8_t* field);
void UpdateForceField(std::uint8_t* field, float dt);
void InitForceFieldItem(std::uint8_t* item);
// Parameter ids 17-20 set the tracker's source A slot, A joint, B slot, B joint from the
// record's integer, then resolve the sources again through the item's effect; other ids
// and items without a tracker do nothing. Command 6 of a top-level item.
void SetForceFieldSource(std::uint8_t* item, S_EFFECT_PARAM_VALUE* record);
void UpdateForceFieldItem(std::uint8_t* item, float dt);
// A top-level item's commands: 1 starts it again, 6 sets its tracker's sources;
// `argument` points at the argument slot.
void ForceFieldItemCommand(std::uint8_t* item, std::uint32_t word, void* argument);

// Load check of a top-level item in its block: kinds, record sizes, children, trackers,
// masks, value operators (which may write only the parameters), octave counts.
bool VerifyForceFieldItem(const std::uint8_t* item, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd);
void ClearForceFieldRuntime(std::uint8_t* item);
// Installs the force field family into the particle block's fourth table.
void InstallForceFieldFamily();

} // namespace fzgl
