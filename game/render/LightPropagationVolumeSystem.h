#pragma once
// Indirect light through light propagation volumes: the system holds the injection and
// propagation shaders the clustered shading manager makes and hands over. What runs
// them over the volumes is still to come; here it keeps one reference on each.
#include <cstdint>

namespace fzgl {
class CLPVInjectionShader;
class CLPVPropagationShader;
} // namespace fzgl

class CLightPropagationVolumeSystem {
public:
    CLightPropagationVolumeSystem() = default;
    ~CLightPropagationVolumeSystem();
    CLightPropagationVolumeSystem(const CLightPropagationVolumeSystem&) = delete;
    CLightPropagationVolumeSystem& operator=(const CLightPropagationVolumeSystem&) = delete;

    void AddRef() { ++m_refCount; }
    // The count the owner keeps; the last release gives the shaders back.
    std::uint32_t Release();

    // The new shader's reference is taken before the old one's is dropped, so that the
    // same shader set again stays alive; null clears the role.
    void SetInjectionShader(fzgl::CLPVInjectionShader* shader);
    void SetPropagationShader(fzgl::CLPVPropagationShader* shader);
    fzgl::CLPVInjectionShader* GetInjectionShader() const { return m_injection; }
    fzgl::CLPVPropagationShader* GetPropagationShader() const { return m_propagation; }

    std::uint32_t m_refCount = 1;

private:
    fzgl::CLPVInjectionShader* m_injection = nullptr;
    fzgl::CLPVPropagationShader* m_propagation = nullptr;
};
