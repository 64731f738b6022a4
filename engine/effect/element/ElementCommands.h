#pragma once
// What the game sends into a running element: the command chain's shared end (play,
// reset, callbacks, proxy parameters), the draw parameters of commands 16 and 17, and the
// colour and material changes of command 6, which living particles follow in proportion.
// Commands arrive between steps of the element's block.
#include <cstdint>

namespace fzgl {

// The draw-state code bits of an element's flag word, which commands 16 and 17 carry.
inline constexpr std::uint32_t kElementDrawStateBits = 0xFu;

struct S_EFFECT_PARAM_VALUE;

// The end of every kind's command chain: 0 play or stop, 1 reset, 8 callback, 9 second
// callback value, 10 particle manager and proxy parameters.
void HandleBaseCommand(std::uint8_t* element, std::uint32_t word, void** argument);
// Slot 1 of the sprite (kind 0) and the default of the quad kinds.
void SharedHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
// Slot 6: an armed element's motion takes the callback dispatch while a callback is set.
void SharedRefreshCallback(std::uint8_t* element);
// The game's per-particle callback (element + 384, context at 392). It runs after each
// particle's motion, on the thread that steps the element's block; set it between steps.
void SetElementCallback(std::uint8_t* element, void (*callback)(std::uint8_t*, std::uint8_t*, float), void* context);

// The record of commands 16 and 17: their argument is {u32 record type, record
// pointer}; null when either is missing.
std::uint8_t* ElementParameterRecord(void** argument);

// Slot 1 with the argument pointer copied into an array of its own: a handler that
// writes into its argument slot leaves the caller's pointer as it was.
void SendElementCommand(std::uint8_t* element, std::uint32_t word, void** argument);
// Setters without table slots of their own (the particle manager and proxy parameters
// are slots 21, 23 and 24).
void SetElementSecondCallback(std::uint8_t* element, void* value, void* context);
// Flags bits 0 to 3 (the draw state).
void SetElementDrawState(std::uint8_t* element, std::uint32_t state);
// A GPU element whose particles collide through a proxy description (the depth test).
bool HasGpuProxy(std::uint8_t* element);

// Command 6 with target class 0x93: the draw record's colour channel, colour or material
// index only (what particles born afterwards copy). The colour is where the kind keeps
// its particles' colour bytes (the template is laid out as a particle).
void SetDrawColorChannel(std::uint8_t* element, S_EFFECT_PARAM_VALUE* value);
// Command 6 otherwise: the draw record's colour changes and every live particle follows
// in proportion; other ids write the mapped attribute of every live particle.
void SetColorParameter(std::uint8_t* element, S_EFFECT_PARAM_VALUE* value);
// channel 0 blue, 1 green, 2 red, 3 alpha (the colour byte's index).
void RescaleParticleColorChannel(std::uint8_t* element, std::uint32_t channel, std::uint8_t from, std::uint8_t to);
void ShiftParticleMaterialIndex(std::uint8_t* element, std::uint16_t delta);
// Command 6 of the group kinds (3 and 8): the colour (id 15) as floats into attributes
// 36 to 39, other ids into their mapped attribute, of every live particle.
void SetParticleParameter(std::uint8_t* element, S_EFFECT_PARAM_VALUE* value);

// Parameter id -> the particle attribute it writes, -1 none (ids above 33 none).
std::int32_t ParameterAttribute(std::uint32_t id);

} // namespace fzgl
