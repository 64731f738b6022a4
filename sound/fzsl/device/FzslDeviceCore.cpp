/*
 * Builds, drives and tears down the mixer's voice graph inside a block supplied by the caller. One
 * layout function decides where each effect lives, and both the size query and creation use it, so
 * they agree. Initialize creates the graph on the COM worker, Update runs the registered clients,
 * listener and ducking there once per call, and Terminate releases the graph there and stops the
 * worker. Two locks guard the state and are taken in a fixed order, worker lock first and main
 * lock second. A non-null mastering voice is the sign that the device is initialised.
 */
#include "sound/fzsl/device/FzslDeviceCore.h"

#include "platform/ProcessorFeatures.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/fx/FzslFXEffects.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzsl {

using namespace plat::snd;

namespace {

// Offset 0 is a real position, the one the first placed effect gets, so a missing effect needs a
// different marker.
constexpr std::uint32_t kDeviceAbsent = 0xFFFFFFFFu;
// An auxiliary submix sends to the master submix and therefore has the lower stage number; the
// detector and the reverb are lower still.
constexpr std::uint32_t kDeviceMasterStage = 0x0F000000;
constexpr std::uint32_t kDeviceAuxStage = 0x0A000000;
constexpr std::uint32_t kDeviceDetectorStage = 0x08000000;
constexpr float kDeviceDownmix = 0.70700002f;

// Where each configured effect lives in the work area after the device.
struct DeviceWorkLayout {
    // These are byte offsets from the start of the work area, not from the start of the caller's
    // block.
    std::uint32_t eq = kDeviceAbsent, preMeter = kDeviceAbsent, limiter = kDeviceAbsent, masterMeter = kDeviceAbsent;
    std::uint32_t auxMeter[4] = {kDeviceAbsent, kDeviceAbsent, kDeviceAbsent, kDeviceAbsent};
    std::uint32_t auxLimiter[4] = {kDeviceAbsent, kDeviceAbsent, kDeviceAbsent, kDeviceAbsent};
    std::uint32_t detector = kDeviceAbsent;
    std::uint64_t total = 0;  // bytes of the work area
};

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16 and 17 gives 32.
std::uint64_t DeviceAlign16(std::uint64_t v) { return (v + 15) & ~std::uint64_t(15); }

// Must depend on the config alone. WorkSize calls it before the device exists and Create calls it
// again to place the effects, so a differing answer would put effects outside the measured block.
DeviceWorkLayout DeviceLayoutFor(const SFzslDeviceConfig& c) {
    DeviceWorkLayout l;
    std::uint64_t at = 0;
    // Records the current offset, then moves past the effect to the next multiple of 16. An effect
    // of 40 bytes at offset 0 puts the next one at 48.
    auto place = [&at](std::uint32_t* slot, std::size_t size) {
        *slot = static_cast<std::uint32_t>(at);
        at = DeviceAlign16(at + size);
    };
    const bool meters = (c.flags & kFzslDeviceMeters) != 0;
    if (c.flags & kFzslDeviceEqualiser) place(&l.eq, sizeof(CFzslFXParamEQ));
    // The meter ahead of the limiter exists only when both flags are set; the master meter needs
    // just the meter flag.
    if ((c.flags & kFzslDeviceLimiter) && meters) place(&l.preMeter, sizeof(CFzslFXLevelMeter));
    if (c.flags & kFzslDeviceLimiter) place(&l.limiter, sizeof(CFzslFXSimpleLimiter));
    if (meters) place(&l.masterMeter, sizeof(CFzslFXLevelMeter));
    // WorkSize runs before Initialize has rejected counts above 4, so the clamp keeps the
    // four-entry arrays in bounds.
    const std::uint32_t aux = c.auxCount > 4 ? 4 : c.auxCount;
    for (std::uint32_t i = 0; i < aux; ++i) {
        if (meters) place(&l.auxMeter[i], sizeof(CFzslFXLevelMeter));
        place(&l.auxLimiter[i], sizeof(CFzslFXSimpleLimiter));
    }
    // The detector steers the gain of the auxiliary submixes, so it gets no space when there are
    // none.
    if (aux > 0) place(&l.detector, sizeof(CFzslFXLevelDetector));
    l.total = at;
    return l;
}

// Packs the processor features into the word that Initialize checks for SSE2 and that each effect
// receives in its constructor.
std::uint32_t DeviceFeatureWord() {
    using plat::ProcessorFeature;
    std::uint32_t w = 0;
    if (plat::IsProcessorFeaturePresent(ProcessorFeature::kMmx)) w |= 0x1;
    if (plat::IsProcessorFeaturePresent(ProcessorFeature::k3DNow)) w |= 0x2;
    if (plat::IsProcessorFeaturePresent(ProcessorFeature::kSse)) w |= 0x4;
    if (plat::IsProcessorFeaturePresent(ProcessorFeature::kSse2)) w |= 0x8;
    if (plat::IsProcessorFeaturePresent(ProcessorFeature::kSse3)) w |= 0x10;
    return w;
}

} // namespace

// The m_live flag makes Initialize and Delete harmless to repeat. That matters because
// ReleaseVoices can run twice, once after a failed creation and again from Terminate.
void CFzslDeviceCore::CEngineCallback::Initialize() {
    if (m_live) return;
    m_lock.Initialize();
    m_wake.Initialize();
    m_live = true;
}

void CFzslDeviceCore::CEngineCallback::Delete() {
    if (!m_live) return;
    m_wake.Delete();
    m_lock.Delete();
    m_live = false;
}

// Raises the counter first and then takes the lock to wake. A waiter that saw the old count under
// the lock is asleep by the time this thread gets the lock, so the wake reaches it.
void CFzslDeviceCore::CEngineCallback::OnProcessingPassEnd() {
    m_passes.fetch_add(1, std::memory_order_acq_rel);
    plat::Lock hold(m_lock);
    m_wake.WakeAll();
}

// Take seen from PassCount before the work to be waited for. A pass that ended in between makes
// the first test succeed without sleeping, and testing for inequality also works when the counter
// wraps.
bool CFzslDeviceCore::CEngineCallback::WaitForPass(std::uint32_t seen, std::uint32_t timeoutMs) {
    plat::Lock hold(m_lock);
    if (m_passes.load() != seen) return true;
    m_wake.Sleep(m_lock, timeoutMs);
    return m_passes.load() != seen;
}

// Sets up just the locks, because Initialize and Terminate both take them at once; everything else
// waits for Initialize.
CFzslDeviceCore::CFzslDeviceCore() {
    m_lock.Initialize();
    m_worker.InitializeLock();
}

// Terminate has to come first: it takes both locks deleted here and releases the voices on the
// worker.
CFzslDeviceCore::~CFzslDeviceCore() {
    m_reverb.Destroy();
    m_worker.DeleteLock();
    m_lock.Delete();
}

// Adds in 64 bits and caps the result at 0xFFFFFFFF, so an oversized total cannot wrap round to a
// small number.
std::uint32_t CFzslDeviceCore::WorkSize(const SFzslDeviceConfig& config) {
    const std::uint64_t size = DeviceAlign16(sizeof(CFzslDeviceCore)) + DeviceLayoutFor(config).total;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

// Hands out increasing numbers and skips 0 and 0xFFFFFFFF. After Initialize the first is 1; after
// 0xFFFFFFFE the next two values are passed over and 1 follows. The atomic add gives concurrent
// callers different values.
std::uint32_t CFzslDeviceCore::NextOperationSet() {
    for (;;) {
        const std::uint32_t set = m_operationSet.fetch_add(1, std::memory_order_acq_rel) + 1;
        if (set != 0 && set != 0xFFFFFFFFu) return set;
    }
}

// Holds both locks throughout. After a failure the caller still has to run Terminate, as
// FzslDeviceCreate does, because the worker may already be running.
std::int32_t CFzslDeviceCore::Initialize(const SFzslDeviceConfig& config, unsigned char* workArea) {
    // Lock order: the worker lock, then the main lock.
    plat::Lock worker(m_worker.Lock());
    plat::Lock hold(m_lock);
    if (m_masteringVoice) return kFzslAlreadyOrFull;
    if (!m_worker.Start()) return kFzslPlatformFailure;
    m_config = config;
    m_cpuFeatures = DeviceFeatureWord();
    // SSE2 is a hard requirement; the device does not start without it.
    if (!(m_cpuFeatures & kFzslCpuSse2)) return kFzslPlatformFailure;
    if ((m_config.outputChannels != 2 && m_config.outputChannels != 6 && m_config.outputChannels != 8) ||
        m_config.auxCount > 4)
        return kFzslBadArgument;
    m_workArea = workArea;
    CreationCall call{this, kOk};
    // The call record lives on this stack and its result is read right after, so this relies on
    // Run returning only when the function has finished.
    m_worker.Run(&CFzslDeviceCore::CreationOnWorker, &call);
    if (Failed(call.result)) {
        // Create returns at its first error and leaves a partial graph, which is released here on
        // the same worker.
        m_worker.Run(&CFzslDeviceCore::ReleaseOnWorker, this);
        return kFzslPlatformFailure;
    }
    m_requests = SFzslListenerRecord{};
    m_requests.position = Vector4{0, 0, 0, 0};
    m_requests.front = Vector4{0, 0, -1, 0};
    m_requests.top = Vector4{0, 1, 0, 0};
    m_requests.unitScale = 1.0f;
    m_requests.rolloffFactor = 1.0f;
    m_requests.dopplerFactor = 1.0f;
    // Marks the defaults above as changed, so that ApplyListenerRequests passes them to the
    // listener.
    m_listenerDirty = 0x7F;
    ApplyListenerRequests();
    // The angles are in radians: 45 and 135 degrees for the stereo case, 30 and 110 otherwise.
    // Both the config and the mastering voice need three or more channels for the second pair, so
    // a 6-channel config on a 2-channel output gets 45 and 135.
    if (m_config.outputChannels < 3 || m_masteringDetails.inputChannels < 3)
        m_listener.SetSpeakerAngles(0.7853982f, 2.3561945f);
    else
        m_listener.SetSpeakerAngles(0.5235988f, 1.9198622f);
    m_operationSet.store(0);
    return kFzslOk;
}

void CFzslDeviceCore::CreationOnWorker(void* raw) {
    auto* call = static_cast<CreationCall*>(raw);
    call->result = call->device->Create();
}

void CFzslDeviceCore::ReleaseOnWorker(void* raw) { static_cast<CFzslDeviceCore*>(raw)->ReleaseVoices(); }

// Runs on the worker while the thread in Initialize holds the main lock and waits. Taking that
// lock here would therefore deadlock, which is why the Locked setters are used.
HResult CFzslDeviceCore::Create() {
    m_engineCallback.Initialize();
    HResult hr = CreateEngine(&m_engine);
    if (Succeeded(hr)) hr = m_engine->Initialize(0, 0xFFFFFFFFu);
    if (Failed(hr)) {
        if (m_engine) m_engine->Release();
        m_engine = nullptr;
        return hr;
    }
    // Published with release order so that stream threads can read the engine without the main
    // lock.
    m_engineShared.store(m_engine, std::memory_order_release);
    if (Failed(hr = m_engine->RegisterForCallbacks(&m_engineCallback))) return hr;
    if (Failed(hr = m_engine->GetDeviceDetails(m_config.outputIndex, &m_outputDetails))) return hr;
    const std::uint32_t n = m_outputDetails.outputFormat.channels < 8 ? m_outputDetails.outputFormat.channels : 8;
    if (Failed(hr = m_engine->CreateMasteringVoice(&m_masteringVoice, n, kMixRate, 0, m_config.outputIndex, nullptr)))
        return hr;
    m_masteringVoice->GetVoiceDetails(&m_masteringDetails);
    // Applies the stored volume and mute state, since the new voice knows nothing of them.
    m_masteringVoice->SetVolume(m_muted ? 0.0f : m_masterVolume);
    if (Failed(hr = m_engine->CreateSubmixVoice(&m_masterSubmix, 8, kMixRate, 0, kDeviceMasterStage, nullptr, nullptr)))
        return hr;
    if (Failed(hr = SetDownmix())) return hr;
    m_submixVolume = 1.0f;
    m_masterSubmix->SetVolume(1.0f);

    const DeviceWorkLayout layout = DeviceLayoutFor(m_config);
    // The order of the add calls is the order of processing: equaliser, pre-meter, limiter, master
    // meter. Each index is the effect's place in the chain, as later parameter calls need it; with
    // a limiter alone, its index is 0.
    EffectDescriptor chain[4];
    std::uint32_t count = 0;
    auto add = [&](IAudioEffect* effect, std::int32_t* index) {
        *index = static_cast<std::int32_t>(count);
        chain[count++] = EffectDescriptor{effect, true, 8};
    };
    m_eqIndex = m_preMeterIndex = m_limiterIndex = m_masterMeterIndex = -1;
    m_limiterOutput.store(0.0f);
    if (layout.eq != kDeviceAbsent) add(new (m_workArea + layout.eq) CFzslFXParamEQ(m_cpuFeatures), &m_eqIndex);
    if (layout.preMeter != kDeviceAbsent)
        add(new (m_workArea + layout.preMeter) CFzslFXLevelMeter(m_cpuFeatures), &m_preMeterIndex);
    if (layout.limiter != kDeviceAbsent)
        add(new (m_workArea + layout.limiter) CFzslFXSimpleLimiter(m_cpuFeatures, &m_limiterOutput), &m_limiterIndex);
    if (layout.masterMeter != kDeviceAbsent)
        add(new (m_workArea + layout.masterMeter) CFzslFXLevelMeter(m_cpuFeatures), &m_masterMeterIndex);
    std::memset(m_peakHold, 0, sizeof m_peakHold);
    if (count > 0) {
        const EffectChain effects{count, chain};
        hr = m_masterSubmix->SetEffectChain(&effects);
        // The voice keeps its own references.
        for (std::uint32_t i = 0; i < count; ++i) chain[i].effect->Release();
        if (Failed(hr)) return hr;
    }
    // Comes after SetEffectChain because the parameters go to an effect by its index in the
    // voice's chain.
    if (m_eqIndex >= 0) {
        m_eqBands[0] = {100, 1, 1};
        m_eqBands[1] = {800, 1, 1};
        m_eqBands[2] = {2000, 1, 1};
        m_eqBands[3] = {10000, 1, 1};
        if (SetParamEQLocked(m_eqBands, true) != kFzslOk) return kFail;
    }
    // Five floats make the 20 bytes sent below. They are stored even when the config has no
    // limiter.
    const float limiter[5] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(m_limiterParams, limiter, sizeof limiter);
    if (m_limiterIndex >= 0 &&
        Failed(hr = m_masterSubmix->SetEffectParameters(static_cast<std::uint32_t>(m_limiterIndex), limiter, 20)))
        return hr;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float aux[6] = {1.0f, 0, 0, 0, 1.0f, 0};
        std::memcpy(m_auxParams[i], aux, sizeof aux);
        m_auxLimiterOutput[i].store(1.0f);
    }
    if (m_config.auxCount > 0) {
        const bool meters = (m_config.flags & kFzslDeviceMeters) != 0;
        // With meters the chain is meter then limiter, so the limiter is effect 1; without them it
        // is effect 0. Update uses this index to send the gain.
        m_auxMeterIndex = meters ? 0 : -1;
        m_auxLimiterIndex = meters ? 1 : 0;
        const SendDescriptor toMaster{0, m_masterSubmix};
        const VoiceSends masterSends{1, &toMaster};
        for (std::uint32_t i = 0; i < m_config.auxCount; ++i) {
            EffectDescriptor auxChain[2];
            std::uint32_t auxCount = 0;
            if (meters)
                auxChain[auxCount++] = {new (m_workArea + layout.auxMeter[i]) CFzslFXLevelMeter(m_cpuFeatures), true, 8};
            auxChain[auxCount++] = {new (m_workArea + layout.auxLimiter[i])
                                        CFzslFXSimpleLimiter(m_cpuFeatures, &m_auxLimiterOutput[i]),
                                    true, 8};
            const EffectChain effects{auxCount, auxChain};
            hr = m_engine->CreateSubmixVoice(&m_auxSubmix[i], 8, kMixRate, 0, kDeviceAuxStage, &masterSends, &effects);
            for (std::uint32_t k = 0; k < auxCount; ++k) auxChain[k].effect->Release();
            if (Failed(hr)) return hr;
        }
        // Negative zero has its sign bit set, which Update reads as quiet, so ducking is off until
        // the detector reports otherwise.
        m_detectorLevel.store(-0.0f);
        const EffectDescriptor detector{new (m_workArea + layout.detector)
                                            CFzslFXLevelDetector(m_cpuFeatures, &m_detectorLevel),
                                        true, 1};
        const EffectChain detectorChain{1, &detector};
        // An explicit empty send list: the detector passes no sound on and reports through
        // m_detectorLevel.
        const VoiceSends none{0, nullptr};
        hr = m_engine->CreateSubmixVoice(&m_detectorSubmix, 1, kMixRate, 0, kDeviceDetectorStage, &none, &detectorChain);
        detector.effect->Release();
        if (Failed(hr)) return hr;
        m_detectorParams[0] = m_detectorParams[1] = 0.0f;
    }
    // With no auxiliary submixes the last argument is null.
    if (Failed(hr = m_reverb.Create(m_engine, kDeviceDetectorStage, m_masterSubmix, m_auxSubmix[0]))) return hr;
    const float defaults[11] = {-10000, 0, 1.0f, 0.5f, -10000, 0.02f, -10000, 0.04f, 100, 100, 5000};
    SFzslReverbValues values;
    std::memcpy(values.values, defaults, sizeof defaults);
    if (SetReverbLocked(&values, 1.0f) != kFzslOk) return kFail;
    return kOk;
}

// Maps the submix's eight channels to the output speakers. Without both front speakers in the mask
// it changes nothing and reports success.
HResult CFzslDeviceCore::SetDownmix() {
    const std::uint32_t mask = m_outputDetails.outputFormat.channelMask;
    if ((mask & 3) != 3) return kOk;
    const std::uint32_t n = m_masteringDetails.inputChannels;
    std::uint32_t l = m_config.outputChannels < n ? m_config.outputChannels : n;
    if (l < 2) return kFail;
    // The layout is used only if the speaker mask fits the channel count. With 6 configured
    // channels on an 8-channel output of mask 0x63F, l is 6 but the mask is neither 0x60F nor
    // 0x3F, so the stereo fold is used.
    bool matches = true;
    switch (l) {
        case 2: break;
        case 3: matches = mask == 0xB; break;
        case 4: matches = mask == 0x33 || mask == 0x603; break;
        case 5: matches = mask == 0x607 || mask == 0x37; break;
        case 6: matches = mask == 0x60F || mask == 0x3F; break;
        case 7: matches = mask == 0x70F; break;
        case 8: matches = mask == 0x63F; break;
        default: matches = false; break;
    }
    if (!matches) l = 2;
    float m[8 * 8] = {};
    // One row of eight source gains per output channel: set(1, 5, k) writes m[13]. Outputs that
    // are not set stay at zero and are silent.
    auto set = [&m](std::uint32_t dst, std::uint32_t src, float v) { m[dst * 8 + src] = v; };
    const float k = kDeviceDownmix;
    switch (l) {
        // Left is source 0 plus 0.707 times sources 2, 4 and 6: inputs of 0.5, 0.2, 0.1 and 0.1
        // give about 0.783. Source 3 is dropped for stereo and gets its own output when l is 3.
        case 2:
        case 3:
            set(0, 0, 1); set(0, 2, k); set(0, 4, k); set(0, 6, k);
            set(1, 1, 1); set(1, 2, k); set(1, 5, k); set(1, 7, k);
            if (l == 3) set(2, 3, 1);
            break;
        // The centre is split over both fronts, and each side and back pair is summed into one
        // rear speaker.
        case 4:
            set(0, 0, 1); set(0, 2, k); set(1, 1, 1); set(1, 2, k);
            set(2, 4, 1); set(2, 6, 1); set(3, 5, 1); set(3, 7, 1);
            break;
        case 5:
            set(0, 0, 1); set(1, 1, 1); set(2, 2, 1);
            set(3, 4, 1); set(3, 6, 1); set(4, 5, 1); set(4, 7, 1);
            break;
        case 6:
            set(0, 0, 1); set(1, 1, 1); set(2, 2, 1); set(3, 3, 1);
            set(4, 4, 1); set(4, 6, 1); set(5, 5, 1); set(5, 7, 1);
            break;
        // Output 4 is the single back centre of mask 0x70F. It gets no source, so the surrounds
        // start at output 5.
        case 7:
            set(0, 0, 1); set(1, 1, 1); set(2, 2, 1); set(3, 3, 1);
            set(5, 4, 1); set(5, 6, 1); set(6, 5, 1); set(6, 7, 1);
            break;
        // Sources 4 and 5 are the sides and 6 and 7 the backs, while mask 0x63F orders backs
        // before sides, hence the crossed pairs.
        default:
            set(0, 0, 1); set(1, 1, 1); set(2, 2, 1); set(3, 3, 1);
            set(4, 6, 1); set(5, 7, 1); set(6, 4, 1); set(7, 5, 1);
            break;
    }
    return m_masterSubmix->SetOutputMatrix(m_masteringVoice, 8, n, m);
}

// Works from the sending voices towards the mastering voice, so that a voice is not destroyed
// while another of the graph still sends to it. The null tests and resets let it run on a partial
// graph and run again.
void CFzslDeviceCore::ReleaseVoices() {
    m_reverb.Destroy();
    if (m_detectorSubmix) m_detectorSubmix->DestroyVoice();
    m_detectorSubmix = nullptr;
    for (auto*& aux : m_auxSubmix) {
        if (aux) aux->DestroyVoice();
        aux = nullptr;
    }
    if (m_masterSubmix) m_masterSubmix->DestroyVoice();
    m_masterSubmix = nullptr;
    if (m_masteringVoice) m_masteringVoice->DestroyVoice();
    m_masteringVoice = nullptr;
    // Cleared before the engine is released, so that later readers get null.
    m_engineShared.store(nullptr, std::memory_order_release);
    if (m_engine) {
        // Must come before m_engineCallback.Delete below, as a callback arriving after that would
        // use a deleted lock.
        m_engine->UnregisterForCallbacks(&m_engineCallback);
        m_engine->Release();
        m_engine = nullptr;
    }
    m_engineCallback.Delete();
    m_eqIndex = m_preMeterIndex = m_limiterIndex = m_masterMeterIndex = -1;
}

// Clears the client slots without calling the clients, releases the voices on the worker and stops
// the worker last, since the release still needs it.
void CFzslDeviceCore::Terminate() {
    plat::Lock worker(m_worker.Lock());
    plat::Lock hold(m_lock);
    for (auto*& s : m_seSlot) s = nullptr;
    for (auto*& s : m_streamSlot) s = nullptr;
    for (auto*& s : m_playerSlot) s = nullptr;
    m_worker.Run(&CFzslDeviceCore::ReleaseOnWorker, this);
    m_worker.Stop();
}

// Passes on just the flagged fields and rebuilds the view once at the end. Both callers hold the
// main lock.
void CFzslDeviceCore::ApplyListenerRequests() {
    const std::uint32_t dirty = m_listenerDirty;
    if (dirty & kFzslListenerPosition) m_listener.SetPosition(m_requests.position);
    if (dirty & kFzslListenerVelocity) m_listener.SetVelocity(m_requests.velocity);
    if (dirty & kFzslListenerFront) m_listener.SetFront(m_requests.front);
    if (dirty & kFzslListenerTop) m_listener.SetTop(m_requests.top);
    if (dirty & kFzslListenerUnitScale) m_listener.SetUnitScale(m_requests.unitScale);
    if (dirty & kFzslListenerRolloff) m_listener.SetRolloffFactor(m_requests.rolloffFactor);
    if (dirty & kFzslListenerDoppler) m_listener.SetDopplerFactor(m_requests.dopplerFactor);
    m_listenerDirty = 0;
    m_listener.RebuildView();
}

namespace {

// Run passes a single pointer, so the arguments and the result travel together in this record.
struct DeviceUpdateCall {
    CFzslDeviceCore* device;
    std::uint32_t mask;
    std::int32_t result;
};

} // namespace

// Runs one frame on the worker. This thread takes the worker lock and the body takes the main
// lock, which keeps the lock order; holding the main lock here while waiting would block the body.
std::int32_t CFzslDeviceCore::Update(std::uint32_t mask) {
    DeviceUpdateCall call{this, mask == 0 ? 0xFFFFFFFFu : mask, kFzslOk};
    auto body = [](void* raw) {
        auto* c = static_cast<DeviceUpdateCall*>(raw);
        CFzslDeviceCore* d = c->device;
        plat::Lock hold(d->m_lock);
        if (!d->m_masteringVoice) {
            c->result = kFzslNotInitialised;
            return;
        }
        const std::uint32_t m = c->mask;
        // The first phases run before the listener is refreshed and the second phases after it, so
        // the second phases see this frame's listener. Streams have a second phase only.
        if ((m & 0x1) && d->m_seSlot[0]) d->m_seSlot[0]->UpdateFirstPhase();
        if ((m & 0x10000) && d->m_playerSlot[0]) d->m_playerSlot[0]->UpdateFirstPhase();
        if (m & 0x1000000) {
            if (d->m_listenerDirty) d->ApplyListenerRequests();
            d->m_listener.RebuildView();
        }
        if ((m & 0x1) && d->m_seSlot[0]) d->m_seSlot[0]->UpdateSecondPhase();
        // Stream slot i answers to bit 0x100 << i: slot 3 is 0x800, and slot 7 is 0x8000, just
        // below the player's 0x10000.
        for (std::uint32_t i = 0; i < 8; ++i)
            if ((m & (0x100u << i)) && d->m_streamSlot[i]) d->m_streamSlot[i]->UpdateSecondPhase();
        if ((m & 0x10000) && d->m_playerSlot[0]) d->m_playerSlot[0]->UpdateSecondPhase();
        // Ducking: while the detector hears something the auxiliary gain drops to
        // its configured level.
        const bool quiet = std::signbit(d->m_detectorLevel.load(std::memory_order_relaxed));
        // Quiet is read from the sign bit because -0.0f compares equal to 0.0f. The loop runs
        // whatever the mask says.
        for (std::uint32_t i = 0; i < d->m_config.auxCount && i < 4; ++i) {
            if (!d->m_auxSubmix[i]) continue;
            // Only the first value is ducked: with a configured 0.4 the limiter gets 1.0 while
            // quiet and 0.4 otherwise.
            const float block[5] = {quiet ? 1.0f : d->m_auxParams[i][0], d->m_auxParams[i][1], d->m_auxParams[i][2],
                                    d->m_auxParams[i][3], d->m_auxParams[i][4]};
            d->m_auxSubmix[i]->SetEffectParameters(static_cast<std::uint32_t>(d->m_auxLimiterIndex), block, 20);
        }
    };
    plat::Lock worker(m_worker.Lock());
    m_worker.Run(body, &call);
    return call.result;
}

// Keeps the bare pointer, which Update calls through, so the client must unregister before it is
// destroyed. There is one slot, and a second registration is refused even for the same object.
std::int32_t CFzslDeviceCore::RegisterSe(IFzslDeviceClient* object) {
    if (!object) return kFzslBadArgument;
    plat::Lock hold(m_lock);
    if (!m_masteringVoice) return kFzslNotInitialised;
    if (m_seSlot[0]) return kFzslAlreadyOrFull;
    m_seSlot[0] = object;
    return 0;
}

// Takes the lowest free slot among 4 or, with the flag, 8. The returned index also picks the
// client's Update bit: slot 2 is 0x400.
std::int32_t CFzslDeviceCore::RegisterStream(IFzslDeviceClient* object) {
    if (!object) return kFzslBadArgument;
    plat::Lock hold(m_lock);
    if (!m_masteringVoice) return kFzslNotInitialised;
    const std::int32_t slots = (m_config.flags & kFzslDeviceEightStreams) ? 8 : 4;
    for (std::int32_t i = 0; i < slots; ++i) {
        if (!m_streamSlot[i]) {
            m_streamSlot[i] = object;
            return i;
        }
    }
    return kFzslAlreadyOrFull;
}

std::int32_t CFzslDeviceCore::RegisterPlayer(IFzslDeviceClient* object) {
    if (!object) return kFzslBadArgument;
    plat::Lock hold(m_lock);
    if (!m_masteringVoice) return kFzslNotInitialised;
    if (m_playerSlot[0]) return kFzslAlreadyOrFull;
    m_playerSlot[0] = object;
    return 0;
}

namespace {

template <std::size_t N>
std::int32_t DeviceUnregister(IFzslDeviceClient* (&slots)[N], IFzslDeviceClient* object) {
    // Empty slots hold null, so a null object has to be refused before the search or it would
    // match one of them.
    if (!object) return kFzslBadArgument;
    for (std::size_t i = 0; i < N; ++i) {
        if (slots[i] == object) {
            slots[i] = nullptr;
            return static_cast<std::int32_t>(i);
        }
    }
    return kFzslBadArgument;
}

} // namespace

// Update's body holds the main lock while it calls clients, so an unregister from another thread
// waits for a running update to finish. Initialisation is not checked; after Terminate the slots
// are empty and the answer is kFzslBadArgument.
std::int32_t CFzslDeviceCore::UnregisterSe(IFzslDeviceClient* object) {
    plat::Lock hold(m_lock);
    return DeviceUnregister(m_seSlot, object);
}

std::int32_t CFzslDeviceCore::UnregisterStream(IFzslDeviceClient* object) {
    plat::Lock hold(m_lock);
    return DeviceUnregister(m_streamSlot, object);
}

std::int32_t CFzslDeviceCore::UnregisterPlayer(IFzslDeviceClient* object) {
    plat::Lock hold(m_lock);
    return DeviceUnregister(m_playerSlot, object);
}

// Needs room for three descriptors and writes just their outputVoice, so the caller fills in the
// other fields. It takes no lock.
std::uint32_t CFzslDeviceCore::GetRouteSends(SendDescriptor* sends, std::uint8_t route) const {
    if (route == 3 && m_auxSubmix[0]) {
        sends[0].outputVoice = m_auxSubmix[0];
        sends[1].outputVoice = m_reverb.voice[1];
        return 2;
    }
    // Routes 4 to 6 mean auxiliary submixes 1 to 3, without reverb. If the submix is absent the
    // voice falls through to the master: with auxCount 2, route 4 uses submix 1, but route 5 gets
    // the master submix and the reverb.
    if (route >= 4 && route <= 6 && m_auxSubmix[route - 3]) {
        sends[0].outputVoice = m_auxSubmix[route - 3];
        return 1;
    }
    sends[0].outputVoice = m_masterSubmix;
    sends[1].outputVoice = m_reverb.voice[0];
    if (route == 2 && m_detectorSubmix) {
        sends[2].outputVoice = m_detectorSubmix;
        return 3;
    }
    return 2;
}

} // namespace fzsl
