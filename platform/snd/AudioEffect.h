#pragma once
// The effect interface of the platform mixer. An effect processes 32-bit float frames
// once per pass on the mixer's thread; its parameter face is called from any thread.
#include "platform/snd/AudioResult.h"
#include "platform/snd/WaveFormat.h"

#include <cstdint>

namespace plat::snd {

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2, data3;
    std::uint8_t data4[8];
};

inline bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

// Registration flags: which properties of the input and output must match, and
// whether the effect works in place.
inline constexpr std::uint32_t kEffectChannelsMustMatch = 0x1;
inline constexpr std::uint32_t kEffectFrameRateMustMatch = 0x2;
inline constexpr std::uint32_t kEffectBitsPerSampleMustMatch = 0x4;
inline constexpr std::uint32_t kEffectBufferCountMustMatch = 0x8;
inline constexpr std::uint32_t kEffectInPlaceSupported = 0x10;
inline constexpr std::uint32_t kEffectInPlaceRequired = 0x20;

struct RegistrationProperties {
    Guid classId;
    char friendlyName[64];
    char copyright[64];
    std::uint32_t majorVersion, minorVersion;
    std::uint32_t flags;
    std::uint32_t minInputBufferCount, maxInputBufferCount;
    std::uint32_t minOutputBufferCount, maxOutputBufferCount;
};

struct LockParameters {
    const WaveFormat* format;
    std::uint32_t maxFrameCount;
};

// Silent buffers hold no meaningful samples (the effect may skip them); valid
// buffers hold validFrameCount frames.
enum class BufferFlags : std::uint32_t { kSilent = 0, kValid = 1 };

struct ProcessBuffer {
    void* buffer;
    BufferFlags flags;
    std::uint32_t validFrameCount;
};

enum class InterfaceId { kUnknown, kEffect, kEffectParameters };

class IAudioEffectParameters {
public:
    virtual HResult QueryInterface(InterfaceId id, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual void SetParameters(const void* parameters, std::uint32_t bytes) = 0;
    virtual void GetParameters(void* parameters, std::uint32_t bytes) = 0;

protected:
    ~IAudioEffectParameters() = default;
};

class IAudioEffect {
public:
    virtual HResult QueryInterface(InterfaceId id, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    // The last release destroys the effect (or, for one built in caller storage,
    // runs its destructor only).
    virtual std::uint32_t Release() = 0;
    // The copy is the caller's, freed with TaskMemFree.
    virtual HResult GetRegistrationProperties(RegistrationProperties** out) = 0;
    virtual HResult IsInputFormatSupported(const WaveFormat* outputFormat, const WaveFormat* requestedInput,
                                           WaveFormat** supportedInput) = 0;
    virtual HResult IsOutputFormatSupported(const WaveFormat* inputFormat, const WaveFormat* requestedOutput,
                                            WaveFormat** supportedOutput) = 0;
    virtual HResult Initialize(const void* data, std::uint32_t bytes) = 0;
    virtual void Reset() = 0;
    virtual HResult LockForProcess(std::uint32_t inputCount, const LockParameters* inputs, std::uint32_t outputCount,
                                   const LockParameters* outputs) = 0;
    virtual void UnlockForProcess() = 0;
    virtual void Process(std::uint32_t inputCount, const ProcessBuffer* inputs, std::uint32_t outputCount,
                         ProcessBuffer* outputs, bool enabled) = 0;
    virtual std::uint32_t CalcInputFrames(std::uint32_t outputFrames) = 0;
    virtual std::uint32_t CalcOutputFrames(std::uint32_t inputFrames) = 0;

protected:
    ~IAudioEffect() = default;
};

} // namespace plat::snd
