#pragma once
// Particle attributes: where each of the 76 numbered attributes lies in an element's
// particles (its offset table), the template particle holding their starting bytes,
// and the attribute program, a list of (operation, argument) pairs from the effect
// data that fills a new particle forwards and writes derived values back, last entry
// first, when the particle is deselected.
#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kAttributeIdCount = 76;
constexpr std::uint32_t kAttributeOperationCount = 20;

extern const std::int32_t AttributeTwinMap[kAttributeIdCount];

// The spawn's inputs as the emitter hands them over; any pointer may be null (no
// source: neutral parameters; no parent: world = spawn frame).
struct S_PARTICLE_SPAWN_CONTEXT {
    const std::uint8_t* source;
    const float* matrix;   // 4x4, rows, row 3 the translation
    const float* position; // 4 floats
    std::uint8_t* parentLink;
};

// Parameters of the emitting source the program reads.
enum class EmissionSourceParam : std::uint32_t {
    kScale,
    kMass,
    kParam4,
    kParam29,
    kParam30,
    kParam31,
    kParam32,
    kParam40,
    kColorScaleR,
    kColorScaleG,
    kColorScaleB,
    kColorScaleA,
    kBirthFrame,
    kRandomStart,
};
// The source's parameter expressions, evaluated in its emission's context; without a
// source (or an expression) the neutral value: scales and mass 1, the rest 0.
float EmissionSourceValue(const std::uint8_t* source, EmissionSourceParam param);

// Null for an absent attribute; the template leaves out the gap bytes after the split.
std::uint8_t* TemplateAttributeAddress(std::uint8_t* element, std::uint32_t attribute);

void InitParticleAttributes(std::uint8_t* program, std::uint8_t* element, std::uint8_t* particle,
                            const std::uint8_t* source, const float* matrix, const float* position,
                            std::uint8_t* parentLink);
void FinishParticleAttributes(std::uint8_t* program, std::uint8_t* element, std::uint8_t* particle);

// Colour bytes B, G, R, A from floats R, G, B, A in 0..1 (rounded, clamped).
void PackColorFloats(std::uint8_t* bytes, const float* rgba);
float ColorByteToFloat(std::uint8_t byte);
std::uint8_t ColorFloatToByte(float value);

// Load check of an element's program against its particle layout: every operation
// built and its argument inside its sub-table, every attribute it touches present and
// inside the particle, the layout's fixed places inside the particle and the records
// it reads inside [blockBegin, programEnd), the end of the bytes the program may occupy.
bool VerifyAttributeProgram(const std::uint8_t* element, const std::uint8_t* program, const std::uint8_t* blockBegin,
                            const std::uint8_t* programEnd, std::uint32_t particleSize);

} // namespace fzgl
