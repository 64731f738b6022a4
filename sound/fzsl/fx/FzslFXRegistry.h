/*
 * Declares the records as extern, so that the effects refer to one shared object each instead of a
 * copy per source file.
 */
#pragma once
// Registration records of the library's effects.
#include "platform/snd/AudioEffect.h"

namespace fzsl {

extern const plat::snd::RegistrationProperties kFzslLevelMeterProperties;
extern const plat::snd::RegistrationProperties kFzslSimpleLimiterProperties;
extern const plat::snd::RegistrationProperties kFzslParamEQProperties;
extern const plat::snd::RegistrationProperties kFzslLevelDetectorProperties;
extern const plat::snd::RegistrationProperties kFzslBiquadFilterProperties;

} // namespace fzsl
