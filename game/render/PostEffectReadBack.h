#pragma once
// A value read back from a texture by the dispatcher: the request records a callback
// behind the draws that wrote the texture, the callback copies and maps it on the
// dispatcher's thread when it replays them, and the drawing thread takes the value
// when it is there. The drawing thread never waits for the GPU; until a value arrives
// the caller keeps its last one.
#include <atomic>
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

    // Asks for the first 32-bit float of the texture as it stands after what `context`
    // recorded so far. False (nothing asked) while an earlier request is still owed, or
    // without a texture or a device.
    bool Request(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDX11Texture* texture);
    // The value of the last request the dispatcher answered, once.
    bool Take(float* value);
    bool IsPending() const { return m_pending.load(std::memory_order_acquire) != 0; }
    // Waits until no request is owed, then lets the staging copy go.
    void Release(fzgl::CDX11SynergisticGraphicsContext* context);

private:
    static void OnReplay(void* record, void* self);

    plat::GpuTexture2D* m_staging = nullptr;
    plat::GpuResource* m_source = nullptr;
    std::uint32_t m_sourceSub = 0;
    std::atomic<std::uint32_t> m_bits{0};
    std::atomic<std::uint8_t> m_ready{0};
    std::atomic<std::uint8_t> m_pending{0};
};
