#pragma once
// A stage draw that receives the sun's shadow: while the scope lasts the view's scene block
// names the mapper whose cascades this frame's shadow pass drew, and the state manager
// samples them (one tap a pixel); the sampling mode it held comes back at the end. Without
// a drawn cascade the block names no mapper and nothing samples.
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/render/SceneRenderSystems.h"

#include <cstdint>

class CStageShadowReceiving {
public:
    CStageShadowReceiving(std::uint32_t view, fzgl::S_SCENE_VIEW_BLOCK& scene, fzgl::CShaderStateManager* state)
        : m_state(state) {
        const CShadowRenderSystem* shadows = CShadowRenderSystem::Get();
        scene.m_shadowMapper = shadows != nullptr ? shadows->GetReceiverMapper(view) : nullptr;
        if (m_state == nullptr) return;
        m_saved = m_state->m_shadowSampleMode;
        Set(scene.m_shadowMapper != nullptr ? kOneTap : 0u);
    }
    ~CStageShadowReceiving() {
        if (m_state != nullptr) Set(m_saved);
    }
    CStageShadowReceiving(const CStageShadowReceiving&) = delete;
    CStageShadowReceiving& operator=(const CStageShadowReceiving&) = delete;

private:
    static constexpr std::uint32_t kOneTap = 1;
    void Set(std::uint32_t mode) {
        if (m_state->m_shadowSampleMode == mode) return;
        m_state->m_shadowSampleMode = mode;
        m_state->SetSampleModeConstants();
    }
    fzgl::CShaderStateManager* m_state = nullptr;
    std::uint32_t m_saved = 0;
};
