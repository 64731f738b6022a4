/*
 * Negotiates mixer formats, counts references and passes parameter blocks between threads for the
 * library's effects. A format query first checks for plain float, then compares the two sides on
 * the properties the effect's registration flags say must match, and may hand back an adjusted
 * suggestion. Parameters travel one way, fixed at construction: a consumer effect takes what the
 * caller set, while a producer effect publishes what the mixer thread filled in.
 */
#include "sound/fzsl/fx/FzslFXBase.h"

#include "platform/TaskMemory.h"

#include <bit>
#include <cstring>
#include <new>

namespace fzsl {

using namespace plat::snd;

namespace {

constexpr std::int16_t kFxAdpcmCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64},
                                                     {240, 0}, {460, -208}, {392, -232}};

// Each mask has as many bits set as its channel count, so it passes the bit-count test in
// FzslIsWellFormedFormat. Above 8 channels it gives 0, which that test accepts as no mask.
std::uint32_t FxMaskForChannels(std::uint16_t channels) {
    static constexpr std::uint32_t kMasks[9] = {0, 0x4, 0x3, 0xB, 0x33, 0x3B, 0x3F, 0x70F, 0x63F};
    return channels <= 8 ? kMasks[channels] : 0;
}

std::uint32_t FxClamp(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

bool FzslIsWellFormedFormat(const WaveFormat& f) {
    if (f.channels == 0) return false;
    const bool extensible = f.formatTag == kFormatExtensible;
    if (extensible) {
        if (f.cbSize < kExtensibleSize) return false;
        if (f.channelMask != 0 && static_cast<std::uint32_t>(std::popcount(f.channelMask)) != f.channels)
            return false;
    }
    const std::uint16_t tag = EffectiveFormatTag(f);
    // Two channels of 16 bits need a blockAlign of 4 and, at 48000 frames a second, 192000 bytes a
    // second.
    const bool plainBlock = f.blockAlign == f.channels * f.bitsPerSample / 8 &&
                            f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
    switch (tag) {
        case kFormatPcm: {
            if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32)
                return false;
            if (extensible) {
                const std::uint16_t v = f.validBitsPerSample;
                if (v != 0 && v != 8 && v != 16 && v != 20 && v != 24 && v != 32) return false;
                // The valid bits may be fewer than the container's, such as 24 in 32, but not
                // more; 0 passes as unstated.
                if (v > f.bitsPerSample) return false;
            }
            return plainBlock;
        }
        case kFormatFloat: return f.bitsPerSample == 32 && plainBlock;
        case kFormatAdpcm: {
            if (extensible || f.cbSize != kAdpcmSize || f.bitsPerSample != 4) return false;
            // Requiring more than 7 bytes per channel also keeps the unsigned subtraction below
            // from wrapping.
            if (f.channels > 2 || f.blockAlign <= 7 * f.channels || f.numCoefficients != 7) return false;
            if (std::memcmp(f.coefficients, kFxAdpcmCoefficients, sizeof kFxAdpcmCoefficients) != 0) return false;
            // Each channel's 7-byte block header already carries two samples, hence the final 2. A
            // mono block of 70 bytes gives 63 * 8 / 4 + 2 = 128.
            const std::uint32_t perBlock = (f.blockAlign - 7u * f.channels) * 8u / (4u * f.channels) + 2u;
            return f.samplesPerBlock == perBlock;
        }
        default: return false;
    }
}

// Answers kFormatUnsupported even after a successful rewrite, so a caller wanting the corrected
// format must look at f and not at the result. An extensible format is refused too, even when its
// subformat is float.
HResult FzslValidateFormatDefault(WaveFormat* f, bool overwrite) {
    if (f->formatTag == kFormatFloat && f->bitsPerSample == 32) return kOk;
    if (overwrite) {
        if (f->formatTag == kFormatExtensible) {
            f->subFormatTag = kFormatFloat;
            f->validBitsPerSample = 32;
        } else {
            f->formatTag = kFormatFloat;
        }
        // Clamping comes before the derived sizes: 0 channels at 500 Hz becomes 1 channel at 1000
        // Hz, with blockAlign 4 and 4000 bytes a second.
        f->channels = static_cast<std::uint16_t>(FxClamp(f->channels, 1, 64));
        f->samplesPerSec = FxClamp(f->samplesPerSec, 1000, 200000);
        f->bitsPerSample = 32;
        f->blockAlign = static_cast<std::uint16_t>(f->channels * 4);
        f->avgBytesPerSec = f->samplesPerSec * f->blockAlign;
    }
    return kFormatUnsupported;
}

CFzslFXBase::CFzslFXBase(const RegistrationProperties* properties) : m_properties(properties) {}

HResult CFzslFXBase::QueryInterface(InterfaceId id, void** out) {
    if (!out) return kInvalidArg;
    if (id == InterfaceId::kEffect || id == InterfaceId::kUnknown) {
        AddRef();
        *out = static_cast<IAudioEffect*>(this);
        return kOk;
    }
    *out = nullptr;
    return kNoInterface;
}

// Relaxed order is enough, since a new reference is always made from one already held; Release has
// the stronger order so that the destructor sees the other threads' writes.
std::uint32_t CFzslFXBase::AddRef() { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t CFzslFXBase::Release() {
    const std::uint32_t left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // The destructor is virtual, so the whole derived effect is torn down. Only the local count
    // may be used afterwards.
    if (left == 0) this->~CFzslFXBase();
    return left;
}

HResult CFzslFXBase::GetRegistrationProperties(RegistrationProperties** out) {
    if (!out) return kInvalidArg;
    // The caller receives its own task-memory copy and has to free it.
    auto* copy = static_cast<RegistrationProperties*>(plat::TaskMemAlloc(sizeof(RegistrationProperties)));
    if (!copy) return kOutOfMemory;
    *copy = *m_properties;
    *out = copy;
    return kOk;
}

HResult CFzslFXBase::ValidateFormatDefault(WaveFormat* format, bool overwrite) {
    return FzslValidateFormatDefault(format, overwrite);
}

// Tests requested against the format already settled on the other side. A suggestion is allocated
// only on a mismatch with supported given; on success *supported stays null. The caller frees the
// suggestion.
HResult CFzslFXBase::CompareFormats(const WaveFormat& fixed, const WaveFormat& requested, WaveFormat** supported) {
    if (supported) *supported = nullptr;
    if (!FzslIsWellFormedFormat(requested)) return kInvalidArg;
    WaveFormat copy = requested;
    if (copy.formatTag != kFormatExtensible) {
        // The old tag has to be saved as the subformat before formatTag is overwritten.
        copy.subFormatTag = copy.formatTag;
        copy.formatTag = kFormatExtensible;
        copy.cbSize = kExtensibleSize;
        copy.validBitsPerSample = copy.bitsPerSample;
        copy.channelMask = FxMaskForChannels(copy.channels);
    }
    // Only the rewriting to float matters here; the result is ignored because this extensible copy
    // is refused by the default rule anyway.
    ValidateFormatDefault(&copy, true);
    const std::uint32_t flags = m_properties->flags;
    bool differs = false;
    if ((flags & kEffectChannelsMustMatch) && copy.channels != fixed.channels) {
        copy.channels = fixed.channels;
        differs = true;
    }
    if ((flags & kEffectFrameRateMustMatch) && copy.samplesPerSec != fixed.samplesPerSec) {
        copy.samplesPerSec = fixed.samplesPerSec;
        differs = true;
    }
    if ((flags & kEffectBitsPerSampleMustMatch) && copy.bitsPerSample != fixed.bitsPerSample) {
        copy.bitsPerSample = fixed.bitsPerSample;
        differs = true;
    }
    // A plain fixed format makes no statement about valid bits, so they are compared only when it
    // is extensible.
    if ((flags & kEffectBitsPerSampleMustMatch) && fixed.formatTag == kFormatExtensible &&
        copy.validBitsPerSample != fixed.validBitsPerSample) {
        copy.validBitsPerSample = fixed.validBitsPerSample;
        differs = true;
    }
    if (!differs) return kOk;
    if (supported) {
        auto* out = static_cast<WaveFormat*>(plat::TaskMemAlloc(sizeof(WaveFormat)));
        if (!out) return kOutOfMemory;
        // Computed after the adjustments, since channels, rate or bits may have changed: 2
        // channels raised to 6 at 32 bits moves blockAlign from 8 to 24.
        copy.blockAlign = static_cast<std::uint16_t>(copy.channels * copy.bitsPerSample / 8);
        copy.avgBytesPerSec = copy.samplesPerSec * copy.blockAlign;
        *out = copy;
        *supported = out;
    }
    return kFormatUnsupported;
}

HResult CFzslFXBase::IsInputFormatSupported(const WaveFormat* outputFormat, const WaveFormat* requestedInput,
                                            WaveFormat** supportedInput) {
    if (supportedInput) *supportedInput = nullptr;
    if (!outputFormat || !requestedInput) return kInvalidArg;
    WaveFormat check = *requestedInput;
    // Validates a scratch copy without overwriting. Under the default rule a request that is not
    // plain float ends here as kInvalidArg, with no suggestion offered.
    if (Failed(ValidateFormatDefault(&check, false))) return kInvalidArg;
    return CompareFormats(*outputFormat, *requestedInput, supportedInput);
}

HResult CFzslFXBase::IsOutputFormatSupported(const WaveFormat* inputFormat, const WaveFormat* requestedOutput,
                                             WaveFormat** supportedOutput) {
    if (supportedOutput) *supportedOutput = nullptr;
    if (!inputFormat || !requestedOutput) return kInvalidArg;
    WaveFormat check = *inputFormat;
    if (Failed(ValidateFormatDefault(&check, false))) return kInvalidArg;
    return CompareFormats(*inputFormat, *requestedOutput, supportedOutput);
}

HResult CFzslFXBase::Initialize(const void*, std::uint32_t) { return kOk; }
void CFzslFXBase::Reset() {}

HResult CFzslFXBase::LockForProcess(std::uint32_t inputCount, const LockParameters* inputs, std::uint32_t,
                                    const LockParameters*) {
    if (inputCount < 1 || !inputs || !inputs[0].format) return kInvalidArg;
    // Copies the first input's format, so the caller's pointer need not outlive the call; further
    // inputs and the outputs are not looked at.
    m_lockedFormat = *inputs[0].format;
    m_locked = true;
    return kOk;
}

void CFzslFXBase::UnlockForProcess() { m_locked = false; }

// blockBytes must fit in kMaxBlockBytes, the size of each rotating block.
CFzslFXParametersBase::CFzslFXParametersBase(const RegistrationProperties* properties, std::uint32_t blockBytes,
                                             bool producer)
    : CFzslFXBase(properties), m_blockBytes(blockBytes), m_producer(producer) {}

HResult CFzslFXParametersBase::QueryInterface(InterfaceId id, void** out) {
    if (out && id == InterfaceId::kEffectParameters) {
        // The cast matters because this interface is a second base at a different address from the
        // IAudioEffect one.
        AddRef();
        *out = static_cast<IAudioEffectParameters*>(this);
        return kOk;
    }
    return CFzslFXBase::QueryInterface(id, out);
}

void CFzslFXParametersBase::OnSetParameters(const void*, std::uint32_t) {}

// Three blocks rotate between the two sides: each side owns one, the third sits in
// m_published. A side hands its block over by exchanging it with the middle one, so
// neither side ever writes a block the other is reading.
void CFzslFXParametersBase::SetParameters(const void* parameters, std::uint32_t bytes) {
    if (!parameters || bytes != m_blockBytes || m_producer) return;
    OnSetParameters(parameters, bytes);
    // Kept separately so that GetParameters can answer the caller after the block itself has been
    // given away.
    std::memcpy(m_lastSet, parameters, bytes);
    std::memcpy(m_blocks[m_callerBlock], parameters, bytes);
    // At the start the caller owns block 2, the middle is 1 and the mixer owns 0. The first set
    // publishes 2 and takes back 1. A second set before the mixer looks publishes 1 and takes back
    // the unread 2, so the newest values win and nobody waits. m_callerBlock is not atomic, so
    // calls on the caller's side must not overlap.
    const std::uint32_t previous = m_published.exchange(m_callerBlock | kFresh, std::memory_order_acq_rel);
    m_callerBlock = previous & ~kFresh;
}

void CFzslFXParametersBase::GetParameters(void* parameters, std::uint32_t bytes) {
    if (!parameters || bytes != m_blockBytes) return;
    if (!m_producer) {
        std::memcpy(parameters, m_lastSet, bytes);
        return;
    }
    // Without the fresh test, a second call with no new pass between would swap the newest block
    // back for an older one.
    if (m_published.load(std::memory_order_acquire) & kFresh) {
        const std::uint32_t previous = m_published.exchange(m_callerBlock, std::memory_order_acq_rel);
        m_callerBlock = previous & ~kFresh;
    }
    std::memcpy(parameters, m_blocks[m_callerBlock], bytes);
    OnGetParameters();
}

// For a consumer the returned block stays unchanged until the next call, because only this method
// gives it up.
const void* CFzslFXParametersBase::BeginProcessParameters() {
    if (!m_producer && (m_published.load(std::memory_order_acquire) & kFresh)) {
        // A set arriving between the test and this exchange does no harm: only this side clears
        // the fresh bit, so the exchange simply collects the newer block.
        const std::uint32_t previous = m_published.exchange(m_audioBlock, std::memory_order_acq_rel);
        m_audioBlock = previous & ~kFresh;
    }
    return m_blocks[m_audioBlock];
}

void CFzslFXParametersBase::EndProcessParameters() {
    if (!m_producer) return;
    // After this, ProducerBlock returns a different block with older contents, so a producer has
    // to fill the whole block on each pass and not just update it.
    const std::uint32_t previous = m_published.exchange(m_audioBlock | kFresh, std::memory_order_acq_rel);
    m_audioBlock = previous & ~kFresh;
}

} // namespace fzsl
