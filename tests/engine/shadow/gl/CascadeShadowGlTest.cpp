// A box near the camera and a pillar 3,000 away cast cascaded shadows onto a plane on the
// OpenGL backend, through the cascade mapper's fit, its two cascade passes into a
// 1024 x 512 atlas and the receiver constants it writes, read by a receiver program of
// our own (tests/engine/shadow/gl/shaders). The sun shines along (-0.4, -1, 0.3); the
// cascades end at 1,500 and 6,000. When the box is gone, cascade 1 is re-packed over the
// whole atlas and the next frame keeps that layout. A spot light over the box shadows the
// ground through the plain mapper, a point light through the cube mapper, and the sun
// again through the light-space-perspective mapper's warped map. OVT_GL_FRAMES names a
// folder for the frames as PPM.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Surface.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/LspShadowMapper.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "tests/engine/graphics/gl/ExpectGolden.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tests/engine/shadow/ShadowTestSetup.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kGoldenAtlasW = 1024, kGoldenAtlasH = 512;

struct ClipWorldVertex {
    float clip[4];
    float world[3];
};
static_assert(sizeof(ClipWorldVertex) == 28);

fixtures::Bytes ShadowGlProgram(const char* name) {
    std::ifstream in(std::string(OVT_SHADOW_GL_PROGRAMS) + "/" + name, std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Vector4 Transform(const Matrix44& m, const Vector4& p) {
    return Vector4{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2],
                   p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3]};
}

Matrix44 Multiply(const Matrix44& a, const Matrix44& b) {
    Matrix44 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// An axis-aligned box's twelve triangles, each in both windings (no culling to rely on).
void AppendBox(std::vector<Vector4>& out, const Vector4& c, float hx, float hy, float hz) {
    const auto corner = [&](int i) {
        return Vector4{c.x + ((i & 1) ? hx : -hx), c.y + ((i & 2) ? hy : -hy), c.z + ((i & 4) ? hz : -hz), 1};
    };
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        for (const int t : {0, 1}) {
            const Vector4 a = corner(f[0]), b = corner(f[t + 1]), d = corner(f[t + 2]);
            for (const Vector4& v : {a, b, d, a, d, b}) out.push_back(v);
        }
    }
}


class CascadeShadowGl : public gltest::ShaderGlFrame {
protected:
    CascadeShadowGl() {
        width = 320;
        height = 180;
    }
    void SetUp() override {
        ShaderGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        const fixtures::Bytes vs = ShadowGlProgram("ClipWorld.vs.cso");
        caster = MakeShaderFrom(fixtures::WriteShaderLibrary(OnePassLibrary(vs, ShadowGlProgram("CasterDepth.ps.cso"))));
        ASSERT_NE(caster, nullptr);
        casterFile = file;
        shader = nullptr, file = nullptr;
        fixtures::ShaderLibrary single = OnePassLibrary(vs, ShadowGlProgram("MapReceiver.ps.cso"));
        single.globalMask = kGlobalMaskBits;
        single.techniques[0][8] = 1;  // receives shadows from one map
        mapReceiver = MakeShaderFrom(fixtures::WriteShaderLibrary(single));
        ASSERT_NE(mapReceiver, nullptr);
        mapReceiverFile = file;
        shader = nullptr, file = nullptr;
        distanceCaster = MakeShaderFrom(fixtures::WriteShaderLibrary(OnePassLibrary(vs, ShadowGlProgram("CasterDistance.ps.cso"))));
        ASSERT_NE(distanceCaster, nullptr);
        distanceCasterFile = file;
        shader = nullptr, file = nullptr;
        fixtures::ShaderLibrary cubeLib = OnePassLibrary(vs, ShadowGlProgram("CubeReceiver.ps.cso"));
        cubeLib.globalMask = kGlobalMaskBits;
        cubeLib.techniques[0][8] = 1;
        cubeReceiver = MakeShaderFrom(fixtures::WriteShaderLibrary(cubeLib));
        ASSERT_NE(cubeReceiver, nullptr);
        cubeReceiverFile = file;
        shader = nullptr, file = nullptr;
        fixtures::ShaderLibrary lib = OnePassLibrary(vs, ShadowGlProgram("CascadeReceiver.ps.cso"));
        lib.globalMask = kGlobalMaskBits;
        lib.techniques[0][8] = 1;  // receives shadows
        lib.techniques[0][9] = 6;  // with two cascades
        receiver = MakeShaderFrom(fixtures::WriteShaderLibrary(lib));
        ASSERT_NE(receiver, nullptr);
        state = receiver->m_stateManager;
        mapper = CreateCascadeShadowMapper(system->m_allocator);
        ASSERT_NE(mapper, nullptr);
        atlas = gfx->CreateRenderTexture(kGoldenAtlasW, kGoldenAtlasH, 1, 2, 0, 0);  // one float a texel
        atlasDepth = gfx->CreateDepthSurface(kGoldenAtlasW, kGoldenAtlasH, 78, 0, 0);
        ASSERT_TRUE(atlas && atlasDepth);
        ASSERT_TRUE(mapper->SetTarget(atlas, atlasDepth, 0));
        plain = CreateShadowMapper(0, system->m_allocator);
        ASSERT_NE(plain, nullptr);
        map = gfx->CreateRenderTexture(512, 512, 1, 2, 0, 0);
        mapDepth = gfx->CreateDepthSurface(512, 512, 78, 0, 0);
        ASSERT_TRUE(map && mapDepth);
        ASSERT_TRUE(plain->SetTarget(map, mapDepth, 0));
        cubeMapper = static_cast<CCubeShadowMapper*>(CreateShadowMapper(2, system->m_allocator));
        cube = gfx->CreateCubeRenderTexture(256, 1, 2, 0, 0);
        cubeDepth = gfx->CreateDepthSurface(256, 256, 78, 0, 0);
        ASSERT_TRUE(cubeMapper && cube && cubeDepth);
        ASSERT_TRUE(cubeMapper->SetCubeTarget(cube, cubeDepth));
        warped = static_cast<CLSPShadowMapper*>(CreateShadowMapper(1, system->m_allocator));
        ASSERT_NE(warped, nullptr);
        ASSERT_TRUE(warped->SetTarget(map, mapDepth, 0));
        const S_VERTEX_ELEMENT elements[2] = {{0, 0, 3, 0, 0, 0}, {0, 16, 2, 0, 5, 0}};
        layout = gfx->CreateVertexDeclaration(elements, 2);
        ASSERT_NE(layout, nullptr);

        const float fovY = 1.0471976f, aspect = static_cast<float>(width) / static_cast<float>(height);
        const float n = 10.0f, f = 8000.0f;
        camera = shadowtest::MakeCameraSetup({0, 400, -400, 1}, {0, 0, 1200, 1}, n, f, fovY, aspect);
        const float sy = 1.0f / std::tan(fovY / 2), sx = sy / aspect;
        const Matrix44 projection{{{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, f / (f - n), 1}, {0, 0, -n * f / (f - n), 0}}};
        viewProjection = Multiply(camera.cameraView, projection);
        const float l = std::sqrt(0.4f * 0.4f + 1.0f + 0.3f * 0.3f);
        sun = Vector4{-0.4f / l, -1.0f / l, 0.3f / l, 0};
    }
    void TearDown() override {
        // The receiver is the frame's own shader and file: its tear-down releases them.
        if (caster) caster->Release();
        if (casterFile) casterFile->Release();
        if (mapReceiver) mapReceiver->Release();
        if (mapReceiverFile) mapReceiverFile->Release();
        if (plain) ReleaseRefLocked(plain);
        if (warped) ReleaseRefLocked(warped);
        if (cubeMapper) ReleaseRefLocked(cubeMapper);
        if (cube) ReleaseRefLocked(cube);
        if (cubeDepth) ReleaseRefLocked(cubeDepth);
        for (CShader* s : {distanceCaster, cubeReceiver}) {
            if (s) s->Release();
        }
        for (CShaderFile* f : {distanceCasterFile, cubeReceiverFile}) {
            if (f) f->Release();
        }
        if (map) ReleaseRefLocked(map);
        if (mapDepth) ReleaseRefLocked(mapDepth);
        if (mapper) ReleaseRefLocked(mapper);
        if (atlas) ReleaseRefLocked(atlas);
        if (atlasDepth) ReleaseRefLocked(atlasDepth);
        ShaderGlFrame::TearDown();
    }

    // Triangles (their world corners) carried by `m` into a vertex stream.
    CDX11VertexStream* Stream(const std::vector<Vector4>& corners, const Matrix44& m) {
        std::vector<ClipWorldVertex> v(corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Vector4 c = Transform(m, corners[i]);
            v[i] = {{c.x, c.y, c.z, c.w}, {corners[i].x, corners[i].y, corners[i].z}};
        }
        CDX11VertexStream* s = gfx->CreateVertexStream(v.data(), static_cast<std::uint32_t>(v.size() * sizeof v[0]), 0);
        EXPECT_NE(s, nullptr);
        return s;
    }
    void DrawWith(CShader* s, CDX11VertexStream* stream, std::uint32_t count, CDX11Texture* shadowMap) {
        gfx->SetVertexStream(0, stream, sizeof(ClipWorldVertex), 0);
        EXPECT_TRUE(s->Begin());
        EXPECT_TRUE(s->BeginPass(0));
        s->Apply();
        if (shadowMap) gfx->BindTextureCached(kGfxPixelStage, 0, &shadowMap->m_binding);
        Raw({GfxWord(kGfxDraw, 3), 0, count});
        s->ResetPass();
        s->EndPass();
        s->End();
    }

    void BeginFrame() {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        gfx->SetVertexDeclaration(layout);
    }
    // The receivers drawn in the view of `shadows`, its map on slot 0.
    void DrawReceivers(CShadowMapper* shadows, CShader* s, CDX11VertexStream* stream, std::uint32_t count,
                       CDX11Texture* shadowMap) {
        S_SCENE_VIEW_BLOCK view;
        view.m_shadowMapper = shadows;
        state->SetSceneContext(&view);
        DrawWith(s, stream, count, shadowMap);
        state->SetSceneContext(nullptr);
        gfx->BindTextureCached(kGfxPixelStage, 0, nullptr);
    }
    // Ends the frame, waits for the GL thread and reads the back buffer.
    std::vector<std::uint8_t> EndFrame() {
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }
    // The ground (both windings) and then the casters' triangles.
    static std::vector<Vector4> GroundAnd(const std::vector<Vector4>& casters) {
        const Vector4 a{-3000, 0, -500, 1}, b{3000, 0, -500, 1}, c{3000, 0, 8000, 1}, d{-3000, 0, 8000, 1};
        std::vector<Vector4> scene = {a, b, c, a, c, d, a, c, b, a, d, c};
        scene.insert(scene.end(), casters.begin(), casters.end());
        return scene;
    }

    // One frame: the fit over the receivers (plane, box, pillar when there) and casters,
    // both cascade passes, then the receivers drawn; the back buffer, and the atlas read
    // back into `atlasTexels` (floats).
    std::vector<std::uint8_t> Frame(bool withBox, bool withPillar) {
        const Vector4 boxCentre{0, 100, 400, 1}, pillarCentre{600, 400, 3000, 1};
        OrientedBox receivers[3] = {shadowtest::AxisBox({0, -1, 3750, 1}, 3000, 1, 4250)};
        std::uint32_t count = 1;
        if (withBox) receivers[count++] = shadowtest::AxisBox(boxCentre, 100, 100, 100);
        if (withPillar) receivers[count++] = shadowtest::AxisBox(pillarCentre, 60, 400, 60);
        ShadowSetup& setup = mapper->m_fits->setup;
        setup = camera;
        setup.lightKind = kShadowLightDirectional;
        setup.lightDirection = sun;
        setup.receiverCount = count;
        const float splits[4] = {1500, 6000, 6000, 6000};
        std::memcpy(mapper->m_cascadeFit.splitFar, splits, sizeof splits);
        EXPECT_TRUE(mapper->ResetFit());
        mapper->m_pendingReceivers = receivers;
        EXPECT_TRUE(mapper->Focus());
        std::vector<Vector4> casters;
        for (std::uint32_t i = 1; i < count; ++i) EXPECT_NE(mapper->AcceptCaster(receivers[i]), 0u) << i;
        mapper->Fit();
        if (withBox) AppendBox(casters, boxCentre, 100, 100, 100);
        if (withPillar) AppendBox(casters, pillarCentre, 60, 400, 60);
        const std::vector<Vector4> scene = GroundAnd(casters);
        if (groundCasts) casters = GroundAnd(casters), std::rotate(casters.begin(), casters.begin() + 12, casters.end());
        CDX11VertexStream* cascadeStreams[2] = {Stream(casters, mapper->m_cascadeMatrices[0]),
                                                Stream(casters, mapper->m_cascadeMatrices[1])};
        CDX11VertexStream* sceneStream = Stream(scene, viewProjection);

        BeginFrame();
        for (std::uint32_t c = 0; c < 2; ++c) {
            if (!mapper->BeginPass(gfx, c)) continue;
            DrawWith(caster, cascadeStreams[c], static_cast<std::uint32_t>(casters.size()), nullptr);
            mapper->EndPass(gfx);
        }
        DrawReceivers(mapper, receiver, sceneStream, static_cast<std::uint32_t>(scene.size()), atlas);
        CDX11Surface* surface = atlas->m_surfaces;
        EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
        shadowgltest::ReadBackSink sink;
        EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, kGoldenAtlasW * 4), std::uint64_t{kGoldenAtlasW} * 4 * kGoldenAtlasH);
        gfx->PopRenderTargets(0);
        std::vector<std::uint8_t> image = EndFrame();
        for (CDX11VertexStream* s : {cascadeStreams[0], cascadeStreams[1], sceneStream}) {
            if (s) ReleaseRefLocked(s);
        }
        atlasTexels.assign(sink.data.size() / 4, 0.0f);
        if (!sink.data.empty()) std::memcpy(atlasTexels.data(), sink.data.data(), sink.data.size());
        return image;
    }

    // A spot light 900 above the box, pointing straight down with a 60 degree cone, through
    // the plain mapper: its fit over the plane and box, the box's extent from the light
    // given as the caster tests would give it, one pass, then the receivers.
    std::vector<std::uint8_t> SpotFrame() {
        const Vector4 boxCentre{0, 100, 400, 1}, light{0, 1000, 400, 1};
        OrientedBox receivers[2] = {shadowtest::AxisBox({0, -1, 3750, 1}, 3000, 1, 4250),
                                    shadowtest::AxisBox(boxCentre, 100, 100, 100)};
        ShadowSetup& setup = plain->m_fits->setup;
        setup = camera;
        setup.lightKind = kShadowLightSpot;
        setup.lightPosition = light;
        setup.lightDirection = Vector4{0, -1, 0, 0};
        setup.spotAngle = 1.0471976f;
        setup.spotRangeSq = 2000.0f * 2000.0f;
        setup.receiverCount = 2;
        EXPECT_TRUE(plain->ResetFit());
        plain->m_pendingReceivers = receivers;
        EXPECT_TRUE(plain->Focus());
        // The box's top is 800 below the light and its bottom 1,000; its half width 100
        // subtends at most 100 / 800 either way.
        SpotShadowFit& spot = plain->m_fits->spotFit;
        spot.casterExtent = PerspectiveExtent{0.125f, 0.125f, 800.0f, 1000.0f};
        spot.hasCasters = 1;
        plain->Fit();
        EXPECT_EQ(plain->m_renderMask, 1u);

        std::vector<Vector4> casters;
        AppendBox(casters, boxCentre, 100, 100, 100);
        return SingleMapFrame(plain, casters);
    }

    // A directional sun through the light-space-perspective mapper: its warped fit over
    // the plane, box and pillar, the caster tests from the frame's scratch area, one pass.
    std::vector<std::uint8_t> WarpedFrame() {
        const Vector4 boxCentre{0, 100, 400, 1}, pillarCentre{600, 400, 3000, 1};
        const OrientedBox receivers[3] = {shadowtest::AxisBox({0, -1, 3750, 1}, 3000, 1, 4250),
                                          shadowtest::AxisBox(boxCentre, 100, 100, 100),
                                          shadowtest::AxisBox(pillarCentre, 60, 400, 60)};
        ShadowSetup& setup = warped->m_fits->setup;
        setup = camera;
        setup.lightKind = kShadowLightDirectional;
        setup.lightDirection = sun;
        setup.receiverCount = 3;
        EXPECT_TRUE(warped->ResetFit());
        warped->m_pendingReceivers = receivers;
        EXPECT_TRUE(warped->Focus());
        std::vector<std::uint32_t> words(4096);
        ShadowScratchArea scratch{words.data(), 0, static_cast<std::uint32_t>(words.size())};
        EXPECT_TRUE(warped->GetCasterTest(kShadowLightDirectional, &scratch, 2));
        EXPECT_TRUE(warped->AcceptCaster(receivers[1]));
        EXPECT_TRUE(warped->AcceptCaster(receivers[2]));
        warped->Fit();
        EXPECT_EQ(warped->m_renderMask, 1u);
        std::vector<Vector4> casters;
        AppendBox(casters, boxCentre, 100, 100, 100);
        AppendBox(casters, pillarCentre, 60, 400, 60);
        return SingleMapFrame(warped, casters);
    }

    // A point light 600 above the ground over the box through the cube mapper: its fit
    // over the plane and box, the box as the faces' caster, a pass per face, each drawing
    // the box's distances from the light scaled as the mapper's "vLit" gives them.
    std::vector<std::uint8_t> CubeFrame() {
        const Vector4 boxCentre{0, 100, 400, 1}, light{0, 600, 400, 1};
        const OrientedBox receivers[2] = {shadowtest::AxisBox({0, -1, 3750, 1}, 3000, 1, 4250),
                                          shadowtest::AxisBox(boxCentre, 100, 100, 100)};
        ShadowSetup& setup = cubeMapper->m_fits->setup;
        setup = camera;
        setup.lightKind = kShadowLightPoint;
        setup.lightPosition = light;
        setup.lightRangeSq = 3000.0f * 3000.0f;
        setup.receiverCount = 2;
        cubeMapper->ResetFit();
        cubeMapper->m_pendingReceivers = receivers;
        cubeMapper->Focus();
        EXPECT_TRUE(cubeMapper->WantsCasterTest());
        EXPECT_NE(cubeMapper->AcceptCaster(receivers[1]), 0u);
        cubeMapper->Fit();
        EXPECT_NE(cubeMapper->m_renderMask, 0u);
        std::vector<Vector4> casters;
        AppendBox(casters, boxCentre, 100, 100, 100);
        const std::vector<Vector4> scene = GroundAnd(casters);
        const Vector4 lit = cubeMapper->m_distanceParams[0];
        std::vector<ClipWorldVertex> v(casters.size());
        CDX11VertexStream* faceStreams[CCubeShadowMapper::kFaces] = {};
        for (std::uint32_t f = 0; f < CCubeShadowMapper::kFaces; ++f) {
            for (std::size_t i = 0; i < casters.size(); ++i) {
                const Vector4 c = Transform(cubeMapper->m_faceMatrices[f], casters[i]);
                v[i] = {{c.x, c.y, c.z, c.w},
                        {(casters[i].x + lit.x) * lit.w, (casters[i].y + lit.y) * lit.w, (casters[i].z + lit.z) * lit.w}};
            }
            faceStreams[f] = gfx->CreateVertexStream(v.data(), static_cast<std::uint32_t>(v.size() * sizeof v[0]), 0);
        }
        CDX11VertexStream* sceneStream = Stream(scene, viewProjection);
        BeginFrame();
        for (std::uint32_t f = 0; f < CCubeShadowMapper::kFaces; ++f) {
            if (!cubeMapper->BeginPass(gfx, f)) continue;
            DrawWith(distanceCaster, faceStreams[f], static_cast<std::uint32_t>(casters.size()), nullptr);
            cubeMapper->EndPass(gfx);
        }
        S_SCENE_VIEW_BLOCK view;
        view.m_shadowMapper = cubeMapper;
        state->SetSceneContext(&view);
        gfx->SetVertexStream(0, sceneStream, sizeof(ClipWorldVertex), 0);
        EXPECT_TRUE(cubeReceiver->Begin());
        EXPECT_TRUE(cubeReceiver->BeginPass(0));
        cubeReceiver->Apply();
        gfx->BindTextureCached(kGfxPixelStage, 0, &cube->m_binding);
        Raw({GfxWord(kGfxDraw, 3), 0, static_cast<std::uint32_t>(scene.size())});
        cubeReceiver->ResetPass();
        cubeReceiver->EndPass();
        cubeReceiver->End();
        state->SetSceneContext(nullptr);
        gfx->BindTextureCached(kGfxPixelStage, 0, nullptr);
        std::vector<std::uint8_t> image = EndFrame();
        for (CDX11VertexStream* s : faceStreams) {
            if (s) ReleaseRefLocked(s);
        }
        ReleaseRefLocked(sceneStream);
        return image;
    }

    // One pass of a single-map mapper's casters into `map`, then the receivers.
    std::vector<std::uint8_t> SingleMapFrame(CShadowMapper* shadows, const std::vector<Vector4>& casters) {
        const std::vector<Vector4> scene = GroundAnd(casters);
        CDX11VertexStream* casterStream = Stream(casters, shadows->m_viewProjection);
        CDX11VertexStream* sceneStream = Stream(scene, viewProjection);
        BeginFrame();
        EXPECT_TRUE(shadows->BeginPass(gfx, 0));
        DrawWith(caster, casterStream, static_cast<std::uint32_t>(casters.size()), nullptr);
        shadows->EndPass(gfx);
        DrawReceivers(shadows, mapReceiver, sceneStream, static_cast<std::uint32_t>(scene.size()), map);
        std::vector<std::uint8_t> image = EndFrame();
        for (CDX11VertexStream* s : {casterStream, sceneStream}) {
            if (s) ReleaseRefLocked(s);
        }
        return image;
    }

    // The pixel a ground point lands on, and its red.
    int RedAt(const std::vector<std::uint8_t>& image, const Vector4& world) const {
        const Vector4 c = Transform(viewProjection, world);
        const int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width));
        const int y = static_cast<int>((0.5f - c.y / c.w * 0.5f) * static_cast<float>(height));
        if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height)) return -1;
        return image[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4];
    }
    float AtlasAt(std::uint32_t x, std::uint32_t y) const {
        return atlasTexels.size() == std::size_t{kGoldenAtlasW} * kGoldenAtlasH ? atlasTexels[std::size_t{y} * kGoldenAtlasW + x] : -1.0f;
    }
    void SaveImage(const std::vector<std::uint8_t>& image, const char* name) const {
        const char* folder = std::getenv("OVT_GL_FRAMES");
        if (!folder || image.empty()) return;
        std::FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 %u %u 255\n", width, height);
        for (std::size_t i = 0; i < image.size(); i += 4) std::fwrite(&image[i], 1, 3, f);
        std::fclose(f);
    }

    // The atlas's depths as greys (0 black .. 1 white).
    void SaveAtlas(const char* name) const {
        const char* folder = std::getenv("OVT_GL_FRAMES");
        if (!folder || atlasTexels.empty()) return;
        std::FILE* f = std::fopen((std::string(folder) + "/" + name + ".pgm").c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P5 %u %u 255\n", kGoldenAtlasW, kGoldenAtlasH);
        for (float t : atlasTexels) std::fputc(static_cast<int>(std::clamp(t, 0.0f, 1.0f) * 255.0f), f);
        std::fclose(f);
    }

    CShader* caster = nullptr;
    CShaderFile* casterFile = nullptr;
    CShader* receiver = nullptr;
    CShader* mapReceiver = nullptr;
    CShaderFile* mapReceiverFile = nullptr;
    CShadowMapper* plain = nullptr;
    CLSPShadowMapper* warped = nullptr;
    CCubeShadowMapper* cubeMapper = nullptr;
    CDX11CubeTexture* cube = nullptr;
    CDX11Surface* cubeDepth = nullptr;
    CShader* distanceCaster = nullptr;
    CShaderFile* distanceCasterFile = nullptr;
    CShader* cubeReceiver = nullptr;
    CShaderFile* cubeReceiverFile = nullptr;
    CDX11Texture* map = nullptr;
    CDX11Surface* mapDepth = nullptr;
    CShaderStateManager* state = nullptr;
    CCascadeShadowMapper* mapper = nullptr;
    CDX11Texture* atlas = nullptr;
    CDX11Surface* atlasDepth = nullptr;
    ShadowSetup camera{};
    Matrix44 viewProjection{};
    Vector4 sun{};
    std::vector<float> atlasTexels;
    bool groundCasts = false;
};

TEST_F(CascadeShadowGl, ABoxAndAPillarShadowThePlaneInTheirCascades) {
    const Vector4 underBox{-160, 0, 450, 1}, besideBox{300, 0, 400, 1};
    const Vector4 underPillar{440, 0, 3120, 1}, besidePillar{900, 0, 3000, 1};
    const std::vector<std::uint8_t> first = Frame(true, true);
    SaveImage(first, "cascade_frame1");
    gltest::ExpectFrameMatchesGolden(first, width, height, OVT_GOLDEN_DIR, "cascade_frame1");
    SaveAtlas("cascade_atlas1");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(mapper->m_renderMask, 3u) << "both cascades hold casters";
    EXPECT_LE(RedAt(first, underBox), 0.35 * 255) << "the box's shadow, cascade 0";
    EXPECT_NEAR(RedAt(first, besideBox), 255, 2) << "lit ground beside it";
    EXPECT_LE(RedAt(first, underPillar), 0.35 * 255) << "the pillar's shadow, cascade 1";
    EXPECT_NEAR(RedAt(first, besidePillar), 255, 2) << "lit ground beside it";
    // The one-texel borders of both cells keep the clear value.
    for (const auto& [x, y] : {std::pair{0u, 100u}, {511u, 100u}, {512u, 100u}, {1023u, 100u}, {100u, 0u}, {700u, 511u}})
        EXPECT_FLOAT_EQ(AtlasAt(x, y), 1.0f) << x << ", " << y;
    const std::vector<std::uint8_t> second = Frame(true, true);
    ASSERT_FALSE(second.empty());
    gltest::ExpectFrameMatchesGolden(second, width, height, OVT_GOLDEN_DIR, "cascade_frame2");
    EXPECT_LE(RedAt(second, underBox), 0.35 * 255) << "frame 2";
    EXPECT_LE(RedAt(second, underPillar), 0.35 * 255) << "frame 2";
}

// The box sits in both cascades' slices (each reaches back to the camera); the pillar
// only in the second. Without the box, cascade 0 has nothing to draw.
TEST_F(CascadeShadowGl, WithTheBoxGoneCascadeOneTakesTheWholeAtlasAndKeepsIt) {
    const Vector4 whereTheBoxWas{-160, 0, 450, 1}, underPillar{440, 0, 3120, 1};
    ASSERT_FALSE(Frame(true, true).empty());
    ASSERT_FALSE(Frame(true, true).empty());
    EXPECT_EQ(mapper->m_cascadeRects[1].x, kGoldenAtlasW / 2 + 1);
    const std::vector<std::uint8_t> third = Frame(false, true);
    SaveImage(third, "cascade_frame3");
    gltest::ExpectFrameMatchesGolden(third, width, height, OVT_GOLDEN_DIR, "cascade_frame3");
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(mapper->m_renderMask, 2u);
    EXPECT_EQ(mapper->m_cascadeRects[1].x, 1u) << "re-packed over the whole atlas";
    EXPECT_EQ(mapper->m_cascadeRects[1].width, kGoldenAtlasW - 2);
    EXPECT_NEAR(RedAt(third, whereTheBoxWas), 255, 2);
    EXPECT_LE(RedAt(third, underPillar), 0.35 * 255);
    EXPECT_FLOAT_EQ(AtlasAt(0, 100), 1.0f) << "the new cell's border";
    const std::vector<std::uint8_t> fourth = Frame(false, true);
    ASSERT_FALSE(fourth.empty());
    gltest::ExpectFrameMatchesGolden(fourth, width, height, OVT_GOLDEN_DIR, "cascade_frame4");
    EXPECT_EQ(mapper->m_cascadeRects[1].width, kGoldenAtlasW - 2) << "the layout is kept";
    EXPECT_LE(RedAt(fourth, underPillar), 0.35 * 255);
}

// Straight down from 900 above it, the box's shadow is the box's footprint grown by the
// light's spread: the ground right beside the box (inside 100 x 1000 / 800 = 125) is dark,
// the ground further out is lit.
TEST_F(CascadeShadowGl, ASpotLightThroughThePlainMapperShadowsTheGroundAroundTheBox) {
    const std::vector<std::uint8_t> image = SpotFrame();
    SaveImage(image, "spot");
    gltest::ExpectFrameMatchesGolden(image, width, height, OVT_GOLDEN_DIR, "spot");
    ASSERT_FALSE(image.empty());
    EXPECT_LE(RedAt(image, {-115, 0, 400, 1}), 0.35 * 255) << "left of the box, in its shadow";
    EXPECT_LE(RedAt(image, {115, 0, 400, 1}), 0.35 * 255) << "right of the box, in its shadow";
    EXPECT_NEAR(RedAt(image, {-200, 0, 400, 1}), 255, 2) << "lit ground, left";
    EXPECT_NEAR(RedAt(image, {200, 0, 400, 1}), 255, 2) << "lit ground, right";
}

// The warped map of the light-space-perspective mapper shadows the ground beside the box
// and behind the pillar and nowhere else the probes look.
TEST_F(CascadeShadowGl, AWarpedMapShadowsTheGroundByTheBoxAndThePillar) {
    const std::vector<std::uint8_t> image = WarpedFrame();
    SaveImage(image, "warped");
    gltest::ExpectFrameMatchesGolden(image, width, height, OVT_GOLDEN_DIR, "warped");
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(warped->m_lspParams.lspEnabled, 1) << "the sun is not along the view: the map is warped";
    EXPECT_LE(RedAt(image, {-160, 0, 450, 1}), 0.35 * 255) << "the box's shadow";
    EXPECT_NEAR(RedAt(image, {300, 0, 400, 1}), 255, 2) << "lit ground beside it";
    EXPECT_LE(RedAt(image, {440, 0, 3120, 1}), 0.35 * 255) << "the pillar's shadow";
    EXPECT_NEAR(RedAt(image, {900, 0, 3000, 1}), 255, 2) << "lit ground beside it";
    // The sun reaches the faces turned to the camera: lit light blue, not striped by
    // their own depths in the warped map.
    for (const Vector4& face : {Vector4{0, 100, 300, 1}, Vector4{600, 300, 2940, 1}, Vector4{600, 600, 2940, 1}})
        EXPECT_NEAR(RedAt(image, face), 191, 2) << face.x << ", " << face.y << ", " << face.z;
}

// The renderer's caster bias (constant 1.0, slope 0.0015) is in depth units of a depth
// map: the whole range. A cascade that stores its casters' depth in a colour map under a
// depth partner (32-bit float or 24-bit) takes none of it, so the box drawn before the
// ground under it keeps its own depth where its top lies, with and without the bias.
TEST_F(CascadeShadowGl, TheCasterBiasLeavesAColourCascadesDepthOnItsCasters) {
    const Vector4 top{0, 200, 400, 1};
    groundCasts = true;
    for (const std::uint32_t format : {78u, 5u}) {
        CDX11Surface* depth = gfx->CreateDepthSurface(kGoldenAtlasW, kGoldenAtlasH, format, 0, 0);
        ASSERT_NE(depth, nullptr);
        ASSERT_TRUE(mapper->SetTarget(atlas, depth, 0));
        for (const float constant : {0.0f, 1.0f}) {
            SetShadowMapperBias(mapper, constant, constant != 0.0f ? 0.0015f : 0.0f, 0.39215687f);
            (void)Frame(true, false);
            const Vector4 c = Transform(mapper->m_cascadeMatrices[0], top);
            const std::uint32_t x = static_cast<std::uint32_t>((c.x / c.w * 0.5f + 0.5f) * 512.0f);
            const std::uint32_t y = static_cast<std::uint32_t>((0.5f - c.y / c.w * 0.5f) * 512.0f);
            const Vector4 g = Transform(mapper->m_cascadeMatrices[0], Vector4{0, 0, 400, 1});
            SCOPED_TRACE(testing::Message() << "depth format " << format << ", constant bias " << constant);
            EXPECT_NEAR(AtlasAt(x, y), c.z / c.w, 1e-3f) << "the box's top";
            EXPECT_GT(g.z / g.w - c.z / c.w, 0.5f) << "the ground lies far behind it";
        }
        ASSERT_TRUE(mapper->SetTarget(atlas, atlasDepth, 0));
        ReleaseRefLocked(depth);
    }
}

// From 600 above the ground and 400 above the box's top, the box's shadow reaches
// 100 x 600 / 400 = 150 from its centre: the ground just beside it is dark, beyond lit.
TEST_F(CascadeShadowGl, APointLightsCubeMapShadowsTheGroundAroundTheBox) {
    const std::vector<std::uint8_t> image = CubeFrame();
    SaveImage(image, "cube");
    gltest::ExpectFrameMatchesGolden(image, width, height, OVT_GOLDEN_DIR, "cube");
    ASSERT_FALSE(image.empty());
    EXPECT_LE(RedAt(image, {-125, 0, 400, 1}), 0.35 * 255) << "left of the box, in its shadow";
    EXPECT_LE(RedAt(image, {125, 0, 400, 1}), 0.35 * 255) << "right of the box, in its shadow";
    EXPECT_NEAR(RedAt(image, {-200, 0, 400, 1}), 255, 2) << "lit ground, left";
    EXPECT_NEAR(RedAt(image, {200, 0, 400, 1}), 255, 2) << "lit ground, right";
    EXPECT_NEAR(RedAt(image, {600, 0, 1200, 1}), 255, 2) << "lit ground further off";
}

}  // namespace
