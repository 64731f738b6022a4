#pragma once
// A draw list with the generated UI shaders over a null graphics device: the archive
// holds file 64, the device records into a render target, and Record() answers the
// commands a call wrote.
#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/Settings.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/UiShaderWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class PrimFixture : public ArchiveFixture {
protected:
    // A target whose size is not the resolution's: positions reach the commands in
    // virtual units as the primitives computed them.
    static constexpr std::uint32_t kOffscreenWidth = 320, kOffscreenHeight = 200;

    void SetUp() override {
        ArchiveFixture::SetUp();
        GameSettings().Set(SettingId::Resolution, 3); // 1280 x 720
        fixtures::LinkDataWriter w;
        w.SetRaw(datagen::kUiShaderFileId, datagen::UiShaderFile());
        WriteArchive(w);
        ASSERT_TRUE(OpenDataArchive());
        device.Start();
        gfx = device.gfx;
        list = CPrimDrawList::Create();
        ASSERT_NE(list, nullptr);
        target = gfx->CreateRenderTexture(kOffscreenWidth, kOffscreenHeight, 1, 0, 0, 0);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    }
    // The game texts of `language` from the archive and a fresh text drawer over a
    // stand-in font texture.
    void UseLanguage(std::uint32_t language) {
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        SetTextLanguage(language);
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    }
    void TearDown() override {
        CPrimDrawList::Destroy(); // waits until replay is done with its programs
        gfx->PopRenderTargets(0);
        gfx->WaitDisplayList(gfx->CloseDisplayList());
        fzgl::ReleaseRefLocked(target);
        device.Stop();
        GameSettings().ResetToDefaults();
        SetTextLanguage(kLanguageEnglish);
        ArchiveFixture::TearDown();
    }

    std::vector<gfxtest::DecodedCommand> Record(const std::function<void()>& body) {
        const std::uint32_t* from = gfx->m_write;
        body();
        return gfxtest::DecodeWords(from, gfx->m_write);
    }
    static std::vector<gfxtest::DecodedCommand> Only(const std::vector<gfxtest::DecodedCommand>& in,
                                                     std::uint32_t op) {
        std::vector<gfxtest::DecodedCommand> out;
        for (const auto& c : in) {
            if (c.op == op) out.push_back(c);
        }
        return out;
    }
    static float F(std::uint32_t word) { return fzgl::GfxBitsFloat(word); }
    // Corner i (0 top-left .. 3 bottom-right) of a recorded 2D quad.
    static float QuadX(const gfxtest::DecodedCommand& c, int i) { return F(c.words[1 + 2 * i]); }
    static float QuadY(const gfxtest::DecodedCommand& c, int i) { return F(c.words[2 + 2 * i]); }
    static std::uint32_t QuadColor(const gfxtest::DecodedCommand& c, int i) { return c.words[17 + i]; }

    // Replays what was recorded: before a texture the words name is released.
    void Flush() { gfx->WaitDisplayList(gfx->CloseDisplayList()); }
    void Release(fzgl::CDX11Texture* texture) {
        gfx->UnbindSurfaceTexture(texture->m_binding.m_resource);
        Flush();
        fzgl::ReleaseRefLocked(texture);
    }

    // Inside 2D with the list's default states, as a layer draw begins.
    void Enter2D() {
        ASSERT_TRUE(gfx->Begin2D());
        list->BindDefaultShader(gfx);
        list->ApplyDefault2DStates(gfx);
    }
    void Leave2D() {
        list->ApplyDefault2DStates(gfx);
        list->UnbindVertexShader(gfx);
        gfx->End2D();
        list->ResetStateCache();
    }

    NullGfxDevice device;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    CPrimDrawList* list = nullptr;
    fzgl::CDX11Texture* target = nullptr;
};
