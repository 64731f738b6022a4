#pragma once
// A mapper over a null-backend device: its "sbias" set and fit records beside it, the
// state manager its passes write through, and the words a pass recorded.
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/ShadowMapper.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace shadowtest {

using gfxtest::DecodedCommand;

inline const fzgl::CShaderConstantTable* BiasTable() {
    static constexpr fzgl::S_SHADER_CONSTANT_DESC names[2] = {{"sbias", 2, fzgl::kShaderFloat4, 0, 0},
                                                              {"vLit", 2, fzgl::kShaderFloat4, 0, 0}};
    static constexpr fzgl::CShaderConstantTable table{nullptr, 0, 2, names};
    return &table;
}

struct MapperRig {
    fixtures::NullGraphics rig{64ull << 20};
    fzgl::CDX11GraphicsDevice* gfx = rig.gfx;
    fzgl::CShaderStateManager* state = fzgl::CShaderStateManager::Create(rig.gfx, fzgl::GetSystem()->m_allocator);
    alignas(16) std::uint8_t setStorage[1024] = {};
    fzgl::CShaderConstantSet* bias = fzgl::CShaderConstantSet::Attach(setStorage, BiasTable());
    fzgl::CShadowMapper* active = nullptr;
    std::vector<fzgl::CDX11Texture*> textures;

    ~MapperRig() {
        for (fzgl::CDX11Texture* t : textures) fzgl::ReleaseRefLocked(t);
        if (state) state->Release();
    }
    fzgl::CDX11Texture* Target(std::uint32_t w, std::uint32_t h, std::uint32_t code) {
        fzgl::CDX11Texture* t = gfx->CreateRenderTexture(w, h, 1, code, 0, 0);
        EXPECT_NE(t, nullptr);
        if (t) textures.push_back(t);
        return t;
    }
    // A full-screen target set to draw under, as a frame has one.
    void PushScreen() {
        fzgl::CDX11Texture* screen = Target(64, 64, 3);
        ASSERT_TRUE(gfx->PushRenderTargets(&screen->m_surfaces, 1, 1, 0, 0));
    }
    void Attach(fzgl::CShadowMapper& m) {
        m.m_activeMapper = &active;
        m.m_refCount = 1;
    }
    const std::uint32_t* Mark() const { return gfx->m_write; }
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, gfx->m_write);
    }
};

inline std::vector<DecodedCommand> OfOp(const std::vector<DecodedCommand>& all, std::uint32_t op) {
    std::vector<DecodedCommand> out;
    for (const DecodedCommand& c : all)
        if (c.op == op) out.push_back(c);
    return out;
}

inline float WordFloat(std::uint32_t w) { return fzgl::GfxBitsFloat(w); }

}  // namespace shadowtest
