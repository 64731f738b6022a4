// The engine effect shader built from its library on the OpenGL backend: the frame the
// draw context draws through the default shader drawn again through the library's
// passes, against the same golden image.
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/core/ByteArrayInputStream.h"
#include "tools/fixtures/EffectMeshWriter.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/ShaderFile.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/shaderlib/EffectLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kLibraryWidth = 320, kLibraryHeight = 180;

// One sprite record of the primitive recorder: kind 0 a billboard, 1 a rotated one.
struct LibrarySprite {
    alignas(16) std::uint8_t b[144] = {};
    LibrarySprite(std::uint16_t kind, float x, float y, float size, float angle, std::uint32_t colour) {
        SetEffectU16(b, kind);
        SetEffectU32(b + primrec::kColour, colour);
        SetEffectF32(b + primrec::kSize, size);
        SetEffectF32(b + primrec::kSecondSize, size);
        SetEffectF32(b + 32, 0.0f), SetEffectF32(b + 36, 0.0f), SetEffectF32(b + 40, 0.5f), SetEffectF32(b + 44, 0.5f);
        Matrix44 m;
        Matrix44Identity(&m);
        m.m[3][0] = x, m.m[3][1] = y;
        std::memcpy(b + primrec::kPosition, &m.m[3][0], 16);
        if (kind == 1) SetEffectF32(b + primrec::kDepthValue, angle);
    }
};

class EffectShaderLibraryGl : public gltest::ReplayGlFrame {
protected:
    EffectShaderLibraryGl() { width = kLibraryWidth, height = kLibraryHeight; }
    void SetUp() override {
        gltest::ReplayGlFrame::SetUp();
        const shaderlib::BuildResult built =
            shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription("EffectShader"), shaderlib::EffectShaderPrograms());
        ASSERT_TRUE(built.ok) << built.message;
        library = built.file;
        camera.Set(Vector4{0, 0, 6, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.8f, kNear, kFar,
                   static_cast<float>(kLibraryWidth) / kLibraryHeight, 0);
        camera.Update(true, true);
    }
    void TearDown() override {
        if (declaration) ReleaseRefLocked(declaration);
        if (list) ReleaseRefLocked(list);
        gltest::ReplayGlFrame::TearDown();
    }

    // White sprites of 1.6 units recorded into a display list and copied into its stream;
    // their entries in the list's order, the draw context over a white default texture.
    // `type` the records' primitive type, whose fill writes the vertices' words.
    void RecordSprites(std::initializer_list<float> xs, std::uint16_t type = 0) {
        std::vector<LibrarySprite> sprites;
        sprites.reserve(xs.size());
        for (float x : xs) {
            sprites.emplace_back(0, x, 0.0f, 1.6f, 0.0f, 0xFFFFFFFFu);
            SetEffectU16(sprites.back().b + primrec::kType, type);
        }
        list = CDX11EffectDisplayList::Create(gfx, 64, 32, 256, 2, system->m_allocator, nullptr);
        ASSERT_NE(list, nullptr);
        EffectPrimitiveRecorder recorder;
        InitEffectPrimitiveRecorder(&recorder);
        ASSERT_TRUE(list->BeginFrame(1, &camera, nullptr, nullptr));
        for (LibrarySprite& sprite : sprites) list->AddEntry(sprite.b, 0.1f, nullptr);
        list->EndFrame(&recorder);
        const S_EFFECT_FRAME& frame = list->CurrentFrame();
        ASSERT_EQ(frame.list.frontCount, sprites.size());
        entries.assign(frame.list.entries, frame.list.entries + frame.list.frontCount);
        list->Draw();
        const std::vector<std::uint8_t> texels(16 * 16 * 4, 255);
        MakeTexture(16, 16, texels.data(), white);
        draw = EffectDrawContext{gfx, &white, {}, {}};
        for (std::uint32_t& w : draw.blendWords) w = 0x00114400u; // additive
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) scene.transform[4 * r + c] = camera.viewProjection.m[c][r];
        scene.camera = &camera;
    }
    // The scene begun over black with the depth test off (blending on when asked) and the
    // effect vertex stream bound.
    void BeginFrame(bool blend) {
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        Raw({GfxWord(kGfxSetBlendEnable, blend ? 0x100u : 0u), GfxWord(kGfxSetDepthTest, 0)});
        gfx->m_states.SetBlendEnable(0, blend);
        gfx->m_states.SetDepthTest(false);
        const S_VERTEX_ELEMENT elements[4] = {{0, 0, 3, 0, 0, 0}, {0, 16, 14, 0, 10, 0}, {0, 20, 14, 0, 10, 1},
                                              {0, 24, 1, 0, 5, 0}};
        declaration = gfx->CreateVertexDeclaration(elements, 4);
        ASSERT_NE(declaration, nullptr);
        BindStream();
    }
    void BindStream() {
        gfx->SetVertexDeclaration(declaration);
        gfx->SetVertexStream(0, list->CurrentFrame().stream, sizeof(S_EFFECT_VERTEX), 0);
    }
    // One pass of the shader over the entries (all of them, or the one given).
    // `option` is the stencil mask the stencil path runs its references through;
    // `stencilMode` goes into bits 6-7 of every entry's word.
    void DrawPass(CFZGLEffectShader* shader, std::uint32_t pass, const void* lights, std::int32_t only = -1,
                  std::uint32_t option = 0, std::uint32_t stencilMode = 0) {
        ASSERT_TRUE(shader->Begin(draw, scene, kNoFog, lights, nullptr, option));
        ASSERT_TRUE(shader->BeginPass(draw, pass));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (only >= 0 && static_cast<std::size_t>(only) != i) continue;
            const std::uint32_t word = (entries[i].word & ~0xC0u) | (stencilMode & 3u) << 6;
            shader->DrawItem(draw, EffectDrawItem{word, entries[i].firstVertex, nullptr, 0, nullptr});
        }
        shader->EndPass(draw);
        shader->End(draw);
    }
    // The textures leave their slots, and that is replayed, before the frame is read.
    void EndFrame() {
        for (std::uint32_t slot = 0; slot < 5; ++slot) gfx->BindTextureCached(kGfxPixelStage, slot, nullptr);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
        image = ReadBackBuffer();
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    }
    // The pixel a world point at depth 0 falls on.
    const std::uint8_t* At(float x, float y) const {
        Vector4 p{x, y, 0, 1};
        Vector4Transform(&p, &camera.viewProjection, &p);
        const int sx = static_cast<int>((p.x / p.w * 0.5f + 0.5f) * kLibraryWidth);
        const int sy = static_cast<int>((0.5f - p.y / p.w * 0.5f) * kLibraryHeight);
        return image.data() + (static_cast<std::size_t>(sy) * kLibraryWidth + sx) * 4;
    }
    // The frame against its stored picture, within 2 a channel everywhere; the probes
    // beside each comparison say what the picture must show.
    void ExpectGolden(const char* name) const {
        const gltest::GoldenImage got = gltest::GoldenFromRgba(image, kLibraryWidth, kLibraryHeight);
        const std::string path = std::string(OVT_GOLDEN_DIR) + "/" + name + ".rgbz";
        if (gltest::UpdatingGoldenImages()) {
            ASSERT_TRUE(gltest::WriteGoldenImage(path, got));
            return;
        }
        gltest::GoldenImage golden;
        ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
        const std::uint32_t differing = gltest::CountGoldenDifferences(got, golden, 2);
        if (differing != 0) (void)gltest::WriteGoldenImage(::testing::TempDir() + name + ".rgbz", got);
        EXPECT_EQ(differing, 0u) << name;
    }
    // A texture of the frame's size, each texel's RGBA from `texel(x, y)`.
    template <class F>
    CDX11Texture* FrameTexture(F texel) {
        CDX11Texture* t = gfx->CreateShaderTexture(kLibraryWidth, kLibraryHeight, 1, 0, 0);
        if (t == nullptr) return nullptr;
        void* bits = nullptr;
        t->LockRect(&bits, 0, 1);
        if (bits == nullptr) return t;
        for (std::uint32_t y = 0; y < kLibraryHeight; ++y)
            for (std::uint32_t x = 0; x < kLibraryWidth; ++x) texel(x, y, static_cast<std::uint8_t*>(bits) + 4 * (y * kLibraryWidth + x));
        t->UnlockRect(0);
        return t;
    }

    float DrawSoftFrame(std::uint16_t type);

    static constexpr float kNear = 0.5f, kFar = 50.0f;
    static constexpr S_EFFECT_FOG kNoFog{{0, 0, 0, 1}, 0, 0.0f, 1.0f};
    std::vector<std::uint8_t> library;
    CCamera camera;
    CDX11EffectDisplayList* list = nullptr;
    CDX11VertexDeclaration* declaration = nullptr;
    std::vector<S_EFFECT_DRAW_ENTRY> entries;
    S_TEXTURE_BINDING white;
    EffectDrawContext draw{};
    S_EFFECT_SCENE scene{};
    std::vector<std::uint8_t> image;
};


TEST_F(EffectShaderLibraryGl, TheLibraryRefusesAnOlderVersion) {
    std::vector<std::uint8_t> older = library;
    std::memcpy(older.data() + 4, "3000", 4);
    EXPECT_EQ(CreateEffectShaderFromMemory(older.data(), older.size()), nullptr);
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->m_shaderFile->GetPassCount(), shaderlib::kEffectLibraryPasses);
    shader->Release();
}

TEST_F(EffectShaderLibraryGl, TheDrawContextsFrameThroughTheLibraryMatchesTheDefaultShadersGolden) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    const S_EFFECT_SYSTEM_SETTINGS settings{};
    CEffectSystem* effects = CEffectSystem::Create(gfx, &settings, system->m_allocator);
    ASSERT_NE(effects, nullptr);
    CCamera camera;
    camera.Set(Vector4{0, 0, 6, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.8f, 0.5f, 50.0f,
               static_cast<float>(kLibraryWidth) / kLibraryHeight, 0);
    camera.Update(true, true);
    std::vector<LibrarySprite> sprites;
    sprites.reserve(4);
    sprites.emplace_back(0, -1.5f, 0.3f, 2.0f, 0.0f, 0xFFFF2020u);
    sprites.emplace_back(0, -0.5f, -0.2f, 2.0f, 0.0f, 0x8020FF20u);
    sprites.emplace_back(1, 1.6f, 0.2f, 1.6f, 0.6f, 0xFF3030FFu);
    sprites.emplace_back(0, 0.6f, 0.9f, 1.2f, 0.0f, 0xC0FFE020u);
    CDX11EffectDisplayList* list = effects->CreateDisplayList(64, 32, 2, nullptr, 0, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_NE(effects->BeginDisplayListFrame(1, list, &camera, nullptr, nullptr), nullptr);
    const float depths[4] = {0.3f, 0.2f, 0.25f, 0.4f};
    for (std::size_t i = 0; i < sprites.size(); ++i) list->AddEntry(sprites[i].b, depths[i], nullptr);
    list->EndFrame(&recorder);

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF606060u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    Raw({GfxWord(kGfxSetDepthTest, 0)});
    gfx->m_states.SetDepthTest(false);
    ASSERT_TRUE(effects->DrawDisplayList(list, shader, nullptr, nullptr, nullptr));
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    EXPECT_GT(list->m_drawnEntries.load(), 0u);
    ReleaseRefLocked(list);
    ReleaseRefLocked(effects);
    shader->Release();

    const gltest::GoldenImage got = gltest::GoldenFromRgba(image, kLibraryWidth, kLibraryHeight);
    gltest::GoldenImage golden;
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/effect_frame_drawn.rgbz";
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path;
    const std::uint32_t differing = gltest::CountGoldenDifferences(got, golden, 2);
    if (differing != 0) (void)gltest::WriteGoldenImage(::testing::TempDir() + "effect_frame_library.rgbz", got);
    EXPECT_EQ(differing, 0u);
}

// Lit particles: two white sprites drawn additively through lit pass 46, one with no
// light (every slot a neutral filler: black) and one under a point light whose colour it
// takes (fall-off parameters (1, 0, 0): full strength at any distance).
TEST_F(EffectShaderLibraryGl, APointLightColoursTheLitPass) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    RecordSprites({-1.5f, 1.5f});
    // One point light (list B): position, colour, first and second parameters.
    const Vector4 point[4] = {{1.5f, 0, 1, 1}, {1.0f, 0.5f, 0.25f, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    const S_EFFECT_LIGHT_RECORD lit{point, 1u << 4, 0};
    BeginFrame(true);
    DrawPass(shader, 46, nullptr, 0);
    BindStream();
    DrawPass(shader, 46, &lit, 1);
    EndFrame();
    shader->Release();
    // The list orders its entries itself: whichever sprite went without the light is black.
    const std::uint8_t* a = At(-1.5f, 0.0f);
    const std::uint8_t* b = At(1.5f, 0.0f);
    const std::uint8_t* unlit = a[0] < b[0] ? a : b;
    const std::uint8_t* lightOn = a[0] < b[0] ? b : a;
    EXPECT_LE(unlit[0] + unlit[1] + unlit[2], 3) << "no light: the fillers give black";
    EXPECT_NEAR(lightOn[0], 255, 2);
    EXPECT_NEAR(lightOn[1], 128, 3);
    EXPECT_NEAR(lightOn[2], 64, 3);
    ExpectGolden("effect_library_point_light");
}

// The soft pass 17 over a depth texture whose left half holds the scene 6.5 units away
// and whose right half 10 units away (one-channel reciprocal depth, mode 3), two white
// sprites of `type` 6 units from the camera drawn additively over it. Answers the
// scene distance the left half's stored byte gives back.
float EffectShaderLibraryGl::DrawSoftFrame(std::uint16_t type) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    EXPECT_NE(shader, nullptr);
    if (shader == nullptr) return 0.0f;
    // The stored depth of a scene distance: (1/d - 1/n) / (1/f - 1/n), in the red byte.
    auto stored = [](float d) {
        return static_cast<std::uint8_t>(std::lround(255.0f * (1.0f / d - 1.0f / kNear) / (1.0f / kFar - 1.0f / kNear)));
    };
    CDX11Texture* depth = FrameTexture([&](std::uint32_t x, std::uint32_t, std::uint8_t* t) {
        t[0] = t[1] = t[2] = stored(x < kLibraryWidth / 2 ? 6.5f : 10.0f);
        t[3] = 255;
    });
    EXPECT_NE(depth, nullptr);
    if (depth != nullptr) {
        shader->SetDepthTexture(depth, 3, nullptr, false, false);
        RecordSprites({-1.5f, 1.5f}, type);
        BeginFrame(true);
        DrawPass(shader, 17, nullptr);
        EndFrame();
        shader->SetDepthTexture(nullptr, 3, nullptr, false, false);
        ReleaseRefLocked(depth);
    }
    shader->Release();
    return 1.0f / (1.0f / kNear + (stored(6.5f) / 255.0f) * (1.0f / kFar - 1.0f / kNear));
}

// Soft particles: the left sprite fades to about a quarter, the right one keeps its
// whole alpha.
TEST_F(EffectShaderLibraryGl, SoftParticlesFadeWhereTheSceneIsClose) {
    const float close = DrawSoftFrame(0);
    if (HasFatalFailure()) return;
    // Left: the stored byte gives a scene 6.58 away, fade (6.58 - 6) / 2 = 0.29 of white.
    const int faded = static_cast<int>(255.0f * (close - 6.0f) * 0.5f);
    EXPECT_NEAR(At(-1.5f, 0.0f)[0], faded, 8) << "the close scene fades the particle";
    EXPECT_NEAR(At(1.5f, 0.0f)[0], 255, 2) << "the far scene leaves it whole";
    ExpectGolden("effect_library_soft");
}

// The soft kind's own sprites (type 19): their fill writes the half size (0.8) into the
// position's fourth word, which places nothing and sets the fade's reach to the
// sprite's size: the close scene fades the left one over 1.6 rather than 2.
TEST_F(EffectShaderLibraryGl, TheSoftKindFadesOverItsOwnSize) {
    const float close = DrawSoftFrame(19);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(At(-1.5f, 0.0f)[0], static_cast<int>(255.0f * (close - 6.0f) / 1.6f), 8);
    EXPECT_NEAR(At(1.5f, 0.0f)[0], 255, 2) << "in place and whole over the far scene";
    EXPECT_NEAR(At(1.5f + 0.7f, 0.0f)[0], 255, 2) << "its full size: the fourth word scales nothing";
}

// Distortion: a white sprite through scene-copy pass 29 over a scene copy of vertical
// stripes 16 pixels wide, red then blue: the white texture bends the view by 0.05 of the
// copy's width, one stripe, so the sprite's centre shows the blue stripe beside the red
// one that lies under it.
TEST_F(EffectShaderLibraryGl, DistortionShowsTheSceneCopyBentByTheTexture) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    CDX11Texture* copy = FrameTexture([](std::uint32_t x, std::uint32_t, std::uint8_t* t) {
        const bool red = (x / 16) % 2 == 0;
        t[0] = red ? 255 : 0, t[1] = 0, t[2] = red ? 0 : 255, t[3] = 255;
    });
    ASSERT_NE(copy, nullptr);
    // Mode 0: the copy is used as it stands, never taken again.
    shader->SetSceneTexture(copy, 0, nullptr, false);
    RecordSprites({0.0f});
    BeginFrame(false);
    DrawPass(shader, 29, nullptr);
    EXPECT_EQ(shader->m_sceneCopies, 0u) << "mode 0 takes no copy";
    EndFrame();
    shader->SetSceneTexture(nullptr, 0, nullptr, false);
    ReleaseRefLocked(copy);
    shader->Release();
    // Pixel (164, 90) lies on red stripe 10; bent by 16 pixels it shows blue stripe 11.
    const std::uint8_t* p = image.data() + (std::size_t{90} * kLibraryWidth + 164) * 4;
    EXPECT_LE(p[0], 8) << "red " << int(p[0]);
    EXPECT_GE(p[2], 240) << "blue " << int(p[2]);
    ExpectGolden("effect_library_distortion");
}

// A spot light (list C) above the left sprite, pointing down the view onto it, its cone
// between cos 0.99 (whole) and cos 0.95 (none): the left sprite is lit at its centre in
// the light's colour and darkens towards its rim; the right one, 45 degrees off the
// light's axis, stays black.
TEST_F(EffectShaderLibraryGl, ASpotLightLightsOnlyWhatItsConeHolds) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    RecordSprites({-1.5f, 1.5f});
    // Position, direction, colour, P1, P2 (fall-off 1, 0, 0), P3 (inner and outer cosines).
    const Vector4 spot[6] = {{-1.5f, 0, 3, 1}, {0, 0, -1, 0}, {0.25f, 0.5f, 1.0f, 1},
                             {0, 0, 0, 0},     {1, 0, 0, 0},  {0.99f, 0.95f, 0, 0}};
    const S_EFFECT_LIGHT_RECORD lit{spot, 1u << 8, 0};
    BeginFrame(true);
    DrawPass(shader, 46, &lit);
    EndFrame();
    shader->Release();
    const std::uint8_t* centre = At(-1.5f, 0.0f);
    EXPECT_NEAR(centre[0], 64, 3);
    EXPECT_NEAR(centre[1], 128, 3);
    EXPECT_NEAR(centre[2], 255, 2);
    // 0.7 off the axis at 3 away: cos 0.974, a little over half way into the cone's edge.
    const std::uint8_t* rim = At(-0.8f, 0.0f);
    EXPECT_GT(rim[2], 80);
    EXPECT_LT(rim[2], 200);
    const std::uint8_t* outside = At(1.5f, 0.0f);
    EXPECT_LE(outside[0] + outside[1] + outside[2], 3) << "outside the cone: black";
    ExpectGolden("effect_library_spot_light");
}

// The stencil path, mode 1 with option 1: each sprite draws only where the stencil does
// not hold the reference yet, then writes it. Two grey additive sprites overlapping by
// half: the overlap is drawn once (grey, not twice as bright), and the second sprite's
// own half is grey as well.
TEST_F(EffectShaderLibraryGl, StencilModeOneDrawsEachPixelOnce) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    RecordSprites({-0.4f, 0.4f});
    BeginFrame(true);
    // A grey texture: each sprite adds 96 where it draws.
    const std::vector<std::uint8_t> texels = [] {
        std::vector<std::uint8_t> t(16 * 16 * 4, 96);
        for (std::size_t i = 3; i < t.size(); i += 4) t[i] = 255;
        return t;
    }();
    S_TEXTURE_BINDING grey;
    MakeTexture(16, 16, texels.data(), grey);
    draw.defaultTexture = &grey;
    DrawPass(shader, 0, nullptr, -1, 1, 1);
    EndFrame();
    shader->Release();
    EXPECT_NEAR(At(0.0f, 0.0f)[0], 96, 2) << "the overlap is drawn once";
    EXPECT_NEAR(At(-1.0f, 0.0f)[0], 96, 2);
    EXPECT_NEAR(At(1.0f, 0.0f)[0], 96, 2);
    ExpectGolden("effect_library_stencil");
}

// Mesh instances through pass 58: a quad mesh of 1.6 units drawn twice from two 64-byte
// instance records, each placed by its rows and showing its own cell of a 2 x 2 atlas
// (green top right, blue bottom left); the second at half opacity over black.
TEST_F(EffectShaderLibraryGl, MeshInstancesShowTheirAtlasCellAtTheirOpacity) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    fixtures::EffectMeshDesc mesh;
    fixtures::EffectMeshGeometryDesc quad;
    quad.vertexCount = 4;
    fixtures::ByteWriter corners;
    for (float c : {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f}) corners.F32(c);
    quad.vertices = corners.Take();
    quad.indices = {0, 1, 2, 2, 1, 3};
    mesh.geometries.push_back(quad);
    mesh.parts.push_back({0, 4, 0, 0, 0, 6});
    fixtures::Bytes meshFile = fixtures::WriteEffectMesh(mesh);
    CByteArrayInputStream stream;
    stream.Attach(meshFile.data(), 0, meshFile.size());
    CEffectMeshContainer* meshes = CEffectMeshContainer::CreateEffectMeshContainer(gfx, &stream, system->m_allocator, nullptr);
    ASSERT_NE(meshes, nullptr);
    // Two instance records: rows (scale 0.8, so the mesh spans 1.6), colour bytes
    // B, G, R, A and the atlas cell as 12-bit values.
    auto record = [](float x, std::uint8_t alpha, float u, float v, std::uint8_t* r) {
        const float rows[12] = {0.8f, 0, 0, x, 0, 0.8f, 0, 0, 0, 0, 0.8f, 0};
        std::memcpy(r, rows, sizeof rows);
        r[48] = r[49] = r[50] = 255, r[51] = alpha;
        const auto fixed = [](float t) { return static_cast<std::uint64_t>(t * 4095.0f); };
        const std::uint64_t cell = fixed(u) | fixed(v) << 12 | fixed(0.5f) << 24 | fixed(0.5f) << 36;
        std::memcpy(r + 56, &cell, 8);
    };
    std::uint8_t records[128] = {};
    record(-1.5f, 255, 0.5f, 0.0f, records);
    record(1.5f, 128, 0.0f, 0.5f, records + 64);
    CDX11VertexStream* instances = gfx->CreateVertexStream(records, sizeof records, 0);
    ASSERT_NE(instances, nullptr);
    instances->m_perVertex = 0;
    // The atlas: red, green (top), blue, white (bottom), 16 texels a cell.
    std::vector<std::uint8_t> texels(32 * 32 * 4, 255);
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
            std::uint8_t* t = texels.data() + 4 * (y * 32 + x);
            const std::uint32_t q = (y / 16) * 2 + x / 16;
            const std::uint8_t rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            t[0] = rgb[q][0], t[1] = rgb[q][1], t[2] = rgb[q][2];
        }
    S_TEXTURE_BINDING atlas;
    MakeTexture(32, 32, texels.data(), atlas);
    draw = EffectDrawContext{gfx, &atlas, {}, {}};
    for (std::uint32_t& w : draw.blendWords) w = 0x00554400u; // by the source's alpha
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) scene.transform[4 * r + c] = camera.viewProjection.m[c][r];
    scene.camera = &camera;
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    Raw({GfxWord(kGfxSetBlendEnable, 0x100u), GfxWord(kGfxSetDepthTest, 0)});
    gfx->m_states.SetBlendEnable(0, true);
    gfx->m_states.SetDepthTest(false);
    gfx->SetVertexStream(1, instances, kEffectMeshInstanceStride, 0);
    ASSERT_TRUE(shader->Begin(draw, scene, kNoFog, nullptr, nullptr, 0));
    ASSERT_TRUE(shader->BeginPass(draw, 58));
    for (std::uint32_t i = 0; i < 2; ++i) shader->DrawItem(draw, EffectDrawItem{0, 2 * i, nullptr, 0, &meshes->m_meshes[0]});
    shader->EndPass(draw);
    shader->End(draw);
    EndFrame();
    shader->Release();
    ReleaseRefLocked(instances);
    ReleaseRefLocked(meshes);
    const std::uint8_t* green = At(-1.5f, 0.0f);
    EXPECT_LE(green[0], 2);
    EXPECT_NEAR(green[1], 255, 2);
    EXPECT_LE(green[2], 2);
    const std::uint8_t* blue = At(1.5f, 0.0f);
    EXPECT_LE(blue[0] + blue[1], 4);
    EXPECT_NEAR(blue[2], 128, 3) << "half opacity over black";
    EXPECT_LE(At(0.0f, 0.0f)[1], 2) << "nothing between them";
    ExpectGolden("effect_library_mesh_instances");
}

} // namespace
