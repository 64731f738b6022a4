// The generated character walking on the generated stage, 320 x 180 on the OpenGL
// backend: the models loaded from their generated files, the rock set up for instancing
// and drawn as copies from its instance context, the character posed by its walk cycle,
// each mesh drawn by the mesh draws through a library shader, the state manager's
// palette and camera, the dispatcher and replay. The reference image is
// drawn on the CPU from the same files and joint matrices (skinned by hand, projected
// by the camera's matrix, depth tested): away from the edges of its surfaces every
// pixel must show the same surface, and on an edge pixel (a neighbour within one pixel
// shows another surface) either surface is accepted.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/model/Camera.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/engine/model/gl/CharacterFrameRig.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

constexpr std::uint32_t kFrameWidth = 320;
constexpr std::uint32_t kFrameHeight = 180;
// Surfaces of the frame, and the colour each is drawn in.
enum Surface : std::uint8_t { kClear, kGround, kCharacter, kRock, kSurfaces };
constexpr std::uint8_t kSurfaceColour[kSurfaces][3] = {{32, 32, 32}, {51, 153, 51}, {204, 51, 51}, {102, 102, 204}};
// The rocks' copies: position on the ground and turn about y.
constexpr float kRocks[][3] = {{-150, -100, 0.3f}, {120, -160, 1.1f}, {200, 90, 2.0f}, {-60, 170, 0.7f}};
constexpr std::uint32_t kRockCount = sizeof kRocks / sizeof kRocks[0];

Matrix44 RockWorld(std::uint32_t i) {
    const float c = std::cos(kRocks[i][2]), s = std::sin(kRocks[i][2]);
    return Matrix44{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {kRocks[i][0], 0, kRocks[i][1], 1}}};
}

// The standard material's library description with the frame's programs in its pass.
fixtures::Bytes FrameLibrary(const char* vertexProgram) { return gltest::CharacterFrameLibrary(vertexProgram); }

// The game's standard vertex program as the stage's libraries carry it: the plain form and
// the instanced one, which the mesh draw picks for an instanced draw.
fixtures::Bytes InstancedFormLibrary() {
    std::string d = shaderlib::StandardMaterialDescription("Frame");
    d = shaderlib::WithInstancedForm(d.substr(0, d.find("pass ")) + "pass vs=StandardMaterial.vs.hlsl ps=FrameFlat.ps.hlsl\n");
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
        d, [](const std::string& name, std::uint32_t) { return gltest::CharacterFrameProgram(name); });
    return built.ok ? built.file : fixtures::Bytes{};
}

struct FrameClip {
    float x, y, z, w;
};

FrameClip Project(const Matrix44& m, float x, float y, float z) {
    FrameClip c;
    c.x = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    c.y = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    c.z = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
    c.w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
    return c;
}

// Row vector times matrix, w = 1.
std::array<float, 3> TransformPoint(const Matrix44& m, const float p[3]) {
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return out;
}

// A depth-tested rasteriser of surface ids over the frame: triangles clipped to the
// near plane (clip z >= 0), pixel centres inside or on an edge covered.
class ReferenceFrame {
public:
    ReferenceFrame()
        : ids(kFrameWidth * kFrameHeight, kClear), touched(kFrameWidth * kFrameHeight, 0),
          depth(kFrameWidth * kFrameHeight, 1.0f) {}

    void Triangle(const FrameClip in[3], Surface surface) {
        std::vector<FrameClip> poly(in, in + 3), clipped;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const FrameClip& a = poly[i];
            const FrameClip& b = poly[(i + 1) % poly.size()];
            if (a.z >= 0) clipped.push_back(a);
            if ((a.z >= 0) != (b.z >= 0)) {
                const float t = a.z / (a.z - b.z);
                clipped.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0f, a.w + (b.w - a.w) * t});
            }
        }
        for (std::size_t i = 1; i + 1 < clipped.size(); ++i) Fill(clipped[0], clipped[i], clipped[i + 1], surface);
    }

    // The surface sampled at each pixel centre, and a bit per surface whose triangles
    // reach into the pixel's square at all (slivers thinner than a pixel included).
    std::vector<std::uint8_t> ids;
    std::vector<std::uint8_t> touched;
    std::vector<float> depth;

private:
    struct Screen {
        float x, y, z;
    };
    static Screen ToScreen(const FrameClip& c) {
        return {(c.x / c.w * 0.5f + 0.5f) * kFrameWidth, (0.5f - c.y / c.w * 0.5f) * kFrameHeight, c.z / c.w};
    }
    // Whether the triangle overlaps the square [x, x + 1] x [y, y + 1]: no edge has all
    // four corners outside (the boxes overlap already).
    static bool Touches(const Screen t[3], float area, float x, float y) {
        const float cx[4] = {x, x + 1, x, x + 1}, cy[4] = {y, y, y + 1, y + 1};
        for (int e = 0; e < 3; ++e) {
            const Screen& p = t[(e + 1) % 3];
            const Screen& q = t[(e + 2) % 3];
            bool inside = false;
            for (int k = 0; k < 4 && !inside; ++k) {
                inside = ((p.x - cx[k]) * (q.y - cy[k]) - (p.y - cy[k]) * (q.x - cx[k])) / area >= 0;
            }
            if (!inside) return false;
        }
        return true;
    }
    void Fill(const FrameClip& ca, const FrameClip& cb, const FrameClip& cc, Surface surface) {
        const Screen a = ToScreen(ca), b = ToScreen(cb), c = ToScreen(cc);
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0.0f) return;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min<int>(kFrameWidth - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min<int>(kFrameHeight - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        const Screen corners[3] = {a, b, c};
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (Touches(corners, area, static_cast<float>(x), static_cast<float>(y))) {
                    touched[static_cast<std::size_t>(y) * kFrameWidth + x] |= static_cast<std::uint8_t>(1u << surface);
                }
                const float px = x + 0.5f, py = y + 0.5f;
                const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const float z = wa * a.z + wb * b.z + wc * c.z;
                float& stored = depth[static_cast<std::size_t>(y) * kFrameWidth + x];
                if (z > stored || z < 0.0f) continue;
                stored = z;
                ids[static_cast<std::size_t>(y) * kFrameWidth + x] = surface;
            }
        }
    }
};

class CharacterStageGlFrame : public gltest::ReplayGlFrame {
protected:
    CharacterStageGlFrame() {
        width = kFrameWidth;
        height = kFrameHeight;
    }

    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        skinned = MakeShader(FrameLibrary("FrameSkinned.vs.hlsl"));
        rigid = MakeShader(FrameLibrary("FrameRigid.vs.hlsl"));
        instanced = MakeShader(FrameLibrary("FrameInstanced.vs.hlsl"));
        standard = MakeShader(FrameLibrary("StandardMaterial.vs.hlsl"));
        game = MakeShader(InstancedFormLibrary());
        ASSERT_TRUE(skinned && rigid && instanced && standard && game);
        character = LoadModel(fixtures::WriteG1m(datagen::CharacterModel()));
        ground = LoadModel(fixtures::WriteG1m(datagen::StageGroundModel()));
        rock = LoadModel(fixtures::WriteG1m(datagen::StageRockModel()));
        ASSERT_TRUE(character && ground && rock);
        // As the stage sets it up: three world rows at texture coordinates 5 to 7 of
        // stream 31; the copies written through the fill callback.
        S_VERTEX_ELEMENT elements[3];
        ASSERT_TRUE(rock->SetUpInstancing(elements, MakeInstanceVertexElements(elements, 31, 5, 5, 5, 6, 5, 7), 8, 0));
        rocks = CModelInstanceContext::Create(gfx, rock, 1, 0, system->m_allocator, 0);
        ASSERT_NE(rocks, nullptr);
        rocks->SetFillCallback(FillInstanceTransform, false);
        ASSERT_TRUE(rocks->BeginWrite());
        S_INSTANCE_SECTION_ENTRY entry{};
        entry.first[0] = S_INSTANCE_SECTION_ENTRY::kNotLaidOut;
        entry.remaining[0] = kRockCount;
        entry.total = kRockCount;
        rocks->AddEntry(1, &entry);
        ASSERT_TRUE(rocks->LayoutSections(&entry));
        for (std::uint32_t i = 0; i < kRockCount; ++i) {
            --entry.remaining[0];
            --entry.total;
            const Matrix44 world = RockWorld(kRockCount - 1 - i);
            S_INSTANCE_FILL_ARGS args{0, 0, &entry, &world};
            EXPECT_EQ(FillInstanceTransform(nullptr, &args), i + 1 == kRockCount);
        }
        rocks->EndFill();
        rocks->RemoveEntry(1);
        walk = gltest::LoadCharacterWalk(system->m_allocator);
        ASSERT_NE(walk, nullptr);
        gltest::SetCharacterFrameCamera(camera, static_cast<float>(kFrameWidth) / kFrameHeight);
    }

    void TearDown() override {
        if (walk) ReleaseRefLocked(walk);
        if (rocks) {
            rocks->SetFillCallback(nullptr, false);
            rocks->Release();
        }
        for (CModelData* model : {character, ground, rock}) {
            if (model) ReleaseRefLocked(model);
        }
        for (CShader* shader : {skinned, rigid, instanced, standard, game}) {
            if (shader) shader->Release();
        }
        for (CShaderFile* file : files) file->Release();
        ReplayGlFrame::TearDown();
    }

    CShader* MakeShader(const fixtures::Bytes& library) {
        EXPECT_FALSE(library.empty()) << "the frame's programs were not built";
        if (library.empty()) return nullptr;
        CByteArrayInputStream stream;
        stream.Attach(library.data(), 0, library.size());
        CShaderFile* file = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
        if (!file) return nullptr;
        files.push_back(file);
        S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.createPrograms = true;
        return CreateShaderFromFile<CStandardShader>(args);
    }

    CModelData* LoadModel(const fixtures::Bytes& bytes) {
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return CModelData::CreateModelData(&stream, gfx, nullptr, nullptr);
    }

    // The character's joint matrices at a frame of the walk.
    std::vector<Matrix44> Pose(float frame) { return gltest::PoseCharacter(character, walk, frame); }

    // Every mesh of the model's category-0 groups through the mesh draws, in one colour.
    void DrawModel(CModelData* model, CShader* shader, const Matrix44* joints, std::uint32_t jointCount,
                   Surface surface, CModelInstanceContext* instances = nullptr, std::uint16_t copies = 0) {
        const Vector4 colour{kSurfaceColour[surface][0] / 255.0f, kSurfaceColour[surface][1] / 255.0f,
                             kSurfaceColour[surface][2] / 255.0f, 1};
        gltest::DrawModelMeshes(gfx, shader, model, joints, jointCount, colour, instances, copies);
    }

    // The character drawn by `body` (the frame's own skinned program unless named).
    // One shader in place of the frame's own three when `all` is given.
    std::vector<std::uint8_t> DrawFrame(const std::vector<Matrix44>& joints, CShader* body = nullptr,
                                        CShader* all = nullptr) {
        CShaderStateManager* state = skinned->m_stateManager;
        S_SCENE_VIEW_BLOCK scene;
        scene.m_camera = &camera;
        scene.m_ambient = {0, 0, 0, 1};
        state->SetSceneContext(&scene);
        const std::uint32_t clear = 0xFF000000u | (kSurfaceColour[kClear][0] << 16) | (kSurfaceColour[kClear][1] << 8) |
                                    kSurfaceColour[kClear][2];
        EXPECT_TRUE(gfx->BeginScene(0x31, clear, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        const Matrix44 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        DrawModel(ground, all != nullptr ? all : rigid, &identity, 1, kGround);
        DrawModel(rock, all != nullptr ? all : instanced, &identity, 1, kRock, rocks, kRockCount);
        CShader* const bodyShader = all != nullptr ? all : body != nullptr ? body : skinned;
        DrawModel(character, bodyShader, joints.data(), static_cast<std::uint32_t>(joints.size()), kCharacter);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        state->SetSceneContext(nullptr);
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    // The frame as `DrawFrame` draws it, checked against the reference away from the
    // surfaces' edges: each surface's pixels.
    std::array<int, kSurfaces> DrawAndCompare(const std::vector<Matrix44>& joints, CShader* body, CShader* all) {
        std::array<int, kSurfaces> counts{};
        const std::vector<std::uint8_t> image = DrawFrame(joints, body, all);
        EXPECT_EQ(image.size(), std::size_t{kFrameWidth} * kFrameHeight * 4);
        if (image.size() != std::size_t{kFrameWidth} * kFrameHeight * 4) return counts;
        const ReferenceFrame reference = Reference(joints);
        Dump(image, reference);
        int box[4];
        EXPECT_EQ(CompareWithReference(image, reference, counts.data(), box), 0)
            << "pixels showing another surface than the reference away from its edges";
        return counts;
    }

    // The reference: the same files' triangles, skinned on the CPU as weight-blended
    // inverse bind then joint matrix, projected by the camera.
    ReferenceFrame Reference(const std::vector<Matrix44>& joints) const {
        ReferenceFrame frame;
        RasteriseModel(frame, datagen::StageGroundModel(), nullptr, kGround);
        for (std::uint32_t i = 0; i < kRockCount; ++i) {
            const Matrix44 world = RockWorld(i);
            RasteriseModel(frame, datagen::StageRockModel(), nullptr, kRock, &world);
        }
        RasteriseModel(frame, datagen::CharacterModel(), &joints, kCharacter);
        return frame;
    }

    void RasteriseModel(ReferenceFrame& frame, const fixtures::G1mModel& file, const std::vector<Matrix44>* joints,
                        Surface surface, const Matrix44* world = nullptr) const {
        const fixtures::G1mGeometry& g = file.geometry[0];
        const fixtures::G1mVertexBuffer& buffer = g.vertexBuffers[0];
        for (const fixtures::G1mSubmesh& submesh : g.submeshes) {
            const auto& palette = g.palettes[submesh.palette];
            const std::vector<std::uint32_t>& indices = g.indexBuffers[submesh.indexBuffer].indices;
            for (const fixtures::G1mDrawRange& range : submesh.ranges) {
                EXPECT_EQ(range.kind, 3) << "the reference draws triangle lists";
                for (std::int32_t i = 0; i + 2 < range.count; i += 3) {
                    FrameClip clip[3];
                    for (int k = 0; k < 3; ++k) {
                        const std::uint8_t* v = buffer.data.data() + std::size_t{buffer.stride} * indices[range.first + i + k];
                        float p[3];
                        std::memcpy(p, v, 12);
                        std::array<float, 3> placed{p[0], p[1], p[2]};
                        if (world) placed = TransformPoint(*world, p);
                        if (joints) {
                            float weights[2];
                            std::memcpy(weights, v + 12, 8);
                            placed = {0, 0, 0};
                            for (int b = 0; b < 2; ++b) {
                                const fixtures::G1mPaletteEntry& e = palette[v[20 + b]];
                                const float* inverse = file.matrices[e.matrix].data();
                                // The whole inverse bind: the hair chains' joints are turned.
                                float bound[3];
                                for (int c = 0; c < 3; ++c)
                                    bound[c] = p[0] * inverse[c] + p[1] * inverse[4 + c] + p[2] * inverse[8 + c] + inverse[12 + c];
                                const std::array<float, 3> posed = TransformPoint((*joints)[e.target], bound);
                                for (int c = 0; c < 3; ++c) placed[c] += weights[b] * posed[c];
                            }
                        }
                        clip[k] = Project(camera.viewProjection, placed[0], placed[1], placed[2]);
                    }
                    frame.Triangle(clip, surface);
                }
            }
        }
    }

    // The surface a pixel's colour shows: the nearest of the surface colours.
    static Surface SurfaceOf(const std::uint8_t* rgba) {
        Surface best = kClear;
        int bestDistance = 1 << 30;
        for (int s = 0; s < kSurfaces; ++s) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(rgba[c] - kSurfaceColour[s][c]);
            if (d < bestDistance) best = static_cast<Surface>(s), bestDistance = d;
        }
        return best;
    }

    // Pixels that break the tolerance; the frame's surface counts and the character's
    // bounding box (x0, y0, x1, y1) in `box`.
    int CompareWithReference(const std::vector<std::uint8_t>& image, const ReferenceFrame& reference, int counts[kSurfaces],
                             int box[4]) const {
        int failures = 0;
        box[0] = box[1] = 1 << 30;
        box[2] = box[3] = -1;
        for (int y = 0; y < static_cast<int>(kFrameHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kFrameWidth); ++x) {
                const std::uint8_t* pixel = image.data() + (static_cast<std::size_t>(y) * kFrameWidth + x) * 4;
                const Surface shown = SurfaceOf(pixel);
                ++counts[shown];
                if (shown == kCharacter) {
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                }
                // Exact colours: the surfaces are flat and opaque.
                int off = 0;
                for (int c = 0; c < 3; ++c) off = std::max(off, std::abs(pixel[c] - kSurfaceColour[shown][c]));
                bool accepted = off <= 1;
                bool near = false;
                for (int dy = -1; dy <= 1 && accepted; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= static_cast<int>(kFrameWidth) || ny >= static_cast<int>(kFrameHeight)) continue;
                        near = near || reference.ids[static_cast<std::size_t>(ny) * kFrameWidth + nx] == shown;
                    }
                }
                const std::size_t at = static_cast<std::size_t>(y) * kFrameWidth + x;
                const std::uint8_t expected = reference.ids[at];
                const bool reaches = (reference.touched[at] >> shown) & 1u;
                accepted = accepted && (expected == shown || near || reaches);
                if (!accepted) ++failures;
            }
        }
        return failures;
    }

    static void Dump(const std::vector<std::uint8_t>& image, const ReferenceFrame& reference) {
        if (!std::getenv("OVT_DUMP_FRAME")) return;
        for (std::uint32_t y = 0; y < kFrameHeight; y += 3) {
            for (std::uint32_t x = 0; x < kFrameWidth; x += 2) {
                std::printf("%c", ".gcr"[SurfaceOf(image.data() + (std::size_t{y} * kFrameWidth + x) * 4)]);
            }
            std::printf("   ");
            for (std::uint32_t x = 0; x < kFrameWidth; x += 2) std::printf("%c", ".gcr"[reference.ids[y * kFrameWidth + x]]);
            std::printf("\n");
        }
    }

    CShader* skinned = nullptr;
    CShader* rigid = nullptr;
    CShader* instanced = nullptr;
    // The game's standard vertex program with its instanced form, over the frame's colours.
    CShader* game = nullptr;
    // The game's own vertex program: it skins only in the skinning mode the mesh hands it.
    CShader* standard = nullptr;
    std::vector<CShaderFile*> files;
    CModelData* character = nullptr;
    CModelData* ground = nullptr;
    CModelData* rock = nullptr;
    CModelInstanceContext* rocks = nullptr;
    CMotionData2* walk = nullptr;
    CCamera camera;
};

TEST_F(CharacterStageGlFrame, TheWalkingCharacterOnTheStageMatchesTheReferenceAndMoves) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (float walkFrame : {4.0f, 20.0f}) {
        SCOPED_TRACE(testing::Message() << "walk frame " << walkFrame);
        const std::vector<Matrix44> joints = Pose(walkFrame);
        const std::vector<std::uint8_t> image = DrawFrame(joints);
        ASSERT_EQ(image.size(), std::size_t{kFrameWidth} * kFrameHeight * 4);
        const ReferenceFrame reference = Reference(joints);
        Dump(image, reference);
        int counts[kSurfaces] = {};
        int box[4];
        EXPECT_EQ(CompareWithReference(image, reference, counts, box), 0)
            << "pixels showing another surface than the reference away from its edges";
        // The reference's own box of the character, which the frame's must match to a pixel.
        int expected[4] = {1 << 30, 1 << 30, -1, -1};
        for (int y = 0; y < static_cast<int>(kFrameHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kFrameWidth); ++x) {
                if (reference.ids[static_cast<std::size_t>(y) * kFrameWidth + x] != kCharacter) continue;
                expected[0] = std::min(expected[0], x), expected[1] = std::min(expected[1], y);
                expected[2] = std::max(expected[2], x), expected[3] = std::max(expected[3], y);
            }
        }
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[k], expected[k], 1) << "character box side " << k;
        // The character stands in the frame, on ground that fills its lower part.
        EXPECT_GT(counts[kCharacter], 500);
        EXPECT_GT(counts[kGround], 10000);
        EXPECT_GT(counts[kClear], 1000) << "the sky above the ground's far edge";
        EXPECT_GT(counts[kRock], 4 * 30) << "the rock's copies";
        frames.push_back(image);
    }
    ASSERT_EQ(frames.size(), 2u);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < frames[0].size(); i += 4) differing += frames[0][i] != frames[1][i];
    EXPECT_GT(differing, 50u) << "the walk moves the character between the frames";
}

// The game draws the character with the standard material's vertex program, which blends
// the palette only in the skinning mode the mesh draw hands it; in mode 0 every vertex
// rides palette entry 0 (the hips) and the limbs keep their bind pose, the arms straight
// out to the sides whatever the walk does with them.
TEST_F(CharacterStageGlFrame, TheGamesVertexProgramBendsTheLimbsAsTheWalkSays) {
    const std::array<int, kSurfaces> counts = DrawAndCompare(Pose(4.0f), standard, nullptr);
    EXPECT_GT(counts[kCharacter], 500);
}

// The stage draws its instanced rocks with the game's standard library: one instanced draw
// of the copies, the form that reads each copy's rows chosen by the draw itself. Every copy
// stands at its own place (the plain form would stack them all at the model's origin),
// while the ground and the character, drawn by the same shader, keep the plain form.
TEST_F(CharacterStageGlFrame, TheGamesLibraryDrawsEachInstancedCopyAtItsPlace) {
    const std::array<int, kSurfaces> counts = DrawAndCompare(Pose(4.0f), nullptr, game);
    EXPECT_GT(counts[kRock], 4 * 30) << "the rock's copies";
    EXPECT_GT(counts[kGround], 10000);
    EXPECT_GT(counts[kCharacter], 500);
}

} // namespace
