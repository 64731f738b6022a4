#pragma once
// A value read back from a texture without the drawing thread ever waiting for the GPU:
// the request marks the recorded commands with a fence; once the dispatcher replayed
// them and the frame was submitted, the texture is copied into a staging texture on the
// device's queue; a later poll maps the copy only when the GPU has finished it. Until a
// value arrives the caller keeps its last one, so it uses a value of a frame or two ago.
#include <cstdint>

namespace fzgl {
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
} // namespace fzgl
namespace plat {
class GpuResource;
class GpuTexture2D;
} // namespace plat

class CPostEffectReadBack {
public:
    CPostEffectReadBack() = default;
    ~CPostEffectReadBack();
    CPostEffectReadBack(const CPostEffectReadBack&) = delete;
    CPostEffectReadBack& operator=(const CPostEffectReadBack&) = delete;

    // Asks for the first 32-bit float of the texture as the commands recorded so far
    // leave it. False (nothing asked) while an earlier request is still under way, or
    // without a texture or a device.
    bool Request(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDX11Texture* texture);
    // Moves a request on (the copy once its commands are submitted, the value once the
    // copy is done); never waits. True when a value became ready.
    bool Poll(fzgl::CDX11SynergisticGraphicsContext* context);
    // The value of the last request answered, once.
    bool Take(float* value);
    bool IsPending() const { return m_state != kIdle; }
    // Drops a request under way and the staging copy.
    void Release();

private:
    enum EState : std::uint8_t { kIdle, kFenced, kCopied };

    plat::GpuTexture2D* m_staging = nullptr;
    plat::GpuResource* m_source = nullptr;
    std::uint64_t m_fence = 0;
    float m_value = 0.0f;
    EState m_state = kIdle;
    std::uint8_t m_ready = 0;
};
