#pragma once
// The library's own mixer effects: a common base for the format negotiation and
// reference counting, and a parameter base that hands fixed-size blocks between the
// caller's thread and the mixer thread without locks.
#include "platform/snd/AudioEffect.h"

#include <atomic>
#include <cstdint>

namespace fzsl {

// Feature word bit that selects the four-lane routines (results are identical).
inline constexpr std::uint32_t kFzslCpuSse2 = 0x8;

// Answers true for a format the mixer can describe: PCM 8-32 bits, 4-bit MS ADPCM,
// 32-bit float, and their extensible forms.
bool FzslIsWellFormedFormat(const plat::snd::WaveFormat& format);
// Plain 32-bit float passes; anything else is refused and, when overwrite is set,
// rewritten into the nearest float format.
plat::snd::HResult FzslValidateFormatDefault(plat::snd::WaveFormat* format, bool overwrite);

class CFzslFXBase : public plat::snd::IAudioEffect {
public:
    explicit CFzslFXBase(const plat::snd::RegistrationProperties* properties);
    CFzslFXBase(const CFzslFXBase&) = delete;
    CFzslFXBase& operator=(const CFzslFXBase&) = delete;

    plat::snd::HResult QueryInterface(plat::snd::InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    plat::snd::HResult GetRegistrationProperties(plat::snd::RegistrationProperties** out) override;
    plat::snd::HResult IsInputFormatSupported(const plat::snd::WaveFormat* outputFormat,
                                              const plat::snd::WaveFormat* requestedInput,
                                              plat::snd::WaveFormat** supportedInput) override;
    plat::snd::HResult IsOutputFormatSupported(const plat::snd::WaveFormat* inputFormat,
                                               const plat::snd::WaveFormat* requestedOutput,
                                               plat::snd::WaveFormat** supportedOutput) override;
    plat::snd::HResult Initialize(const void* data, std::uint32_t bytes) override;
    void Reset() override;
    plat::snd::HResult LockForProcess(std::uint32_t inputCount, const plat::snd::LockParameters* inputs,
                                      std::uint32_t outputCount, const plat::snd::LockParameters* outputs) override;
    void UnlockForProcess() override;
    std::uint32_t CalcInputFrames(std::uint32_t outputFrames) override { return outputFrames; }
    std::uint32_t CalcOutputFrames(std::uint32_t inputFrames) override { return inputFrames; }

    bool IsLocked() const { return m_locked; }

protected:
    // Effects live in their owner's storage: the last release runs the destructor
    // and frees nothing.
    virtual ~CFzslFXBase() = default;
    virtual plat::snd::HResult ValidateFormatDefault(plat::snd::WaveFormat* format, bool overwrite);

    plat::snd::WaveFormat m_lockedFormat{};

private:
    plat::snd::HResult CompareFormats(const plat::snd::WaveFormat& fixed, const plat::snd::WaveFormat& requested,
                                      plat::snd::WaveFormat** supported);

    const plat::snd::RegistrationProperties* m_properties;
    bool m_locked = false;
    std::atomic<std::uint32_t> m_references{1};
};

class CFzslFXParametersBase : public CFzslFXBase, public plat::snd::IAudioEffectParameters {
public:
    static constexpr std::uint32_t kMaxBlockBytes = 96;

    CFzslFXParametersBase(const plat::snd::RegistrationProperties* properties, std::uint32_t blockBytes,
                          bool producer);

    plat::snd::HResult QueryInterface(plat::snd::InterfaceId id, void** out) override;
    std::uint32_t AddRef() override { return CFzslFXBase::AddRef(); }
    std::uint32_t Release() override { return CFzslFXBase::Release(); }
    // A block of another size than the effect's is ignored.
    void SetParameters(const void* parameters, std::uint32_t bytes) override;
    void GetParameters(void* parameters, std::uint32_t bytes) override;

protected:
    virtual void OnSetParameters(const void* parameters, std::uint32_t bytes);
    virtual void OnGetParameters() {}

    // Mixer-thread side. A consumer takes the newest published block at the start of
    // a pass; a producer fills its own block and publishes it at the end.
    const void* BeginProcessParameters();
    void* ProducerBlock() { return m_blocks[m_audioBlock]; }
    void EndProcessParameters();

    // The construction word; bit kFzslCpuSse2 may pick wider routines.
    std::uint32_t m_cpuFeatures = 0;

private:
    static constexpr std::uint32_t kFresh = 0x4;  // published since last taken

    alignas(16) unsigned char m_blocks[3][kMaxBlockBytes] = {};
    alignas(16) unsigned char m_lastSet[kMaxBlockBytes] = {};
    // Index of the middle block, with kFresh while it holds news for the other side.
    std::atomic<std::uint32_t> m_published{1};
    std::uint32_t m_callerBlock = 2;  // owned by the caller's side
    std::uint32_t m_audioBlock = 0;   // owned by the mixer thread
    std::uint32_t m_blockBytes;
    bool m_producer;
};

} // namespace fzsl
