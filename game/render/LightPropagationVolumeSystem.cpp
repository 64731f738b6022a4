#include "game/render/LightPropagationVolumeSystem.h"

#include "engine/shader/LPVShader.h"

namespace {

template <class T>
void ReplaceShader(T*& held, T* shader) {
    if (shader) shader->AddRef();
    T* old = held;
    held = shader;
    if (old) old->Release();
}

} // namespace

CLightPropagationVolumeSystem::~CLightPropagationVolumeSystem() {
    SetInjectionShader(nullptr);
    SetPropagationShader(nullptr);
}

std::uint32_t CLightPropagationVolumeSystem::Release() {
    if (m_refCount == 0) return 0;
    if (--m_refCount == 0) {
        SetInjectionShader(nullptr);
        SetPropagationShader(nullptr);
    }
    return m_refCount;
}

void CLightPropagationVolumeSystem::SetInjectionShader(fzgl::CLPVInjectionShader* shader) {
    ReplaceShader(m_injection, shader);
}

void CLightPropagationVolumeSystem::SetPropagationShader(fzgl::CLPVPropagationShader* shader) {
    ReplaceShader(m_propagation, shader);
}
