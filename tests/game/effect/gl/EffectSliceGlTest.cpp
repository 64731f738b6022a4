// The generated effects as a player sees them: requests made through the action effect
// manager, turned into effects by the game's slice, stepped one second and drawn with
// the generated atlases through the default effect shader, at 640 x 360 from a fixed
// camera, against a golden image. The spawn point's two loops stand left and right,
// the full-gauge aura in the middle and the stone's trail above it. The GPU machines'
// sparks of the stone add their light to the scene.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/EffectShaderPrograms.h"
#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "game/effect/EffectSystem.h"
#include "game/main/PackedContainer.h"
#include "game/render/GlobalTextureTable.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/EffectLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <utility>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 360;

class EffectSliceGl : public gltest::ReplayGlFrame {
protected:
    EffectSliceGl() { width = kWidth, height = kHeight; }
    // An effect played at (x, y) cm, before the first step (step -1) or at that step.
    struct Played {
        std::uint32_t id;
        float x, y;
        int step;
    };
    struct Play {
        bool gpuVariant; // the GPU machines' data, drawn every step (else only the last)
        std::uint32_t background;
        std::vector<Played> played;
        // Centimetres along x every effect moves each step (a thrown stone flies).
        float moveX = 0.0f;
        // The stone's chips drawn at no size: the same particles and random draws, none
        // of their pixels.
        bool chipsUnsized = false;
        // The stone's ribbon drawn at no width.
        bool ribbonUnsized = false;
        // Ids given another id's generated data (id, source), to play it in a draw group
        // of its own; those in `halfSize` are second-pass candidates with the attribute
        // that draws them at half resolution.
        std::vector<std::pair<std::int32_t, std::uint32_t>> aliases;
        std::vector<std::int32_t> halfSize;
        // Steps after which the picture is drawn and kept as well: step n's is the
        // picture of frame n + 1 after the play.
        std::vector<int> pictured;
        // Rows in the generator's own words, read beside its data (ids of their own).
        std::string extraRows;
        // The view's screen effect runs: the effects draw at its point over a copy of the
        // scene taken before them.
        bool screenEffect = false;
        // The scene under the effects: upright bars of colour, so that what bends it shows.
        bool bars = false;
        // The effects draw through the game's two effect shaders (file 4371's libraries and
        // offscreen program, built here), not the engine's default one.
        bool passShaders = false;
        // The scene is drawn into a colour target of its own, as the game's is, and that
        // target onto the screen after the effects.
        bool sceneTarget = false;
    };
    // Effects played over 60 steps of the generated data and drawn, on the effect
    // channels' workers or here.
    void DrawEffects(bool channels, const Play& play, std::vector<std::uint8_t>* image,
                     std::uint64_t* groupDraws = nullptr, std::vector<std::vector<std::uint8_t>>* pictures = nullptr,
                     std::uint32_t* sceneCopies = nullptr);
    // The bars of colour, drawn through the device's plain colour program.
    void DrawBars();
    // The generated effects stepped and drawn, on the effect channels' workers or here.
    void DrawGeneratedEffects(bool channels, std::vector<std::uint8_t>* image);
};

Matrix44 At(float x, float y, float z) {
    Matrix44 m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
    return m;
}

// Pixels whose colour lies further than `by` from the background's in some channel.
std::uint32_t CountLit(const std::vector<std::uint8_t>& image, std::uint32_t x0, std::uint32_t x1, std::uint8_t by) {
    std::uint32_t n = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint8_t* p = image.data() + (std::size_t{y} * kWidth + x) * 4;
            if (p[0] > 40 + by || p[1] > 40 + by || p[2] > 48 + by) ++n;
        }
    return n;
}

// Pixels of a light grey or white (every channel above 100, red and blue close): the
// planes', whose colour is white, where the generated effects around them are coloured.
std::uint32_t CountWhite(const std::vector<std::uint8_t>& image, std::uint32_t x0, std::uint32_t x1) {
    std::uint32_t n = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint8_t* p = image.data() + (std::size_t{y} * kWidth + x) * 4;
            if (p[0] > 100 && p[1] > 100 && p[2] > 100 && std::abs(int{p[0]} - int{p[2]}) < 60) ++n;
        }
    return n;
}

// The picture against its golden image (tolerance 2 a channel, at most `beyond` pixels
// past it; OVT_UPDATE_GOLDEN=1 rewrites it); a differing one is kept in the test's
// temporary folder.
void ExpectGolden(const std::vector<std::uint8_t>& image, const std::string& name, std::uint32_t beyond) {
    const gltest::GoldenImage got = gltest::GoldenFromRgba(image, kWidth, kHeight);
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/" + name;
    if (gltest::UpdatingGoldenImages()) {
        ASSERT_TRUE(gltest::WriteGoldenImage(path, got));
        return;
    }
    gltest::GoldenImage golden;
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t differing = gltest::CountGoldenDifferences(got, golden, 2);
    if (differing != 0) (void)gltest::WriteGoldenImage(::testing::TempDir() + name, got);
    EXPECT_LE(differing, beyond);
}

// The stone's chips (element 2 of its block) with a template of no width and height,
// which the spawn scales into every chip. An item's body starts 8 bytes into its record.
void UnsizeChips(fixtures::EffectDataDesc* desc) {
    fixtures::Bytes& body = desc->containers.at(0).children.at(0).block.items[2].at(2).body;
    constexpr std::size_t kLink = fzgl::element::kDrawRecordLink - 8;
    const std::size_t tpl = kLink + static_cast<std::size_t>(fzgl::EffectI32(body.data() + kLink));
    for (std::size_t at : {tpl + 52, tpl + 56}) fzgl::SetEffectF32(body.data() + at, 0.0f);
}

// The stone's ribbon (element 1 of its block) with a template of no size, which every
// new sample takes as its half-width.
void UnsizeRibbon(fixtures::EffectDataDesc* desc) {
    fixtures::Bytes& body = desc->containers.at(0).children.at(0).block.items[2].at(1).body;
    constexpr std::size_t kLink = fzgl::element::kDrawRecordLink - 8;
    const std::size_t tpl = kLink + static_cast<std::size_t>(fzgl::EffectI32(body.data() + kLink));
    fzgl::SetEffectF32(body.data() + tpl + 92, 0.0f);
}

// File 4371 as the generator writes it: the two effect shader libraries and the
// offscreen program.
fixtures::Bytes EffectShaderFile() {
    fixtures::PackedContainerWriter file(0);
    for (const char* name : {"EffectShader", "EffectShaderSecond"}) {
        shaderlib::BuildResult built =
            shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription(name), shaderlib::EffectShaderPrograms());
        if (!built.ok) return {};
        file.Add(std::move(built.file));
    }
    const fzgl::S_EMBEDDED_FILE* offscreen = fzgl::FindEffectShaderProgram("EffectOffscreen.ps.cso");
    if (offscreen == nullptr) return {};
    file.Add(fixtures::Bytes(offscreen->bytes, offscreen->bytes + offscreen->size));
    return file.Build();
}

void EffectSliceGl::DrawBars() {
    constexpr std::uint32_t kBarColours[4] = {0xFFC04040u, 0xFF40A040u, 0xFF4050C0u, 0xFFD0D0D0u};
    ASSERT_TRUE(gfx->Begin2D());
    gfx->Set2DPixelShader(nullptr, 0);
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (std::int32_t x = 0, k = 0; x < static_cast<std::int32_t>(kWidth); x += 20, ++k) {
        const std::int32_t rect[4] = {x, 0, x + 20, static_cast<std::int32_t>(kHeight)};
        gfx->DrawRect2DInt(rect, uv, kBarColours[k % 4], 0.0f);
    }
    gfx->End2D();
}

void EffectSliceGl::DrawEffects(bool channels, const Play& play, std::vector<std::uint8_t>* image,
                                std::uint64_t* groupDraws, std::vector<std::vector<std::uint8_t>>* pictures,
                                std::uint32_t* sceneCopies) {
    ASSERT_TRUE(effecttest::EnsureSystemHeap());
    // The noise tables are built once a process, from the effects' shared random
    // sequence: built first, they leave every play the same sequence from the same seed.
    fzgl::SeedNoiseValueTable(0);
    fzgl::SeedNoiseVectorTable(0);
    fzgl::SeedEffectRandom(1);
    CViewManager::Create();
    CView* view = CViewManager::Get()->GetView(0);
    ASSERT_NE(view, nullptr);
    // Centimetres, as the battle's views: five metres back, a metre and a half up.
    view->Set(Vector4{0, 150, 500, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f, 10000.0f,
              static_cast<float>(kWidth) / kHeight, 0);
    view->fzgl::CCamera::Update(true, true);

    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    if (!play.extraRows.empty()) {
        const std::string folder = ::testing::TempDir() + "effect_slice_rows";
        std::filesystem::create_directories(folder + "/effects");
        std::ofstream(folder + "/effects/effects.txt") << play.extraRows;
        ASSERT_TRUE(datagen::ReadEffectSources(folder, sources, error)) << error;
    }
    {
        CGlobalTextureTable shaderTable;
        shaderTable.Initialize(nullptr);
        Effect::CActionEffectManager manager;
        effecttest::SRunningEffectSystem running;
        Effect::CEffectSystem& effects = running.Get();
        fixtures::Bytes shaderFile;
        CPackedContainer shaderContainer;
        if (play.passShaders) {
            shaderFile = EffectShaderFile();
            ASSERT_FALSE(shaderFile.empty());
            (void)shaderContainer.Attach(0, shaderFile.data(), shaderFile.size());
            ASSERT_EQ(shaderContainer.GetCountHeld(), 3u);
            ASSERT_TRUE(effects.LoadShadersFrom(shaderContainer, shaderTable));
        }
        for (datagen::EffectSource& e : sources) {
            if (play.chipsUnsized && e.id == 1) UnsizeChips(&e.desc);
            if (play.ribbonUnsized && e.id == 1) UnsizeRibbon(&e.desc);
            const fixtures::Bytes bytes = fixtures::WriteEffectData(play.gpuVariant ? e.gpuDesc : e.desc);
            ASSERT_TRUE(effects.SetEffectData(static_cast<std::int32_t>(e.id), bytes.data(), static_cast<std::uint32_t>(bytes.size())));
            for (const auto& [id, source] : play.aliases) {
                if (source != e.id) continue;
                fixtures::EffectDataDesc desc = play.gpuVariant ? e.gpuDesc : e.desc;
                const bool half = std::find(play.halfSize.begin(), play.halfSize.end(), id) != play.halfSize.end();
                const float lead = 1.0f;
                if (half) std::memcpy(desc.containers.at(0).children.at(0).header.data(), &lead, sizeof(lead));
                const fixtures::Bytes aliased = fixtures::WriteEffectData(desc);
                ASSERT_TRUE(effects.SetEffectData(id, aliased.data(), static_cast<std::uint32_t>(aliased.size())));
            }
        }
        if (!play.halfSize.empty()) {
            std::vector<std::uint8_t> attributes(Effect::CEffectTables::kIds * 4u, 0);
            for (std::int32_t id : play.halfSize) attributes[static_cast<std::size_t>(id) * 4u + 1u] = 2;
            ASSERT_TRUE(effects.GetTables().SetAttributes(attributes.data(), static_cast<std::uint32_t>(attributes.size())));
        }
        if (!play.aliases.empty() || play.passShaders) {
            ASSERT_TRUE(effects.CreateRenderTargets(kWidth, kHeight));
        }
        effects.SetScreenEffectActive(0, play.screenEffect);
        for (std::uint32_t t = 0; t < datagen::kEffectTextureCount; ++t) {
            fixtures::Bytes file = datagen::EffectAtlasTexture(t);
            fzgl::CByteArrayInputStream stream;
            stream.Attach(file.data(), 0, file.size());
            fzgl::CDX11TexContext* texture = gfx->CreateTextureFromStream(&stream);
            ASSERT_NE(texture, nullptr);
            effects.SetTexture(t, texture);
        }
        effects.AttachActionManager(&manager);
        if (channels) {
            ASSERT_TRUE(effects.CreateChannels());
        }
        std::vector<std::uint32_t> words(play.played.size(), 0u);
        for (std::size_t k = 0; k < play.played.size(); ++k) {
            const Played& p = play.played[k];
            if (p.step < 0) {
                words[k] = manager.PlayWithMatrix(p.id, At(p.x, p.y, 0), 1, 0);
                ASSERT_NE(words[k], 0u);
            }
        }
        fzgl::CDX11Texture* sceneColour = nullptr;
        fzgl::CDX11Texture* sceneDepth = nullptr;
        if (play.sceneTarget) {
            sceneColour = gfx->CreateRenderTexture(kWidth, kHeight, 1, 9, 0, 0);
            sceneDepth = gfx->CreateRenderTexture(kWidth, kHeight, 1, 5, 0, 0);
            ASSERT_TRUE(sceneColour != nullptr && sceneDepth != nullptr);
        }
        const auto draw = [&] {
            effects.RecordEffectPasses(0);
            ASSERT_TRUE(gfx->BeginScene(0x31, play.background, 1.0f, 0));
            gfx->SetDefaultRenderStates();
            if (sceneColour != nullptr) {
                fzgl::CDX11Surface* colour[1] = {sceneColour->m_surfaces};
                ASSERT_TRUE(gfx->PushRenderTargetsWithDepth(colour, sceneDepth->m_surfaces, 1, 1, 0x11, play.background, 1.0f, 0));
            }
            if (play.bars) DrawBars();
            // The battle's three points in their order.
            effects.DrawEffectsWithoutScreenEffect(0);
            effects.DrawSecondaryEffectPass(0);
            effects.DrawEffectsWithScreenEffect(0);
            if (sceneColour != nullptr) {
                gfx->PopRenderTargets(0);
                ASSERT_TRUE(gfx->Begin2D());
                gfx->Set2DPixelShader(nullptr);
                gfx->SetTexture(fzgl::kGfxPixelStage, 0, &sceneColour->m_binding, sceneColour->m_binding.FormatKind());
                const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
                const std::int32_t screen[4] = {0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
                gfx->DrawRect2DInt(screen, uv, 0xFFFFFFFFu, 0.0f);
                gfx->SetTexture(fzgl::kGfxPixelStage, 0, nullptr, 0);
                gfx->End2D();
            }
            gfx->EndScene(0);
            gfx->SubmitFrame(nullptr);
            ASSERT_TRUE(gfx->IsDispatcherIdle());
        };
        for (int step = 0; step < 60; ++step) {
            for (std::size_t k = 0; k < play.played.size(); ++k) {
                const Played& p = play.played[k];
                if (p.step == step) {
                    words[k] = manager.PlayWithMatrix(p.id, At(p.x, p.y, 0), 1, 0);
                    ASSERT_NE(words[k], 0u);
                }
                if (play.moveX == 0.0f || words[k] == 0u || p.step > step) continue;
                Effect::SActionEffectRecord* record = manager.FindByWord(words[k]);
                ASSERT_NE(record, nullptr);
                manager.MoveByHandle(&record->handle, At(p.x + play.moveX * static_cast<float>(step - std::max(p.step, 0)), p.y, 0));
            }
            effects.UpdateEffects();
            const bool pictured = std::find(play.pictured.begin(), play.pictured.end(), step) != play.pictured.end();
            // The GPU particles step when their frame is drawn.
            if ((play.gpuVariant || pictured) && step < 59) draw();
            if (pictured && pictures != nullptr && step < 59) pictures->push_back(ReadBackBuffer());
        }
        draw();
        if (sceneCopies != nullptr) *sceneCopies = effects.GetSceneCopies();
        EXPECT_GT(effects.GetDrawnEntries(), 0u);
        if (groupDraws != nullptr)
            for (std::uint32_t g = 0; g < Effect::CEffectSystem::kDrawGroups; ++g) groupDraws[g] = effects.GetGroupDraws(g);
        effects.ReleaseRenderTargets();
        for (fzgl::CDX11Texture* target : {sceneColour, sceneDepth})
            if (target != nullptr) fzgl::ReleaseRefLocked(target);
        effects.ReleaseShaders();
        shaderTable.Terminate();
        if (channels) {
            // Ids 1 and 117 on channel 1, 2434 on 2, 2435 on 3; channel 0 ran empty groups.
            EXPECT_EQ(effects.GetChannelEntries(0), 0u);
            for (std::uint32_t c = 1; c < 4; ++c) EXPECT_GT(effects.GetChannelEntries(c), 60u) << c;
            effects.ReleaseChannels();
        }
    }
    CViewManager::Destroy();
    *image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

void EffectSliceGl::DrawGeneratedEffects(bool channels, std::vector<std::uint8_t>* image) {
    const Play play{false, 0xFF302828u, {{2434, -170, 0, -1}, {2435, 170, 0, -1}, {117, 0, 0, -1}, {1, 0, 160, 30}}};
    DrawEffects(channels, play, image);
}

TEST_F(EffectSliceGl, GeneratedEffectsDrawWithTheirAtlasesAsTheyPlay) {
    std::vector<std::uint8_t> image;
    DrawGeneratedEffects(false, &image);
    if (HasFatalFailure()) return;
    // Each third of the picture shows its effect over a fair area.
    EXPECT_GT(CountLit(image, 0, kWidth / 3, 24), 200u) << "the left loop";
    EXPECT_GT(CountLit(image, kWidth / 3, 2 * kWidth / 3, 24), 1000u) << "the aura and the stone";
    EXPECT_GT(CountLit(image, 2 * kWidth / 3, kWidth, 24), 200u) << "the right loop";
    // The right loop's planes, white among its red sprites, faced away from its disc's
    // centre: some face the view, some are seen edge on.
    EXPECT_GT(CountWhite(image, 2 * kWidth / 3, kWidth), 100u) << "the right loop's planes";

    ExpectGolden(image, "effect_slice_generated.rgbz", 0);
}

// The same play on the four effect channels: the same effects over the same areas. The
// particles' own random draws come from the effect engine's one shared generator, which
// the four workers now take turns on, so single particles stand elsewhere than in the
// one-thread golden image.
TEST_F(EffectSliceGl, OnTheEffectChannelsTheGeneratedEffectsDrawAsOnOneThread) {
    std::vector<std::uint8_t> image;
    DrawGeneratedEffects(true, &image);
    if (HasFatalFailure()) return;
    EXPECT_GT(CountLit(image, 0, kWidth / 3, 24), 200u) << "the left loop";
    EXPECT_GT(CountLit(image, kWidth / 3, 2 * kWidth / 3, 24), 1000u) << "the aura and the stone";
    EXPECT_GT(CountLit(image, 2 * kWidth / 3, kWidth, 24), 200u) << "the right loop";
}

// The stone's sparks of the GPU machines' data draw additively, the source by its alpha
// added to the scene: their quads come in the order the vertex program's counter gives
// them, which changes from run to run, and a sum is the same in any order. Over a light
// grey no channel of any pixel falls (blended by their alpha the orange sparks would
// pull the blue down), and the sparks show.
TEST_F(EffectSliceGl, TheStonesGpuSparksAddTheirLightToTheScene) {
    constexpr std::uint8_t kGrey = 0xA0;
    std::vector<std::uint8_t> image;
    DrawEffects(false, {true, 0xFFA0A0A0u, {{1, 0, 160, 20}}}, &image);
    if (HasFatalFailure()) return;
    std::uint32_t darker = 0, lit = 0;
    for (std::size_t p = 0; p + 3 < image.size(); p += 4) {
        bool below = false, above = false;
        for (int c = 0; c < 3; ++c) {
            below = below || image[p + c] + 2 < kGrey;
            above = above || image[p + c] > kGrey + 8;
        }
        darker += below ? 1 : 0;
        lit += above ? 1 : 0;
    }
    EXPECT_GT(lit, 50u) << "the sparks show";
    EXPECT_EQ(darker, 0u) << "nothing the sparks draw darkens the scene";
}

// The thrown stone of the CPU machines' data, flying 3 m/s across the view: the chips of
// light it throws are planes left where they were born, tumbling as the torque spins
// them up. The same play with chips of no size draws everything else alike, so the
// pixels that differ are the chips': a fair number, all behind the stone (it stood near
// the picture's middle half a second before the last step, x 320, and its glow is now
// about x 430), none in the older part of its path. A still stone hides them in its glow.
TEST_F(EffectSliceGl, TheStonesChipsTumbleBehindItAsItFlies) {
    std::vector<std::uint8_t> image, unsized;
    DrawEffects(false, {false, 0xFF302828u, {{1, -150, 160, -1}}, 5.0f}, &image);
    if (HasFatalFailure()) return;
    DrawEffects(false, {false, 0xFF302828u, {{1, -150, 160, -1}}, 5.0f, true}, &unsized);
    if (HasFatalFailure()) return;
    ASSERT_EQ(image.size(), unsized.size());
    std::uint32_t chips = 0, behind = 0, older = 0;
    for (std::size_t p = 0; p + 3 < image.size(); p += 4) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs = differs || std::abs(int{image[p + c]} - int{unsized[p + c]}) > 2;
        if (!differs) continue;
        const std::size_t x = (p / 4) % kWidth;
        ++chips;
        behind += x >= 300 && x < 460 ? 1 : 0;
        older += x < 280 ? 1 : 0;
    }
    EXPECT_GT(chips, 100u) << "the chips show";
    EXPECT_GT(behind, chips * 9 / 10) << "behind the stone";
    EXPECT_EQ(older, 0u) << "none older than their life";
}

// The stone's ribbon in the effect's own look: the same play with a ribbon of no width
// draws everything else alike, so the pixels that differ are the ribbon's. They are many,
// and nearly all of them are the stone's orange (red well above blue), where a ribbon in
// the template's white with the atlas's sparkle drew a few grey hairlines.
TEST_F(EffectSliceGl, TheStonesRibbonDrawsInTheEffectsColour) {
    std::vector<std::uint8_t> image, unsized;
    Play play{false, 0xFF302828u, {{1, -250, 160, -1}}, 10.0f};
    DrawEffects(false, play, &image);
    if (HasFatalFailure()) return;
    play.ribbonUnsized = true;
    DrawEffects(false, play, &unsized);
    if (HasFatalFailure()) return;
    ASSERT_EQ(image.size(), unsized.size());
    std::uint32_t ribbon = 0, orange = 0, longestRun = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        std::uint32_t run = 0;
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::size_t p = (std::size_t{y} * kWidth + x) * 4;
            int added[3];
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                added[c] = int{image[p + c]} - int{unsized[p + c]};
                differs = differs || std::abs(added[c]) > 2;
            }
            run = differs ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
            if (!differs) continue;
            ++ribbon;
            orange += added[0] > 2 * added[2] + 2 ? 1 : 0;
        }
    }
    EXPECT_GT(ribbon, 150u) << "the ribbon shows";
    EXPECT_GT(orange, ribbon * 8 / 10) << "in the stone's orange";
    // The ribbons carry on with the stone's flight and lay their bands along its path, a
    // long way across the picture: a ribbon that only records its own fall leaves short
    // upright streaks a few pixels wide.
    EXPECT_GT(longestRun, 60u) << "the ribbons stream out behind the stone";
}

// The slash wave's blades carry on with the wave's flight: each edge sweeps along it with
// its width upright, so the blades draw a band in the wave's pale blue. Blades that only
// fell under their own weight kept their width along their path and drew nothing.
TEST_F(EffectSliceGl, TheSlashWavesBladesSweepABandBehindIt) {
    std::vector<std::uint8_t> image;
    DrawEffects(false, Play{false, 0xFF302828u, {{2, -250, 100, -1}}, 10.0f}, &image);
    if (HasFatalFailure()) return;
    std::uint32_t lit = 0, blue = 0;
    for (std::size_t p = 0; p + 3 < image.size(); p += 4) {
        if (image[p] < 40 + 24 && image[p + 1] < 40 + 24 && image[p + 2] < 48 + 24) continue;
        ++lit;
        blue += image[p + 2] > image[p] + 20 ? 1 : 0;
    }
    EXPECT_GT(lit, 1000u) << "the blades sweep a band";
    EXPECT_GT(blue, lit * 9 / 10) << "in the wave's blue";
}

// Each draw group at its own pass: the full-gauge aura's data played three times, once
// in the scene pass (left), once under a secondary-group id drawn at the view's overlay
// point (middle), once as a second-pass candidate drawn into the half-resolution targets
// and composited over the scene (right). Each third shows its glow; the half-size one
// draws about as much of the picture as the full-size one, and the golden image holds
// the three.
TEST_F(EffectSliceGl, EachDrawGroupDrawsItsEffectsAtItsOwnPass) {
    constexpr std::int32_t kPlain = Effect::CEffectSystem::kGeneralIdFirst, kHalf = kPlain + 1, kSecondary = 2581;
    Play play{false, 0xFF302828u, {{kPlain, -200, 0, -1}, {kSecondary, 0, 0, -1}, {kHalf, 200, 0, -1}}};
    play.aliases = {{kPlain, 117}, {kSecondary, 117}, {kHalf, 117}};
    play.halfSize = {kHalf};
    std::vector<std::uint8_t> image;
    std::uint64_t draws[3] = {};
    DrawEffects(false, play, &image, draws);
    if (HasFatalFailure()) return;
    EXPECT_EQ(draws[0], 1u);
    EXPECT_EQ(draws[1], 1u) << "the secondary group at the overlay point";
    EXPECT_EQ(draws[2], 1u) << "the half-resolution group composited";
    const std::uint32_t left = CountLit(image, 0, kWidth / 3, 24), middle = CountLit(image, kWidth / 3, 2 * kWidth / 3, 24),
                        right = CountLit(image, 2 * kWidth / 3, kWidth, 24);
    EXPECT_GT(left, 500u) << "the scene pass";
    EXPECT_GT(middle, 500u) << "the secondary pass";
    EXPECT_GT(CountLit(image, 7 * kWidth / 16, 9 * kWidth / 16, 24), 2000u) << "the secondary pass's own glow";
    EXPECT_GT(right, left / 2) << "the half-resolution pass";
    EXPECT_LT(right, left * 2) << "the half-resolution pass";

    ExpectGolden(image, "effect_draw_groups.rgbz", 64);
}

} // namespace

namespace {

// The world map's effects as the generator describes them, each under its own id: the
// beacon over the highlands (2580), the storm over an unwon fortress (2585), a glint
// (2586) and the marker's glow (2589). All four are the secondary group's: drawn at the
// view's overlay point, and the scene pass has none of them.
TEST_F(EffectSliceGl, TheWorldMapsEffectsDrawInTheSecondaryPass) {
    const Play play{false, 0xFF302828u, {{2580, -240, 0, -1}, {2585, -80, 0, -1}, {2586, 80, 90, -1}, {2589, 240, 90, -1}}};
    std::vector<std::uint8_t> image;
    std::uint64_t draws[3] = {};
    DrawEffects(false, play, &image, draws);
    if (HasFatalFailure()) return;
    EXPECT_EQ(draws[1], 1u) << "the secondary group at the overlay point";
    EXPECT_EQ(draws[2], 0u);
    const char* names[4] = {"the beacon", "the storm", "the glint", "the marker's glow"};
    for (std::uint32_t q = 0; q < 4; ++q)
        EXPECT_GT(CountLit(image, q * kWidth / 4, (q + 1) * kWidth / 4, 24), 100u) << names[q];

    ExpectGolden(image, "effect_world_map.rgbz", 64);
}

// Frames 1, 2 and 30 after the play: a location's reveal (2583, left, the secondary
// group) and the special state's release (121, right, the scene pass), two bursts that
// show from the first frame on and have spread by the thirtieth.
TEST_F(EffectSliceGl, TwoBurstsAtTheirFirstSecondAndThirtiethFrames) {
    Play play{false, 0xFF302828u, {{2583, -160, 60, -1}, {121, 160, 60, -1}}};
    play.pictured = {0, 1, 29};
    std::vector<std::uint8_t> last;
    std::vector<std::vector<std::uint8_t>> frames;
    DrawEffects(false, play, &last, nullptr, &frames);
    if (HasFatalFailure()) return;
    ASSERT_EQ(frames.size(), 3u);
    const char* names[3] = {"effect_frame_1.rgbz", "effect_frame_2.rgbz", "effect_frame_30.rgbz"};
    std::uint32_t lit[3][2] = {};
    for (std::size_t f = 0; f < 3; ++f) {
        lit[f][0] = CountLit(frames[f], 0, kWidth / 2, 24);
        lit[f][1] = CountLit(frames[f], kWidth / 2, kWidth, 24);
        EXPECT_GT(lit[f][0], 20u) << "the reveal at " << names[f];
        EXPECT_GT(lit[f][1], 20u) << "the release at " << names[f];
    }
    EXPECT_NE(frames[0], frames[1]) << "the bursts move from the first frame to the second";
    EXPECT_GT(lit[2][0], lit[0][0]) << "the reveal has spread by the thirtieth frame";
    EXPECT_GT(lit[2][1], lit[0][1]) << "the release has spread by the thirtieth frame";
    for (std::size_t f = 0; f < 3; ++f) {
        ExpectGolden(frames[f], names[f], 64);
        if (HasFatalFailure()) return;
    }
}

// A lens of the distorting kind over bars of colour. With the view's screen effect the
// effects draw at its point, over the copy of the scene taken once before them: the
// bars seen through the lens are bent, and the picture is the one drawn without the
// screen effect, whose distorting pass takes its own copy at the same moment.
TEST_F(EffectSliceGl, UnderTheScreenEffectTheLensBendsTheSceneCopiedBeforeIt) {
    constexpr std::int32_t kLens = Effect::CEffectSystem::kGeneralIdFirst + 2;
    Play play{false, 0xFF302828u, {{static_cast<std::uint32_t>(kLens), 0, 60, -1}}};
    play.extraRows = std::to_string(kLens) +
                     "\t-1\t0\t1\tnone\tnone\tsphere 60 0.8 follow\t0 255 255 255 distorts\ta lens bending the scene\n";
    play.bars = true;
    play.passShaders = true;
    play.sceneTarget = true;
    play.screenEffect = true;
    std::vector<std::uint8_t> image, plain;
    std::uint32_t copies = 0, plainCopies = 0;
    DrawEffects(false, play, &image, nullptr, nullptr, &copies);
    if (HasFatalFailure()) return;
    play.screenEffect = false;
    DrawEffects(false, play, &plain, nullptr, nullptr, &plainCopies);
    if (HasFatalFailure()) return;
    EXPECT_EQ(copies, 1u) << "one copy of the scene, before the effects";
    EXPECT_EQ(plainCopies, 0u);
    constexpr std::uint8_t kBars[4][3] = {{0x40, 0x40, 0xC0}, {0x40, 0xA0, 0x40}, {0xC0, 0x50, 0x40}, {0xD0, 0xD0, 0xD0}};
    std::uint32_t bent = 0, different = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = image.data() + (std::size_t{y} * kWidth + x) * 4;
            const std::uint8_t* q = plain.data() + (std::size_t{y} * kWidth + x) * 4;
            bool off = false, differs = false;
            for (int c = 0; c < 3; ++c) {
                off = off || std::abs(int{p[c]} - int{kBars[(x / 20) % 4][c]}) > 16;
                differs = differs || std::abs(int{p[c]} - int{q[c]}) > 2;
            }
            bent += off ? 1 : 0;
            different += differs ? 1 : 0;
        }
    EXPECT_GT(bent, 200u) << "the bars bent through the lens";
    EXPECT_LE(different, 64u) << "the same picture without the screen effect";

    ExpectGolden(image, "effect_screen_copy.rgbz", 64);
}

} // namespace
