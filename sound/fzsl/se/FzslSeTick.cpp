// The per-update step: the master fade, slot volumes, every instance updated, then
// updated again while the finished ones are reclaimed, all in one operation set.
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/se/FzslSeEngine.h"

#include <algorithm>
#include <cmath>

namespace fzsl::impl::se {

using namespace plat::snd;

namespace {

// 0 means no filtering, so it never counts as the lower cutoff.
std::uint32_t SeTickLowerCutoff(std::uint32_t current, std::uint32_t candidate) {
    // With 0 as no filter, 0 and 5000 give 5000, 8000 and 5000 give 5000, and two zeros give 0.
    if (candidate == 0) return current;
    return (current == 0 || candidate < current) ? candidate : current;
}

} // namespace

// Writes the instance's and the voice's settings to the mixer voice. A 3D instance ignores the
// change bits and writes its volume, pitch, pan and cutoff on each call, as the emitter is
// recomputed each time; a plain one writes only what is flagged. The factor c already holds the
// instance volume, slot volume and 3D gain.
void CSeEngine::ApplyVoice(SSeInstance* inst, CSeVoice* v, std::uint16_t changes, float c, std::uint32_t opSet) {
    SourceVoice* source = v->core.Voice();
    if (!v->owned) source = nullptr;
    const CFzslEmitter3D& e = inst->emitter;
    if (inst->is3D) {
        if (source) {
            source->SetVolume(v->volume * v->envelope * c, opSet);
            source->SetFrequencyRatio(v->pitchRatio * inst->pitchRatio * e.dopplerRatio, opSet);
        }
        float x, y;
        if (e.panEnabled) {
            x = e.panX;
            y = e.panY;
        } else {
            // Without emitter panning the two pans add up, so 0.7 and 0.6 make 1.3, which the
            // clamp below brings to 1.
            x = v->panX + (v->ignorePan ? 0.0f : e.panX);
            y = v->panY + (v->ignorePan ? 0.0f : e.panY);
        }
        v->core.SetPanSpread(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f), v->centreWeight, opSet);
        std::uint32_t cutoff = SeTickLowerCutoff(e.lowPassCutoff, inst->cutoff);
        // A layer cutoff of 24000 is passed on as 0, so it never takes part in the comparison.
        cutoff = SeTickLowerCutoff(cutoff, v->cutoff == 24000 ? 0 : v->cutoff);
        v->core.SetLowPassCutoff(cutoff, opSet);
        return;
    }
    if ((changes & kInstVolume) && source) source->SetVolume(v->volume * v->envelope * c, opSet);
    if ((changes & kInstPitch) && source) source->SetFrequencyRatio(v->pitchRatio * inst->pitchRatio, opSet);
    if (changes & kInstPan) {
        const float x = std::clamp((v->ignorePan ? 0.0f : inst->pan) + v->panX, -1.0f, 1.0f);
        v->core.SetPanSpread(x, v->panY, v->centreWeight, opSet);
    }
    if (changes & kInstCutoff)
        v->core.SetLowPassCutoff(SeTickLowerCutoff(inst->cutoff, v->cutoff == 24000 ? 0 : v->cutoff), opSet);
    if (changes & kInstSend) v->core.SetSendLevel(std::clamp(v->sendScale * inst->sendLevel, 0.0f, 1.0f), opSet);
}

void CSeEngine::UpdateInstance(SSeInstance* inst, std::uint32_t now, std::uint32_t opSet) {
    const bool stop = (inst->flags & kInstStop) != 0;
    // A stop in the same update cancels the start, so no mixer voice is created for it.
    bool startPending = (inst->flags & kInstStart) && !stop;
    if (startPending)
        for (CSeVoice* v = inst->voices; v; v = v->nextInInstance)
            if (v->state == kVoicePrepared) CreateSourceVoice(inst, v, opSet);
    if (inst->is3D && m_device) Compute3D(&inst->emitter, m_device->Listener());
    const std::uint16_t flags = inst->flags;
    // Tick updates each instance twice. Clearing the flags after copying them keeps the second
    // pass from repeating the start, stop, pause or resume.
    inst->flags = 0;
    if (flags & kInstPitch) inst->pitchRatio = std::exp2(inst->pitch);
    float c = inst->volume * inst->slotVolume;
    if (inst->is3D) c *= inst->emitter.gain;
    for (CSeVoice* v = inst->voices; v; v = v->nextInInstance) {
        if (!VoiceBusy(*v)) continue;
        bool start = startPending;
        std::uint16_t changes = flags;
        if ((flags & kInstResume) && v->paused) {
            // A delayed voice keeps its fade pending, because StepVoice starts that fade when the
            // delay runs out.
            if (v->fadeStartPending && v->state != kVoiceDelayed) {
                v->fadeStart = now;
                v->fadeStartPending = 0;
            }
            // While paused, timeStamp holds the elapsed time, and the same subtraction turns it
            // back into a start time. With 400 ms elapsed and a resume at 5000 it becomes 4600, so
            // the pause does not count towards the delay or the limit.
            v->timeStamp = now - v->timeStamp;
            if ((v->state == kVoicePlaying || v->state == kVoiceStopping) && v->owned && v->core.Voice())
                v->core.Voice()->Start(0, opSet);
            v->paused = 0;
        }
        bool stopNow = stop;
        // The limit runs from the end of any delay, and reaching it takes the same path as a
        // requested stop, fade included. The unsigned difference stays right when the clock wraps.
        if (v->state == kVoicePlaying && !v->paused && v->limit && now - v->timeStamp >= v->limit) {
            v->limit = 0;
            stopNow = true;
        }
        if (stopNow) {
            start = false;
            if (inst->stopFadeMs && v->envelope != 0.0f) {
                // Fading from the current envelope avoids a jump: a voice stopped halfway through
                // its fade-in goes from 0.5 down to 0. A paused voice holds the fade back until it
                // resumes.
                v->fadeFrom = v->envelope;
                v->fadeTo = 0.0f;
                v->fadeDuration = inst->stopFadeMs;
                if (v->paused) {
                    v->fadeStartPending = 1;
                } else {
                    v->fadeStart = now;
                    v->fadeStartPending = 0;
                }
                v->state = kVoiceStopping;
            } else {
                v->paused = 0;
                StopSource(v, opSet);
                FinishVoice(v);
                continue;
            }
        }
        // A moving envelope sets the volume bit in this voice's own copy of the changes, so
        // ApplyVoice sends the new level even if the instance volume stayed the same.
        if (!start && !v->paused && StepVoice(v, now, opSet)) changes |= kInstVolume;
        if (v->state == kVoiceIdle) continue;
        ApplyVoice(inst, v, changes, c, opSet);
        // The settings are applied before the start, and a pause comes after it, so a sound
        // started and paused in one update is prepared but held.
        if (start && v->state == kVoiceCreated) StartVoice(inst, v, now, opSet);
        if (flags & kInstPause) PauseVoice(v, now, opSet);
    }
}

void CSeEngine::Reclaim(std::uint32_t now, std::uint32_t opSet) {
    // The live counts are rebuilt from zero on each pass and stop at 255, the most the byte can
    // hold.
    for (std::uint32_t s = 0; s < m_slotCount; ++s) m_slots[s].liveCount = 0;
    for (SSeInstance* i = m_active.head; i;) {
        SSeInstance* next = i->next;
        UpdateInstance(i, now, opSet);
        if (InstanceBusy(*i)) {
            std::uint8_t& live = m_slots[i->slot].liveCount;
            if (live < 255) ++live;
        } else {
            ReleaseInstance(i);
        }
        i = next;
    }
}

std::int32_t CSeEngine::Tick() {
    if (!m_slots) return kFzslOk;
    const std::uint32_t now = NowMs();
    // A requested restart begins the master fade at this tick's time, so the time between the
    // request and the tick is not skipped.
    if (m_restart) {
        m_masterFadeStart = now;
        m_restart = 0;
    }
    if (m_masterFadeMs) {
        const std::uint32_t p = now - m_masterFadeStart;
        float current;
        if (p < m_masterFadeMs) {
            // A fade from 1.0 to 0.5 over 200 ms stands at 0.875 after 50 ms. Once the time is up
            // the exact target is used and the zero duration ends the fade.
            current = m_masterFrom + (m_masterTo - m_masterFrom) * float(p) / float(m_masterFadeMs);
        } else {
            current = m_masterTo;
            m_masterFadeMs = 0;
        }
        if (current != m_masterVolume) {
            m_masterVolume = current;
            PushSlotVolumes(false);
        }
    }
    for (std::uint32_t s = 0; s < m_slotCount; ++s)
        if (m_slots[s].dirty) ApplySlotVolume(s);
    // Mixer changes are gathered under one operation set and take effect together at
    // CommitChanges; without a device they are issued with kCommitNow.
    const std::uint32_t opSet = m_device ? m_device->NextOperationSet() : kCommitNow;
    for (SSeInstance* i = m_active.head; i; i = i->next) UpdateInstance(i, now, opSet);
    Reclaim(now, opSet);
    if (m_device) {
        if (Engine* engine = m_device->GetEngine()) {
            engine->CommitChanges(opSet);
            engine->Release();
        }
    }
    return kFzslOk;
}

} // namespace fzsl::impl::se
