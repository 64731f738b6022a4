#pragma once
// Two small textures as the sun's cascade maps of a shadow mapper that a scene block names,
// the block the state manager's scene while the fixture lives: what a receiving draw of the
// stage's shaders takes its maps from.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateManager.h"

#include <gtest/gtest.h>

namespace envtest {

struct SunCascadeMaps {
    SunCascadeMaps(fzgl::CDX11GraphicsDevice* gfx, fzgl::CShaderStateManager* state) : gfx(gfx), state(state) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            maps[i] = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
            EXPECT_NE(maps[i], nullptr);
            if (maps[i] != nullptr) mapper.m_maps[i] = &maps[i]->m_binding;
        }
        scene.m_shadowMapper = &mapper;
        state->SetSceneContext(&scene);
    }
    ~SunCascadeMaps() {
        state->SetSceneContext(nullptr);
        for (fzgl::CDX11Texture* map : maps)
            if (map != nullptr) fzgl::ReleaseRefLocked(map);
    }
    bool Ok() const { return maps[0] != nullptr && maps[1] != nullptr && maps[0]->m_binding.m_resource != nullptr; }
    // Whether pixel slots `first` and `first + 1` hold the two maps (or, with `bound`
    // false, nothing).
    void ExpectBoundAt(std::uint32_t first, bool bound) const {
        for (std::uint32_t i = 0; i < 2; ++i)
            EXPECT_EQ(gfx->m_boundTextures[fzgl::kGfxPixelStage][first + i], bound ? maps[i]->m_binding.m_resource : nullptr)
                << "slot " << first + i;
    }

    fzgl::CDX11GraphicsDevice* gfx;
    fzgl::CShaderStateManager* state;
    fzgl::CDX11Texture* maps[2] = {};
    fzgl::CShadowMapper mapper;
    fzgl::S_SCENE_VIEW_BLOCK scene;
};

} // namespace envtest
