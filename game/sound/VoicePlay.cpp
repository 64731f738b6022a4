/*
 * Passes voice requests on to the one voice manager, so callers need neither hold nor test its
 * pointer. Apart from creation and destruction, a call fetches the manager afresh and keeps no
 * state here. The order is CreateVoiceManager, then OpenVoiceArchives, then the play, stop and
 * query calls with UpdateVoiceManager run alongside them, and DestroyVoiceManager last.
 */
#include "game/sound/VoicePlay.h"

#include "game/sound/VoiceManager.h"

std::int32_t PlayVoiceAuto(std::uint32_t id, bool longFade, float volume, float pan, float value,
                           std::uint8_t flagByte) {
    CVoiceManager* m = GetVoiceManager();
    // Test for a negative result before using it as a channel: -1 passed to an unsigned channel
    // parameter becomes 0xFFFFFFFF, far above the two channels there are.
    return m ? m->PlayAuto(id, longFade, volume, pan, value, flagByte) : -1;
}
std::int32_t PlayVoiceAtAuto(std::uint32_t id, const Vector4& position, const Vector4* velocity, float volume,
                             float value, std::uint8_t flagByte) {
    CVoiceManager* m = GetVoiceManager();
    return m ? m->PlayAtAuto(id, position, velocity, volume, value, flagByte) : -1;
}
void PlayVoiceOnChannel(std::uint32_t channel, std::uint32_t id, bool longFade, float volume, float pan, float value,
                        std::uint8_t flagByte) {
    // The manager's true or false is dropped here, so a caller that must know whether the voice
    // was taken has to ask about the channel afterwards.
    if (CVoiceManager* m = GetVoiceManager()) m->PlayOnChannel(channel, id, longFade, volume, pan, value, flagByte);
}
void PlayVoiceAtOnChannel(std::uint32_t channel, std::uint32_t id, const Vector4& position, const Vector4* velocity,
                          float volume, float value, std::uint8_t flagByte) {
    if (CVoiceManager* m = GetVoiceManager())
        m->PlayAtOnChannel(channel, id, position, velocity, volume, value, flagByte);
}
std::int32_t PlaySimpleVoice(std::uint32_t id) { return PlayVoiceAuto(id, true, 1.0f, 0.0f, 0.0f, 0); }
// First half of a pair: the voice is held on this channel until PlayPreparedVoice or
// PlayPreparedVoiceAt names the same channel.
bool PrepareVoiceOnChannel(std::uint32_t channel, std::uint32_t id) {
    return GetVoiceManager() && GetVoiceManager()->PrepareHeld(channel, id);
}
void PlayPreparedVoice(std::uint32_t channel, float volume, float pan, float value, std::uint8_t flagByte) {
    if (CVoiceManager* m = GetVoiceManager()) m->PlayPrepared(channel, volume, pan, value, flagByte);
}
void PlayPreparedVoiceAt(std::uint32_t channel, const Vector4& position, const Vector4* velocity, float volume,
                         float value, std::uint8_t flagByte) {
    if (CVoiceManager* m = GetVoiceManager()) m->PlayPreparedAt(channel, position, velocity, volume, value, flagByte);
}
void StopVoiceChannel(std::uint32_t channel, std::uint32_t fadeMs) {
    if (CVoiceManager* m = GetVoiceManager()) m->StopChannel(channel, fadeMs);
}
void RequestVoiceInterrupt(std::uint32_t channel) {
    if (CVoiceManager* m = GetVoiceManager()) m->RequestInterrupt(channel);
}
void StopVoice() {
    if (CVoiceManager* m = GetVoiceManager()) m->StopAll();
}
void SetVoicePaused(std::uint32_t channel, bool pause) {
    if (CVoiceManager* m = GetVoiceManager()) m->SetPaused(channel, pause);
}
void SetVoicePan(std::uint32_t channel, float pan) {
    if (CVoiceManager* m = GetVoiceManager()) m->SetPan(channel, pan);
}
// Without a manager the answer is 0, the same as for a volume turned right down; a new manager
// begins at 1.
float GetVoiceVolume() { return GetVoiceManager() ? GetVoiceManager()->GetVoiceVolume() : 0.0f; }
// False without a manager, so a wait for the voice's end finishes at once when there is no sound.
bool IsVoicePlaying(std::uint32_t channel) { return GetVoiceManager() && GetVoiceManager()->IsChannelActive(channel); }
bool IsVoicePlayingWithoutPosition(std::uint32_t channel) {
    return GetVoiceManager() && GetVoiceManager()->IsPlayingWithoutPosition(channel);
}
bool IsVoicePositioned(std::uint32_t channel) { return GetVoiceManager() && GetVoiceManager()->IsPositioned(channel); }
bool IsVoiceStreamPaused(std::uint32_t channel) {
    return GetVoiceManager() && GetVoiceManager()->IsStreamPaused(channel);
}
bool IsVoiceChannelBusy(std::uint32_t channel) { return GetVoiceManager() && GetVoiceManager()->IsBusy(channel); }
bool IsAnyVoicePlaying() { return GetVoiceManager() && GetVoiceManager()->IsAnyActive(); }
bool IsAnyVoiceStreamPaused() { return GetVoiceManager() && GetVoiceManager()->IsAnyStreamPaused(); }
bool IsAnyVoiceChannelBusy() { return GetVoiceManager() && GetVoiceManager()->IsAnyBusy(); }
bool IsAnyVoiceRequestPending() { return GetVoiceManager() && GetVoiceManager()->IsAnyRequestPending(); }
void SetVoiceChannelTalkFlag(std::uint32_t channel, bool on) {
    if (CVoiceManager* m = GetVoiceManager()) m->SetTalkFlag(channel, on);
}
bool IsVoiceChannelTalkFlagSet(std::uint32_t channel) {
    return GetVoiceManager() && GetVoiceManager()->IsTalkFlagSet(channel);
}
// Channel 0 is a valid find, hence the test for 0 or more. A loop that waits here for a free
// channel would not end without a manager.
bool HasFreeVoiceChannel() { return GetVoiceManager() && GetVoiceManager()->FindFreeChannel() >= 0; }

// Initialize returns nothing, so true means only that the object was made.
bool CreateVoiceManager() {
    CVoiceManager* m = CVoiceManager::CreateObject();
    if (!m) return false;
    m->Initialize();
    return true;
}
bool OpenVoiceArchives() { return GetVoiceManager() && GetVoiceManager()->OpenArchives(); }
void DestroyVoiceManager() { CVoiceManager::DestroyObject(); }
void UpdateVoiceManager() {
    if (CVoiceManager* m = GetVoiceManager()) m->Update();
}
