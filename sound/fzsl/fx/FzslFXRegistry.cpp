/*
 * Defines the constant records that the effect constructors pass to their base by address. The
 * records differ in identifier and name and share the same flags and trailing counts.
 */
#include "sound/fzsl/fx/FzslFXRegistry.h"

namespace fzsl {

using plat::snd::RegistrationProperties;

namespace {
// Channels, rate, bits and buffer count must match; in place supported and required.
constexpr std::uint32_t kFxRegistryFlags = 0x3F;
}

// Constants at namespace scope are private to their source file by default in C++. These are
// visible to the effects only because the included header declares them extern first, so a new
// record needs its declaration there too.
const RegistrationProperties kFzslLevelMeterProperties = {
    {0x5EB8D611, 0xFF96, 0x429D, {0x83, 0x65, 0x2D, 0xDF, 0x89, 0xA7, 0xC1, 0xCD}},
    "FzslLevelMeterAPO", "", 1, 0, kFxRegistryFlags, 1, 1, 1, 1};
const RegistrationProperties kFzslSimpleLimiterProperties = {
    {0xF329383F, 0x54C4, 0x4A07, {0xA1, 0x0C, 0xD2, 0x7D, 0xD6, 0x0C, 0x05, 0x86}},
    "FzslSimpleLimiterAPO", "", 1, 0, kFxRegistryFlags, 1, 1, 1, 1};
const RegistrationProperties kFzslParamEQProperties = {
    {0x86149148, 0xA202, 0x4D0B, {0x95, 0xD7, 0x7E, 0x12, 0x4B, 0x9F, 0x88, 0x41}},
    "FzslParametricEqualizerAPO", "", 1, 0, kFxRegistryFlags, 1, 1, 1, 1};
const RegistrationProperties kFzslLevelDetectorProperties = {
    {0x961E9297, 0xCB01, 0x45B0, {0xBD, 0x09, 0xD7, 0x0C, 0x92, 0xFB, 0xC9, 0x39}},
    "FzslLevelDetectorAPO", "", 1, 0, kFxRegistryFlags, 1, 1, 1, 1};
const RegistrationProperties kFzslBiquadFilterProperties = {
    {0xA36B5CEE, 0xC873, 0x4BAE, {0xB6, 0x7D, 0x16, 0xA9, 0xB9, 0x92, 0xEA, 0xD4}},
    "FzslBiquadFilterAPO", "", 1, 0, kFxRegistryFlags, 1, 1, 1, 1};

} // namespace fzsl
