/*
 * Builds engines and their voice graph, then mixes that graph one fixed-size pass at a time.
 * Creating a voice locks its effect chain, works out its output width and links it to its
 * destinations; RunPass then carries samples from sources through submixes in stage order to the
 * mastering voice and on to the sink. The engine lock guards voices, callbacks and queued
 * operations, and RunPass relies on its caller holding it. Queued operations wait until their set
 * is committed and take effect at the start of the next pass. The last Release destroys the
 * remaining voices before the engine itself.
 */
#include "platform/snd/MixerInternal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace plat::snd {

namespace {

CriticalSection g_knobsLock;
MixerKnobs g_knobs;

// The local static's initialiser runs once even if two threads arrive together, so Initialize has
// finished before either of them gets the lock back.
CriticalSection& KnobsLock() {
    // The first caller makes the lock; knobs are set before any engine exists.
    static bool made = [] {
        g_knobsLock.Initialize();
        return true;
    }();
    static_cast<void>(made);
    return g_knobsLock;
}

} // namespace

void SetMixerKnobs(const MixerKnobs& knobs) {
    Lock hold(KnobsLock());
    g_knobs = knobs;
}

// Returns a copy taken under the lock, so the caller never sees a half-written set of knobs.
MixerKnobs GetMixerKnobs() {
    Lock hold(KnobsLock());
    return g_knobs;
}

// Each mask has as many bits set as there are channels: 0x33 has four, 0x60F six. Counts without
// an entry, such as 3 or 5, answer 0.
std::uint32_t DeviceChannelMask(std::uint32_t channels) {
    switch (channels) {
        case 1: return 0x4;
        case 2: return 0x3;
        case 4: return 0x33;
        case 6: return 0x60F;
        case 8: return 0x63F;
        default: return 0;
    }
}

MixerEngine::MixerEngine() { lock.Initialize(); }

// The sink is closed while the lock still exists. Destroying a mastering voice closes the sink
// too, so Close can run a second time here, or run without any Open before it.
MixerEngine::~MixerEngine() {
    if (sink) {
        sink->Close();
        delete sink;
    }
    lock.Delete();
}

HResult CreateEngine(Engine** out) {
    if (!out) return kInvalidArg;
    *out = nullptr;
    // The engine keeps this snapshot, so a later SetMixerKnobs affects only engines created
    // afterwards.
    const MixerKnobs knobs = GetMixerKnobs();
    if (Failed(knobs.engineFailure)) return knobs.engineFailure;
    auto* engine = new (std::nothrow) MixerEngine;
    if (!engine) return kOutOfMemory;
    engine->knobs = knobs;
    if (knobs.sink == SinkKind::kAudioDevice) {
        std::uint32_t channels = 0;
        if (!DeviceSinkDetails(&channels)) {
            // The sink is still null at this point, so the destructor has only the lock to dispose
            // of.
            delete engine;
            return kDeviceInvalidated;
        }
        engine->deviceChannels = channels;
        engine->deviceMask = DeviceChannelMask(channels);
        engine->sink = MakeDeviceSink();
    } else {
        engine->deviceChannels = knobs.nullChannels;
        engine->deviceMask = knobs.nullChannelMask;
        engine->sink = MakeNullSink(knobs.sink == SinkKind::kNullStepped);
    }
    *out = &engine->face;
    return kOk;
}

std::uint32_t Engine::AddRef() { return m_engine->references.fetch_add(1) + 1; }

// fetch_sub answers the count before the subtraction, hence the extra - 1. Only the caller that
// brings the count to 0 tears the engine down.
std::uint32_t Engine::Release() {
    const std::uint32_t left = m_engine->references.fetch_sub(1) - 1;
    if (left == 0) {
        MixerEngine* engine = m_engine;
        {
            // The inner scope ends before the engine is deleted, because the destructor deletes
            // this very lock. DestroyVoice removes each voice from its list, which is what ends
            // the loops below.
            Lock hold(engine->lock);
            // Voices left behind by the caller go with the engine.
            while (!engine->sources.empty()) engine->DestroyVoice(engine->sources.back());
            while (!engine->submixes.empty()) engine->DestroyVoice(engine->submixes.back());
            // The mastering voice goes last: destroying it closes the sink, and by then no source
            // or submix is left to send to it.
            if (engine->master) engine->DestroyVoice(engine->master);
        }
        delete engine;
    }
    return left;
}

HResult Engine::GetDeviceCount(std::uint32_t* count) {
    if (!count) return kInvalidArg;
    *count = 1;
    return kOk;
}

HResult Engine::GetDeviceDetails(std::uint32_t index, DeviceDetails* details) {
    if (!details || index != 0) return kInvalidArg;
    *details = DeviceDetails{};
    std::strcpy(details->deviceId, "default");
    std::strcpy(details->displayName, m_engine->knobs.sink == SinkKind::kAudioDevice ? "Audio output" : "Null output");
    details->role = 0xF;
    WaveFormat& f = details->outputFormat;
    // This assignment replaces the whole format, so the extensible fields have to be filled in
    // after it.
    f = MakeFloatFormat(static_cast<std::uint16_t>(m_engine->deviceChannels), kMixRate);
    f.formatTag = kFormatExtensible;
    f.cbSize = kExtensibleSize;
    f.validBitsPerSample = 32;
    f.subFormatTag = kFormatFloat;
    f.channelMask = m_engine->deviceMask;
    return kOk;
}

// Accepts any arguments and does nothing, since CreateEngine has already chosen the sink and the
// device layout.
HResult Engine::Initialize(std::uint32_t, std::uint32_t) { return kOk; }

// Registering the same callback twice still answers kOk but keeps one entry, so it is called once
// per pass and a single unregister removes it.
HResult Engine::RegisterForCallbacks(IEngineCallback* callback) {
    if (!callback) return kInvalidArg;
    Lock hold(m_engine->lock);
    if (std::find(m_engine->callbacks.begin(), m_engine->callbacks.end(), callback) == m_engine->callbacks.end())
        m_engine->callbacks.push_back(callback);
    return kOk;
}

void Engine::UnregisterForCallbacks(IEngineCallback* callback) {
    Lock hold(m_engine->lock);
    auto& list = m_engine->callbacks;
    list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}

// Counts attempts, not successes, and a number is used up even if creation fails later. With
// failVoiceNumber 3, the third call fails and the fourth succeeds; 0 turns the failure off.
// Arguments rejected before this call don't count.
bool MixerEngine::TakeVoiceNumber() {
    ++voicesCreated;
    return knobs.failVoiceNumber == 0 || voicesCreated != knobs.failVoiceNumber;
}

// Null sends mean the mastering voice, which must then already exist; a record with sendCount 0
// means no destination at all. The voice's outputChannels must be final before the call because it
// sizes the matrices. If any listed send is refused, the whole list is cleared.
HResult MixerEngine::BuildSends(MixerVoiceState* voice, const VoiceSends* sends, std::vector<MixerSend>* out) {
    out->clear();
    auto addSend = [&](MixerVoiceState* destination) -> HResult {
        if (!destination || destination == voice) return kInvalidArg;
        if (destination->kind == MixerVoiceKind::kSource) return kInvalidArg;
        // A submix feeds only a later stage, so every pass mixes in one sweep.
        if (voice->kind == MixerVoiceKind::kSubmix && destination->kind == MixerVoiceKind::kSubmix &&
            destination->stage <= voice->stage)
            return kInvalidCall;
        // A destination may appear once per voice; a second entry would add the same sound to it
        // twice.
        for (const MixerSend& s : *out)
            if (s.destination == destination) return kInvalidArg;
        MixerSend send{destination, {}};
        const std::uint32_t src = voice->outputChannels, dst = destination->inputChannels;
        send.matrix.assign(static_cast<std::size_t>(src) * dst, 0.0f);
        // The default matrix passes channel i straight to channel i and drops or leaves silent the
        // rest. For 2 channels into 6 it has 12 entries, with 1.0 at indexes 0 and 3 (1 * 2 + 1).
        for (std::uint32_t i = 0; i < src && i < dst; ++i) send.matrix[i * src + i] = 1.0f;
        out->push_back(std::move(send));
        return kOk;
    };
    if (!sends) {
        if (!master) return kInvalidCall;
        return addSend(master);
    }
    if (sends->sendCount > 0 && !sends->sends) return kInvalidArg;
    for (std::uint32_t i = 0; i < sends->sendCount; ++i) {
        Voice* face = sends->sends[i].outputVoice;
        const HResult hr = addSend(face ? face->m_state : nullptr);
        if (Failed(hr)) {
            out->clear();
            return hr;
        }
    }
    return kOk;
}

// Each effect's input width is the previous effect's output width, starting from the voice's
// inputChannels. On failure the slots built so far are released and the list is left empty.
HResult MixerEngine::BuildChain(MixerVoiceState* voice, const EffectChain* chain, std::vector<MixerEffectSlot>* out) {
    out->clear();
    if (!chain || chain->effectCount == 0) return kOk;
    if (!chain->effects) return kInvalidArg;
    std::uint32_t channels = voice->inputChannels;
    for (std::uint32_t i = 0; i < chain->effectCount; ++i) {
        const EffectDescriptor& d = chain->effects[i];
        if (!d.effect || d.outputChannels == 0 || d.outputChannels > kMaxVoiceChannels) {
            ReleaseChain(out);
            return kInvalidArg;
        }
        const WaveFormat in = MakeFloatFormat(static_cast<std::uint16_t>(channels), kMixRate);
        const WaveFormat outFormat = MakeFloatFormat(static_cast<std::uint16_t>(d.outputChannels), kMixRate);
        const LockParameters inLock{&in, kPassFrames}, outLock{&outFormat, kPassFrames};
        // The effect is locked before its slot is stored, so ReleaseChain unlocks only effects
        // whose lock succeeded.
        if (Failed(d.effect->LockForProcess(1, &inLock, 1, &outLock))) {
            ReleaseChain(out);
            return kInvalidArg;
        }
        d.effect->AddRef();
        MixerEffectSlot slot{d.effect, nullptr, d.initialState, channels, d.outputChannels, {}};
        void* face = nullptr;
        // A successful query hands back a reference of its own, which ReleaseChain gives up
        // separately from the AddRef above.
        if (Succeeded(d.effect->QueryInterface(InterfaceId::kEffectParameters, &face)))
            slot.parameters = static_cast<IAudioEffectParameters*>(face);
        // An empty output buffer is also the mark of an in-place effect: MixerRunChain tests for
        // it to decide whether the frames move to a new buffer.
        if (d.outputChannels != channels) slot.output.assign(static_cast<std::size_t>(kPassFrames) * d.outputChannels, 0.0f);
        out->push_back(std::move(slot));
        channels = d.outputChannels;
    }
    return kOk;
}

// Undoes BuildChain slot by slot. The effect's own reference goes last, after the unlock and the
// parameter interface.
void MixerEngine::ReleaseChain(std::vector<MixerEffectSlot>* chain) {
    for (MixerEffectSlot& slot : *chain) {
        slot.effect->UnlockForProcess();
        if (slot.parameters) slot.parameters->Release();
        slot.effect->Release();
    }
    chain->clear();
}

// Call this whenever the chain's final width may have changed. It also puts every channel volume
// back to 1, because the old values may not match the new channels.
void MixerEngine::RecomputeOutputChannels(MixerVoiceState* voice) {
    voice->outputChannels = voice->chain.empty() ? voice->inputChannels : voice->chain.back().outputChannels;
    voice->channelVolumes.assign(voice->outputChannels, 1.0f);
}

namespace {

MixerVoiceState* MixerNewState(MixerEngine* engine, MixerVoiceKind kind, std::uint32_t channels, std::uint32_t rate,
                               std::uint32_t flags, std::uint32_t stage) {
    auto* s = new (std::nothrow) MixerVoiceState;
    if (!s) return nullptr;
    s->engine = engine;
    s->kind = kind;
    s->face = nullptr;
    s->flags = flags;
    s->inputChannels = channels;
    s->inputRate = rate;
    s->stage = stage;
    s->outputChannels = channels;
    s->channelVolumes.assign(channels, 1.0f);
    // Sized by input width, since this is where other voices add their sound. A chain that changes
    // the width writes to its slots' own buffers instead.
    s->mix.assign(static_cast<std::size_t>(kPassFrames) * channels, 0.0f);
    return s;
}

// Builds the chain, then the sends (whose matrices need the chain's output width).
HResult MixerWire(MixerEngine* engine, MixerVoiceState* s, const VoiceSends* sends, const EffectChain* chain) {
    HResult hr = engine->BuildChain(s, chain, &s->chain);
    if (Failed(hr)) return hr;
    engine->RecomputeOutputChannels(s);
    // The mastering voice has no sends; RunPass hands its frames to the sink.
    if (s->kind != MixerVoiceKind::kMastering) {
        hr = engine->BuildSends(s, sends, &s->sends);
        if (Failed(hr)) {
            // The caller deletes the state on failure, so the effects have to be unlocked and
            // released first.
            engine->ReleaseChain(&s->chain);
            return hr;
        }
    }
    return kOk;
}

// For PCM and float, blockAlign must match the channels and bits exactly: 16-bit stereo needs 2 *
// 16 / 8 = 4. Tags other than PCM, float and ADPCM are left to the compressed-format check.
bool MixerFormatSupported(const WaveFormat& f) {
    if (f.channels == 0 || f.channels > kMaxVoiceChannels || f.samplesPerSec < 1000 || f.samplesPerSec > 200000)
        return false;
    const std::uint16_t tag = EffectiveFormatTag(f);
    if (tag == kFormatPcm)
        return (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32) &&
               f.blockAlign == f.channels * f.bitsPerSample / 8;
    if (tag == kFormatFloat) return f.bitsPerSample == 32 && f.blockAlign == f.channels * 4;
    if (tag == kFormatAdpcm) return MixerAdpcmWellFormed(f);
    return MixerWmaFormatSupported(f);
}

} // namespace

HResult Engine::CreateSourceVoice(SourceVoice** voice, const WaveFormat* format, std::uint32_t flags, float maxRatio,
                                  IVoiceCallback* callback, const VoiceSends* sends, const EffectChain* chain) {
    if (!voice || !format) return kInvalidArg;
    *voice = nullptr;
    if (!MixerFormatSupported(*format)) return kInvalidArg;
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(maxRatio >= kMinFrequencyRatio && maxRatio <= kMaxFrequencyRatio)) return kInvalidArg;
    MixerEngine* e = m_engine;
    Lock hold(e->lock);
    if (!e->TakeVoiceNumber()) return kFail;
    MixerVoiceState* s = MixerNewState(e, MixerVoiceKind::kSource, format->channels, format->samplesPerSec, flags, 0);
    if (!s) return kOutOfMemory;
    s->format = *format;
    s->callback = callback;
    // Without rate conversion the ratio is capped at 1, though the maxRatio argument must still be
    // in range.
    s->maxRatio = (flags & kVoiceNoSampleRateConversion) ? 1.0f : maxRatio;
    // Sources render into the engine's shared scratch buffer and cannot be a send's destination,
    // so they need no mix buffer.
    s->mix.clear();
    s->previous.assign(format->channels, 0.0f);
    s->next.assign(format->channels, 0.0f);
    s->decoded.assign(format->channels, 0.0f);
    if (MixerWmaFormatSupported(*format)) {
        s->wma = MixerWmaCreate(*format);
        if (!s->wma) {
            delete s;
            return kInvalidArg;
        }
    }
    const HResult hr = MixerWire(e, s, sends, chain);
    if (Failed(hr)) {
        delete s;
        return hr;
    }
    auto* face = MixerEngine::MakeSourceFace(s);
    s->face = face;
    // The voice joins the list only once it is fully wired, so a failed creation leaves nothing
    // for a pass to find.
    e->sources.push_back(s);
    *voice = face;
    return kOk;
}

HResult Engine::CreateSubmixVoice(SubmixVoice** voice, std::uint32_t channels, std::uint32_t rate, std::uint32_t flags,
                                  std::uint32_t stage, const VoiceSends* sends, const EffectChain* chain) {
    if (!voice) return kInvalidArg;
    *voice = nullptr;
    if (channels == 0 || channels > kMaxVoiceChannels || rate != kMixRate) return kInvalidArg;
    MixerEngine* e = m_engine;
    Lock hold(e->lock);
    if (!e->TakeVoiceNumber()) return kFail;
    MixerVoiceState* s = MixerNewState(e, MixerVoiceKind::kSubmix, channels, rate, flags, stage);
    if (!s) return kOutOfMemory;
    const HResult hr = MixerWire(e, s, sends, chain);
    if (Failed(hr)) {
        delete s;
        return hr;
    }
    auto* face = MixerEngine::MakeSubmixFace(s);
    s->face = face;
    // upper_bound keeps the list in ascending stage order and puts a new voice after its equals:
    // stage 1 added to 0, 1, 1, 3 lands at index 3. RunPass depends on this order to finish a
    // submix's input before processing it.
    auto at = std::upper_bound(e->submixes.begin(), e->submixes.end(), stage,
                               [](std::uint32_t st, const MixerVoiceState* v) { return st < v->stage; });
    e->submixes.insert(at, s);
    *voice = face;
    return kOk;
}

HResult Engine::CreateMasteringVoice(MasteringVoice** voice, std::uint32_t channels, std::uint32_t rate,
                                     std::uint32_t flags, std::uint32_t deviceIndex, const EffectChain* chain) {
    if (!voice) return kInvalidArg;
    *voice = nullptr;
    if (channels == 0 || channels > 8 || rate != kMixRate || deviceIndex != 0) return kInvalidArg;
    MixerEngine* e = m_engine;
    Lock hold(e->lock);
    // An engine has one mastering voice at a time; the current one must be destroyed before
    // another can be made.
    if (e->master) return kInvalidCall;
    if (!e->TakeVoiceNumber()) return kFail;
    MixerVoiceState* s = MixerNewState(e, MixerVoiceKind::kMastering, channels, rate, flags, 0xFFFFFFFFu);
    if (!s) return kOutOfMemory;
    HResult hr = MixerWire(e, s, nullptr, chain);
    // The sink opens with the width that leaves the chain, not the one requested: a stereo voice
    // whose last effect puts out 6 channels opens it with 6. If Open fails, the wired chain is
    // released before the state is deleted.
    if (Succeeded(hr) && Failed(hr = e->sink->Open(e, s->outputChannels))) e->ReleaseChain(&s->chain);
    if (Failed(hr)) {
        delete s;
        return hr;
    }
    auto* face = MixerEngine::MakeMasterFace(s);
    s->face = face;
    e->master = s;
    *voice = face;
    return kOk;
}

// kCommitNow applies the change at once. Any other set number stores it until CommitChanges marks
// the set and the next pass runs it. Both voices are recorded so that DropOps can discard the
// operation when either is destroyed.
HResult MixerEngine::Enqueue(MixerVoiceState* voice, MixerVoiceState* other, std::uint32_t opSet,
                             std::function<void()> apply) {
    if (opSet == kCommitNow) {
        apply();
        return kOk;
    }
    ops.push_back(MixerOp{opSet, false, voice, other, std::move(apply)});
    return kOk;
}

void MixerEngine::DropOps(MixerVoiceState* voice) {
    ops.erase(std::remove_if(ops.begin(), ops.end(),
                             [voice](const MixerOp& op) { return op.voice == voice || op.other == voice; }),
              ops.end());
}

// Only marks the operations queued so far. One queued later under the same set number waits for
// another commit.
HResult Engine::CommitChanges(std::uint32_t opSet) {
    Lock hold(m_engine->lock);
    for (MixerOp& op : m_engine->ops)
        if (opSet == kCommitAll || op.set == opSet) op.committed = true;
    return kOk;
}

// The cast restores the concrete type that the matching Make function created, so the delete acts
// on that type.
void MixerEngine::DeleteFace(MixerVoiceState* s) {
    switch (s->kind) {
        case MixerVoiceKind::kSource: delete static_cast<SourceVoice*>(s->face); break;
        case MixerVoiceKind::kSubmix: delete static_cast<SubmixVoice*>(s->face); break;
        case MixerVoiceKind::kMastering: delete static_cast<MasteringVoice*>(s->face); break;
    }
}

// Everything that points at the voice goes before the voice does: queued operations, other voices'
// sends, its effects, then its list entry. A send left behind would make the next pass write into
// a freed mix buffer.
void MixerEngine::DestroyVoice(MixerVoiceState* s) {
    DropOps(s);
    // Sends into the voice from others end with it.
    auto unlink = [s](MixerVoiceState* v) {
        v->sends.erase(std::remove_if(v->sends.begin(), v->sends.end(),
                                      [s](const MixerSend& send) { return send.destination == s; }),
                       v->sends.end());
    };
    for (MixerVoiceState* v : sources) unlink(v);
    for (MixerVoiceState* v : submixes) unlink(v);
    ReleaseChain(&s->chain);
    if (s->kind == MixerVoiceKind::kSource) {
        sources.erase(std::remove(sources.begin(), sources.end(), s), sources.end());
    } else if (s->kind == MixerVoiceKind::kSubmix) {
        submixes.erase(std::remove(submixes.begin(), submixes.end(), s), submixes.end());
    } else {
        sink->Close();
        master = nullptr;
    }
    DeleteFace(s);
    delete s;
}

namespace {

// Runs the voice's chain over its pass frames; answers the buffer holding the result.
float* MixerRunChain(MixerVoiceState* v, float* frames, bool* valid) {
    // Silent input still goes through every effect, flagged kSilent, so an effect can go on
    // producing sound after its input stops and turn the result valid again. Disabled effects are
    // called too, with enabled passed as false.
    for (MixerEffectSlot& slot : v->chain) {
        ProcessBuffer in{frames, *valid ? BufferFlags::kValid : BufferFlags::kSilent, kPassFrames};
        if (slot.output.empty()) {
            // The same ProcessBuffer serves as input and output, so its flags afterwards describe
            // the effect's result.
            slot.effect->Process(1, &in, 1, &in, slot.enabled);
            *valid = in.flags == BufferFlags::kValid;
        } else {
            ProcessBuffer out{slot.output.data(), BufferFlags::kSilent, kPassFrames};
            slot.effect->Process(1, &in, 1, &out, slot.enabled);
            frames = slot.output.data();
            *valid = out.flags == BufferFlags::kValid;
            // The buffer may hold an earlier pass's frames, so it is zeroed before the next effect
            // or the caller reads it.
            if (!*valid) std::fill(slot.output.begin(), slot.output.end(), 0.0f);
        }
    }
    return frames;
}

// Each sample is multiplied by both volumes, so a voice at 0.5 with a channel at 0.5 comes out at
// 0.25. The loop is skipped when all of them are exactly 1.
void MixerApplyVolumes(MixerVoiceState* v, float* frames) {
    const std::uint32_t ch = v->outputChannels;
    bool unity = v->volume == 1.0f;
    for (float c : v->channelVolumes) unity = unity && c == 1.0f;
    if (unity) return;
    for (std::uint32_t f = 0; f < kPassFrames; ++f)
        for (std::uint32_t c = 0; c < ch; ++c) frames[f * ch + c] *= v->volume * v->channelVolumes[c];
}

// Adds to the destination rather than overwriting it, so several voices can share one. RunPass
// clears the mixes first. Frames arrive with the volumes already applied, so those scale every
// send alike.
void MixerSendOut(MixerVoiceState* v, const float* frames) {
    const std::uint32_t src = v->outputChannels;
    for (MixerSend& send : v->sends) {
        MixerVoiceState* d = send.destination;
        const std::uint32_t dst = d->inputChannels;
        float* out = d->mix.data();
        for (std::uint32_t di = 0; di < dst; ++di) {
            for (std::uint32_t si = 0; si < src; ++si) {
                // Rows are destination channels: with 2 source channels, the gain from source 1 to
                // destination 3 is at 3 * 2 + 1 = 7.
                const float m = send.matrix[di * src + si];
                if (m == 0.0f) continue;
                for (std::uint32_t f = 0; f < kPassFrames; ++f) out[f * dst + di] += m * frames[f * src + si];
            }
        }
        d->mixValid = true;
    }
}

} // namespace

// The order matters: operations first, then cleared mixes, then sources, submixes by stage and the
// mastering voice, so each mix is complete before it is read.
void MixerEngine::RunPass() {
    for (IEngineCallback* cb : callbacks) cb->OnProcessingPassStart();
    // Committed operation sets land together.
    std::vector<MixerOp> due;
    // Due operations are moved out of the queue before any runs, so one that changes the queue
    // cannot upset this loop. They keep the order in which they were queued.
    for (auto it = ops.begin(); it != ops.end();) {
        if (it->committed) {
            due.push_back(std::move(*it));
            it = ops.erase(it);
        } else {
            ++it;
        }
    }
    for (MixerOp& op : due) op.apply();

    for (MixerVoiceState* v : submixes) {
        std::fill(v->mix.begin(), v->mix.end(), 0.0f);
        v->mixValid = false;
    }
    if (master) {
        std::fill(master->mix.begin(), master->mix.end(), 0.0f);
        master->mixValid = false;
    }
    // Iterate over a copy: a callback may destroy or create voices.
    const std::vector<MixerVoiceState*> sourceList = sources;
    for (MixerVoiceState* v : sourceList) {
        // A voice destroyed earlier in the pass is still in the copy but no longer in sources, so
        // it is skipped before its freed state is touched.
        if (std::find(sources.begin(), sources.end(), v) == sources.end()) continue;
        const std::size_t width = static_cast<std::size_t>(kPassFrames) *
                                  std::max<std::uint32_t>(v->inputChannels, v->outputChannels);
        if (scratch.size() < width) scratch.resize(width);
        // This comes before the running check, so a stopped voice still gets its end callbacks.
        // The swap empties the list first: contexts added during the callbacks wait for the next
        // pass.
        if (!v->flushedContexts.empty()) {
            std::vector<void*> owed;
            owed.swap(v->flushedContexts);
            if (v->callback)
                for (void* context : owed) v->callback->OnBufferEnd(context);
        }
        if (!v->running) continue;
        if (v->callback) {
            const std::uint32_t needed = v->format.blockAlign *
                static_cast<std::uint32_t>(kPassFrames * static_cast<double>(v->ratio) * v->inputRate / kMixRate);
            v->callback->OnVoiceProcessingPassStart(needed);
        }
        bool valid = MixerRenderSource(v, scratch.data());
        // The voice may have been destroyed while it was rendering, so it is looked up again
        // before its chain is used.
        if (std::find(sources.begin(), sources.end(), v) == sources.end()) continue;
        float* frames = MixerRunChain(v, scratch.data(), &valid);
        if (valid) {
            MixerApplyVolumes(v, frames);
            MixerSendOut(v, frames);
        }
        if (v->callback) v->callback->OnVoiceProcessingPassEnd();
    }
    for (MixerVoiceState* v : submixes) {
        bool valid = v->mixValid;
        float* frames = MixerRunChain(v, v->mix.data(), &valid);
        if (valid) {
            MixerApplyVolumes(v, frames);
            MixerSendOut(v, frames);
        }
    }
    if (master) {
        bool valid = master->mixValid;
        float* frames = MixerRunChain(master, master->mix.data(), &valid);
        if (valid) {
            MixerApplyVolumes(master, frames);
        } else {
            // The sink gets a full pass even when nothing played, so the frames have to be real
            // zeros.
            std::fill(frames, frames + static_cast<std::size_t>(kPassFrames) * master->outputChannels, 0.0f);
        }
        sink->Deliver(frames, kPassFrames, master->outputChannels);
    }
    // Counted before the end callbacks, so a PassCount read from one of them includes this pass.
    passes.fetch_add(1, std::memory_order_acq_rel);
    for (IEngineCallback* cb : callbacks) cb->OnProcessingPassEnd();
}

// Works only with a stepped sink and an existing mastering voice. The lock is held across all the
// passes, so other threads' locked calls cannot fall between them.
HResult RunPasses(Engine* engine, std::uint32_t count) {
    if (!engine) return kInvalidArg;
    MixerEngine* e = MixerEngine::Of(engine);
    Lock hold(e->lock);
    if (!e->master || !e->sink->Stepped()) return kInvalidCall;
    for (std::uint32_t i = 0; i < count; ++i) e->RunPass();
    return kOk;
}

// Removes the frames it answers for, even when out is null, which makes a null call a way to
// discard them. With 12 captured stereo samples (6 frames) and maxFrames 4, it copies 8 samples
// and keeps 2 frames.
std::uint32_t TakeCapturedMix(Engine* engine, float* out, std::uint32_t maxFrames) {
    if (!engine) return 0;
    MixerEngine* e = MixerEngine::Of(engine);
    Lock hold(e->lock);
    const std::uint32_t channels = e->master ? e->master->outputChannels : e->deviceChannels;
    const std::uint32_t frames = static_cast<std::uint32_t>(e->capture.size() / channels);
    const std::uint32_t n = std::min(frames, maxFrames);
    if (out && n) std::memcpy(out, e->capture.data(), static_cast<std::size_t>(n) * channels * sizeof(float));
    e->capture.erase(e->capture.begin(), e->capture.begin() + static_cast<std::ptrdiff_t>(n) * channels);
    return n;
}

// Reads the counter without taking the lock, so it doesn't wait for a running pass; the acquire
// pairs with the increment in RunPass.
std::uint64_t PassCount(Engine* engine) {
    if (!engine) return 0;
    MixerEngine* e = MixerEngine::Of(engine);
    return e->passes.load(std::memory_order_acquire);
}

} // namespace plat::snd
