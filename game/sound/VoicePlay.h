#pragma once
// The free functions streamed voices are played through (voice ids 0..3264 of the
// voice archive). Without the voice manager (no sound device) each does nothing and
// answers false, 0 or -1.
#include "engine/math/MathTypes.h"

#include <cstdint>

std::int32_t PlayVoiceAuto(std::uint32_t id, bool longFade, float volume, float pan, float value,
                           std::uint8_t flagByte);
std::int32_t PlayVoiceAtAuto(std::uint32_t id, const Vector4& position, const Vector4* velocity, float volume,
                             float value, std::uint8_t flagByte);
void PlayVoiceOnChannel(std::uint32_t channel, std::uint32_t id, bool longFade, float volume, float pan, float value,
                        std::uint8_t flagByte);
void PlayVoiceAtOnChannel(std::uint32_t channel, std::uint32_t id, const Vector4& position, const Vector4* velocity,
                          float volume, float value, std::uint8_t flagByte);
std::int32_t PlaySimpleVoice(std::uint32_t id);
bool PrepareVoiceOnChannel(std::uint32_t channel, std::uint32_t id);
void PlayPreparedVoice(std::uint32_t channel, float volume, float pan, float value, std::uint8_t flagByte);
void PlayPreparedVoiceAt(std::uint32_t channel, const Vector4& position, const Vector4* velocity, float volume,
                         float value, std::uint8_t flagByte);
void StopVoiceChannel(std::uint32_t channel, std::uint32_t fadeMs);
// A channel still loading its voice gives the load up (a channel that is not loading
// is left alone: stop it instead).
void RequestVoiceInterrupt(std::uint32_t channel);
void StopVoice();
void SetVoicePaused(std::uint32_t channel, bool pause);
void SetVoicePan(std::uint32_t channel, float pan);
float GetVoiceVolume();
bool IsVoicePlaying(std::uint32_t channel);
bool IsVoicePlayingWithoutPosition(std::uint32_t channel);
bool IsVoicePositioned(std::uint32_t channel);
bool IsVoiceStreamPaused(std::uint32_t channel);
bool IsVoiceChannelBusy(std::uint32_t channel);
bool IsAnyVoicePlaying();
bool IsAnyVoiceStreamPaused();
bool IsAnyVoiceChannelBusy();
// A play request not yet started on either channel (see CVoiceManager).
bool IsAnyVoiceRequestPending();
void SetVoiceChannelTalkFlag(std::uint32_t channel, bool on);
bool IsVoiceChannelTalkFlagSet(std::uint32_t channel);
bool HasFreeVoiceChannel();

bool CreateVoiceManager();
bool OpenVoiceArchives();
void DestroyVoiceManager();
void UpdateVoiceManager();
