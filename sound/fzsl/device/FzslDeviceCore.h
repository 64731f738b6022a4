#pragma once
// The sound library's device: the mixer engine with its fixed voice graph (mastering
// voice, master submix, auxiliary submixes, level detector, reverb), the master
// effect chain, the COM worker every mixer call runs on, the 3D listener and the
// registration slots of the objects the frame update drives.
#include "platform/ConditionVariable.h"
#include "platform/Sync.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerEffects.h"
#include "sound/fzsl/device/FzslComWorker.h"
#include "sound/fzsl/device/FzslDeviceTypes.h"
#include "sound/fzsl/device/FzslListener3D.h"
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <atomic>
#include <cstdint>

namespace fzsl {

class CFzslFXParamEQ;
class CFzslFXLevelMeter;
class CFzslFXSimpleLimiter;
class CFzslFXLevelDetector;

struct CFzslReverb {
    plat::snd::SubmixVoice* voice[2] = {nullptr, nullptr};
    plat::snd::ReverbParameters params{};
    std::uint32_t enabled = 0;
    float volume = 0.0f;
    plat::snd::SourceVoice* keepAliveVoice = nullptr;
    float keepAliveSamples[4800] = {};

    plat::snd::HResult Create(plat::snd::Engine* engine, std::uint32_t stage, plat::snd::Voice* first,
                              plat::snd::Voice* second);
    void Destroy();
};

class CFzslDeviceCore {
public:
    class CEngineCallback final : public plat::snd::IEngineCallback {
    public:
        void Initialize();
        void Delete();
        void OnProcessingPassStart() override {}
        void OnProcessingPassEnd() override;
        void OnCriticalError(plat::snd::HResult) override { m_criticalError.store(true); }
        std::uint32_t PassCount() const { return m_passes.load(std::memory_order_acquire); }
        // Waits until the pass counter differs from seen, or the timeout passes.
        bool WaitForPass(std::uint32_t seen, std::uint32_t timeoutMs);
        bool CriticalError() const { return m_criticalError.load(); }

    private:
        plat::CriticalSection m_lock;
        plat::ConditionVariable m_wake;
        std::atomic<std::uint32_t> m_passes{0};
        std::atomic<bool> m_criticalError{false};
        bool m_live = false;
    };

    CFzslDeviceCore();
    ~CFzslDeviceCore();
    CFzslDeviceCore(const CFzslDeviceCore&) = delete;
    CFzslDeviceCore& operator=(const CFzslDeviceCore&) = delete;

    static std::uint32_t WorkSize(const SFzslDeviceConfig& config);

    std::int32_t Initialize(const SFzslDeviceConfig& config, unsigned char* workArea);
    void Terminate();
    std::int32_t Update(std::uint32_t mask);
    void RunOnSoundComThread(FzslComFunction function, void* argument) { m_worker.Run(function, argument); }
    // Callers of RunOnSoundComThread hold it, taken before their own object's lock.
    plat::CriticalSection& WorkerLock() { return m_worker.Lock(); }

    // Operations of the device family; each takes the main lock.
    std::int32_t SetMasterVolume(float volume);
    std::int32_t GetMasterVolume(float* volume);
    std::int32_t SetMute(int on);
    std::int32_t SetListener(const SFzslListenerRecord* record, std::uint32_t mask);
    std::int32_t GetListener(SFzslListenerRecord* record);
    std::int32_t SetListenerOffset(float distance, float ratio);
    std::int32_t GetListenerOffset(float* distance, float* ratio);
    std::int32_t SetPanDepthBias(float bias);
    std::int32_t GetPanDepthBias(float* bias);
    std::int32_t SetSpeakerAngles(float front, float rear);
    std::int32_t GetSpeakerAngles(float* front, float* rear);
    std::int32_t SetReverb(const SFzslReverbValues* values, float level);
    std::int32_t GetReverb(SFzslReverbValues* values, float* level);
    std::int32_t EnableReverb(bool on);
    std::int32_t IsReverbEnabled(bool* on);
    std::int32_t SetParamEQ(const SFzslEqBand* bands, bool enable);
    std::int32_t GetParamEQ(SFzslEqBand* bands, bool* enabled);
    std::int32_t SetEQFilters(const SFzslFilterParams* filters);
    std::int32_t GetEQFilters(SFzslFilterParams* filters);
    std::int32_t EnableEQ(bool on);
    std::int32_t IsEQEnabled(bool* on);
    std::int32_t SetLimiter(const float* params, bool enable);
    std::int32_t GetLimiter(float* params, SFzslLevelSet* meterDb, bool* enabled);
    std::int32_t EnableLimiter(bool on);
    std::int32_t IsLimiterEnabled(bool* on);
    std::int32_t GetLevels(SFzslLevelSet* a, SFzslLevelSet* b, bool reset, bool decibels);
    std::int32_t SetAuxParams(std::uint32_t index, const float* values);
    std::int32_t GetAuxState(std::uint32_t index, float* values, SFzslLevelSet* meterDb);
    std::int32_t SetDetector(const float* values);
    std::int32_t GetDetector(SFzslDetectorState* state);
    std::int32_t GetOutputDetails(plat::snd::DeviceDetails* details);
    plat::snd::Engine* GetEngine();
    std::uint32_t OutputIndex() const { return m_config.outputIndex; }

    // Registration of the objects the update drives: the slot index, or -5 / -1 / -2.
    std::int32_t RegisterSe(IFzslDeviceClient* object);
    std::int32_t RegisterStream(IFzslDeviceClient* object);
    std::int32_t RegisterPlayer(IFzslDeviceClient* object);
    std::int32_t UnregisterSe(IFzslDeviceClient* object);
    std::int32_t UnregisterStream(IFzslDeviceClient* object);
    std::int32_t UnregisterPlayer(IFzslDeviceClient* object);

    // Fills the voice fields of three send descriptors (main, reverb, detector) for a
    // voice's route and answers how many to use.
    std::uint32_t GetRouteSends(plat::snd::SendDescriptor* sends, std::uint8_t route) const;
    std::uint32_t NextOperationSet();

    std::uint32_t CpuFeatures() const { return m_cpuFeatures; }
    CEngineCallback& EngineCallback() { return m_engineCallback; }
    const CFzslListener3D& Listener() const { return m_listener; }
    plat::snd::SubmixVoice* MasterSubmix() const { return m_masterSubmix; }
    plat::snd::SubmixVoice* AuxSubmix(std::uint32_t i) const { return i < 4 ? m_auxSubmix[i] : nullptr; }
    plat::snd::SubmixVoice* DetectorSubmix() const { return m_detectorSubmix; }
    plat::snd::SubmixVoice* ReverbVoice(std::uint32_t i) const { return i < 2 ? m_reverb.voice[i] : nullptr; }
    plat::snd::MasteringVoice* MasteringVoice() const { return m_masteringVoice; }
    std::int32_t EqIndex() const { return m_eqIndex; }
    std::int32_t LimiterIndex() const { return m_limiterIndex; }
    std::int32_t MasterMeterIndex() const { return m_masterMeterIndex; }
    std::int32_t PreMeterIndex() const { return m_preMeterIndex; }

private:
    struct CreationCall {
        CFzslDeviceCore* device;
        plat::snd::HResult result;
    };
    static void CreationOnWorker(void* call);
    static void ReleaseOnWorker(void* device);
    plat::snd::HResult Create();
    plat::snd::HResult SetDownmix();
    void ReleaseVoices();
    void ApplyListenerRequests();
    std::int32_t ReadMeterDb(std::int32_t index, plat::snd::Voice* voice, SFzslLevelSet* out);
    std::int32_t SendEqCoefficients();
    // The bodies of the setters that creation also runs, on the worker, while the
    // creating thread holds the main lock.
    std::int32_t SetReverbLocked(const SFzslReverbValues* values, float level);
    std::int32_t SetParamEQLocked(const SFzslEqBand* bands, bool enable);
    bool HasReverb() const { return m_reverb.voice[0] != nullptr; }

    std::int32_t m_eqIndex = -1, m_preMeterIndex = -1, m_limiterIndex = -1, m_masterMeterIndex = -1;
    std::int32_t m_auxMeterIndex = -1, m_auxLimiterIndex = 0;
    CFzslListener3D m_listener;
    plat::CriticalSection m_lock;
    SFzslDeviceConfig m_config{};
    SFzslListenerRecord m_requests{};
    std::uint32_t m_listenerDirty = 0;
    std::uint32_t m_cpuFeatures = 0;
    plat::snd::Engine* m_engine = nullptr;
    // The engine for the stream threads: they ask for it while holding their own locks,
    // which the device update takes under the main lock, so they must not take it.
    std::atomic<plat::snd::Engine*> m_engineShared{nullptr};
    CFzslComWorker m_worker;
    plat::snd::MasteringVoice* m_masteringVoice = nullptr;
    plat::snd::SubmixVoice* m_masterSubmix = nullptr;
    plat::snd::SubmixVoice* m_detectorSubmix = nullptr;
    plat::snd::SubmixVoice* m_auxSubmix[4] = {};
    CEngineCallback m_engineCallback;
    CFzslReverb m_reverb;
    std::uint8_t m_muted = 0;
    float m_masterVolume = 1.0f;
    float m_submixVolume = 1.0f;
    SFzslReverbValues m_reverbValues{};
    float m_reverbLevel = 0.0f;
    plat::snd::DeviceDetails m_outputDetails{};
    plat::snd::VoiceDetails m_masteringDetails{};
    float m_peakHold[8] = {};
    SFzslEqBand m_eqBands[4] = {};
    SFzslFilterParams m_eqFilters[4] = {};
    SFzslBiquadCoefficients m_eqCoefficients[4] = {};
    float m_limiterParams[5] = {};
    std::atomic<float> m_limiterOutput{0.0f};
    float m_detectorParams[4] = {};
    float m_detectorNative[2] = {};
    float m_auxParams[4][6] = {};
    std::atomic<float> m_detectorLevel{-0.0f};
    std::atomic<float> m_auxLimiterOutput[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::atomic<std::uint32_t> m_operationSet{0};
    IFzslDeviceClient* m_seSlot[1] = {};
    IFzslDeviceClient* m_streamSlot[8] = {};
    IFzslDeviceClient* m_playerSlot[1] = {};
    unsigned char* m_workArea = nullptr;
};

} // namespace fzsl
