// The generated character, posed by its walk, drawn by the actors' draw coordinator
// through the render manager into view 0 with its fixed camera: the coordinator's main
// pass at 320 x 180 on the OpenGL backend, held against a golden image.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/MotionData.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderFile.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/RenderManager.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/model/gl/CharacterGlFrame.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kGoldenWidth = 320;
constexpr std::uint32_t kGoldenHeight = 180;
// Per channel, as the other GL frame tests; the software rasteriser gives the same
// pixels run after run, so a pixel outside it is a change of what is drawn.
constexpr int kGoldenTolerance = 2;
// The scene slot the character's materials name ("PBB-AN", the slot of file 174's first
// row), registered as the table's first entry: the meshes find their shader by the slot,
// not by the entry.
constexpr std::uint32_t kCharacterShaderId = 27;

class ActorDrawGoldenGl : public gltest::CharacterGlFrame {
protected:
    ActorDrawGoldenGl() : CharacterGlFrame(kGoldenWidth, kGoldenHeight) {}

    void SetUp() override {
        CharacterGlFrame::SetUp();
        if (!IsReady()) return;
        CCamera camera;
        gltest::SetCharacterFrameCamera(camera, static_cast<float>(kGoldenWidth) / kGoldenHeight);
        ASSERT_TRUE(heap.laid);
        manager.AllocDeviceFrameBuffers();
        manager.SetDrawContext(gfx);
        manager.SetViewCamera(0, camera);
        slot = manager.RegisterShader(kCharacterShaderId, shader);
        ASSERT_LT(slot, CGlobalTextureTable::kEntries);
        SetActionRenderManager(&manager);
        coordinator = std::make_unique<CVeskActorDrawCoordinator>();
        coordinator->InitDrawLists();
    }

    void TearDown() override {
        if (coordinator) coordinator->TermDrawLists();
        coordinator.reset();
        SetActionRenderManager(nullptr);
        if (slot < CGlobalTextureTable::kEntries) manager.UnregisterShader(slot);
        CharacterGlFrame::TearDown();
    }

    // One frame: the model in view 0's first list, published by the update frame, the
    // coordinator's main pass drawing the view's lists 0 and 3 through the render manager.
    // With `layers` the pass draws into those three targets (the deferred renderer's
    // G-buffer layout) over the back buffer's depth.
    // `nextStep` runs once the buffer is published, before it is drawn: the step thread
    // already at work on the next frame (its record, its posing, its camera).
    std::vector<std::uint8_t> DrawFrame(std::vector<Matrix44>& joints, CDX11Surface* const* layers = nullptr,
                                        std::uint8_t stencil = 0,
                                        const std::function<void(CVeskMainModelObject&)>& nextStep = {}) {
        const S_MODEL_MESH_GROUP* group = character->SkeletonGroup(0);
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
            group->Meshes()[m]->shaderIndex = static_cast<std::uint16_t>(kCharacterShaderId);
        }
        CVeskMainModelObject object;
        object.SetResources(character, nullptr, nullptr, nullptr, nullptr);
        for (std::uint8_t& bits : object.m_stencilBits) bits = stencil;
        object.jointMatrices = joints.data();
        CPrimSetDisplayList& list = coordinator->GetList(0, 0).GetList();
        EXPECT_TRUE(manager.BeginUpdateFrame());
        EXPECT_TRUE(list.Begin());
        EXPECT_TRUE(list.Add(&object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr));
        list.Build(false);
        coordinator->SubmitViewLists(0);
        manager.EndUpdateFrame();
        if (nextStep) nextStep(object);
        // The step's list is refilled before the draw: the draw reads the published copy.
        EXPECT_TRUE(list.Begin());
        list.Build(false);
        EXPECT_TRUE(manager.BeginDrawFrame());
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        if (layers != nullptr) {
            EXPECT_TRUE(gfx->PushRenderTargetsWithDepth(layers, &backDepth, 3, 1, 63, 0, 1.0f, 0));
        }
        const std::uint32_t drawnBefore = manager.GetDrawnListCount();
        coordinator->DrawMainPass(0, false);
        EXPECT_EQ(manager.GetDrawnListCount(), drawnBefore + 2) << "the main pass draws lists 0 and 3";
        if (layers != nullptr) gfx->PopRenderTargets(1);
        gfx->EndScene(0);
        manager.EndDrawFrame();
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        object.jointMatrices = nullptr;
        object.ReleaseResources();
        return ReadBackBuffer();
    }

    // The manager's display buffers come from the system heap.
    SystemHeapScope heap;
    CRenderManager manager;
    std::uint32_t slot = CGlobalTextureTable::kFull;
    std::unique_ptr<CVeskActorDrawCoordinator> coordinator;
};

TEST_F(ActorDrawGoldenGl, TheCoordinatorsMainPassDrawsTheWalkingCharacterAsTheGoldenImage) {
    std::vector<Matrix44> joints = gltest::PoseCharacter(character, walk, 12.0f);
    const std::vector<std::uint8_t> rgba = DrawFrame(joints);
    ASSERT_EQ(rgba.size(), std::size_t{kGoldenWidth} * kGoldenHeight * 4);
    const gltest::GoldenImage frame = gltest::GoldenFromRgba(rgba, kGoldenWidth, kGoldenHeight);
    std::uint32_t covered = 0;
    for (std::size_t i = 0; i < frame.rgb.size(); i += 3) {
        covered += frame.rgb[i] != 0x20 || frame.rgb[i + 1] != 0x20 || frame.rgb[i + 2] != 0x20;
    }
    EXPECT_GT(covered, 500u) << "the character stands in the frame";
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/walking_character.rgbz";
    if (gltest::UpdatingGoldenImages()) {
        ASSERT_TRUE(gltest::WriteGoldenImage(path, frame));
        return;
    }
    gltest::GoldenImage golden;
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t differing = gltest::CountGoldenDifferences(frame, golden, kGoldenTolerance);
    if (differing != 0) (void)gltest::WriteGoldenImage(::testing::TempDir() + "walking_character.rgbz", frame);
    EXPECT_EQ(differing, 0u) << "pixels off the golden image by more than " << kGoldenTolerance
                             << " (the frame was written to the temporary folder)";
}

// In a window the draw runs behind the step, whose next record unsets and registers the
// live lists again: the published buffer still draws through the lists it was published with.
TEST_F(ActorDrawGoldenGl, APublishedBufferDrawsItsListsWhileTheNextRecordHasUnsetThem) {
    std::vector<Matrix44> joints = gltest::PoseCharacter(character, walk, 12.0f);
    const gltest::GoldenImage posed = gltest::GoldenFromRgba(DrawFrame(joints), kGoldenWidth, kGoldenHeight);
    auto unsetLists = [this](CVeskMainModelObject&) {
        for (std::uint32_t view = 0; view < CRenderManager::kViews; ++view)
            for (std::uint32_t l = 0; l < CRenderManager::kViewLists; ++l) manager.SetViewList(view, l, nullptr);
    };
    const gltest::GoldenImage unset =
        gltest::GoldenFromRgba(DrawFrame(joints, nullptr, 0, unsetLists), kGoldenWidth, kGoldenHeight);
    EXPECT_EQ(gltest::CountGoldenDifferences(unset, posed, 0), 0u);
}

// The step poses the next frame while the published one is drawn (the body's joints move
// to the next buffer's array, its external link changes) and moves the view's camera: the
// body is drawn as the buffer's step posed it, seen by the camera the buffer was published
// with, and each of its entries is counted as published.
TEST_F(ActorDrawGoldenGl, TheDrawShowsThePublishedPoseAndCameraWhileTheStepMovesOn) {
    std::vector<Matrix44> joints = gltest::PoseCharacter(character, walk, 12.0f);
    std::vector<Matrix44> away = joints;
    for (Matrix44& joint : away) joint.m[3][0] += 100000.0f;
    const std::uint64_t before = manager.GetPublishedEntries();
    const gltest::GoldenImage posed = gltest::GoldenFromRgba(DrawFrame(joints), kGoldenWidth, kGoldenHeight);
    const std::uint64_t entries = manager.GetPublishedEntries() - before;
    EXPECT_GE(entries, 1u) << "the body's meshes are published entries";
    CVeskMainModelObject other;
    other.SetResources(character, nullptr, nullptr, nullptr, nullptr);
    const gltest::GoldenImage moved = gltest::GoldenFromRgba(DrawFrame(joints, nullptr, 0,
                                                                       [&](CVeskMainModelObject& object) {
                                                                           object.jointMatrices = away.data();
                                                                           object.external = &other;
                                                                       }),
                                                             kGoldenWidth, kGoldenHeight);
    EXPECT_EQ(manager.GetPublishedEntries() - before, 2 * entries);
    EXPECT_EQ(gltest::CountGoldenDifferences(moved, posed, 0), 0u) << "posed as the published step did";

    CCamera turned;
    gltest::SetCharacterFrameCamera(turned, static_cast<float>(kGoldenWidth) / kGoldenHeight);
    turned.Set(Vector4{0, 5000, 0, 1}, Vector4{0, 10000, 0, 1}, {0, 0, 1, 0}, 0, 0.8f, 1.0f, 100.0f, 1.0f, 0);
    const gltest::GoldenImage seen = gltest::GoldenFromRgba(
        DrawFrame(joints, nullptr, 0, [&](CVeskMainModelObject&) { manager.SetViewCamera(0, turned); }),
        kGoldenWidth, kGoldenHeight);
    EXPECT_EQ(gltest::CountGoldenDifferences(seen, posed, 0), 0u) << "seen by the published camera";
    other.ReleaseResources();
}

// The same pass into three targets (the deferred renderer's G-buffer layout) whose normal
// layer is the back buffer: the frame's own shader leaves its colour there (no normal);
// with every material replaced by the G-buffer writer (the physically based writer) the
// body's pixels hold unit normals as n / 2 + 1/2 (each pixel's 2c - 1 of length 1).
TEST_F(ActorDrawGoldenGl, WithTheGBufferWriterAsEveryMaterialTheBodyWritesItsNormals) {
    const fixtures::Bytes library = shaderlib::BuildPhysicallyBasedLibrary("PbGBuffer", true);
    if (library.empty()) GTEST_SKIP() << "built without the shader tools";
    ASSERT_TRUE(ResetGBufferOptions(8));
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Attach(library.data(), 0, library.size()));
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
    ASSERT_NE(file, nullptr);
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.table = CPhysicallyBasedStandardShader::ConstantTable();
    args.createPrograms = true;
    CShader* writer = CreateShaderFromFile<CPhysicallyBasedStandardShader>(args);
    file->Release();
    ASSERT_NE(writer, nullptr);
    CDX11Texture* albedo = gfx->CreateRenderTexture(kGoldenWidth, kGoldenHeight, 1, 0, 0, 0);
    CDX11Texture* depth = gfx->CreateRenderTexture(kGoldenWidth, kGoldenHeight, 1, 3, 0, 0);
    ASSERT_TRUE(albedo != nullptr && depth != nullptr);
    CDX11Surface* layers[3] = {albedo->m_surfaces, &backBuffer, depth->m_surfaces};
    // Pixels written into the normal layer, and those holding a unit normal.
    const auto look = [](const std::vector<std::uint8_t>& rgba, std::uint32_t* unit) {
        std::uint32_t written = 0;
        *unit = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            if (rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0) continue;
            ++written;
            float length = 0.0f;
            for (int c = 0; c < 3; ++c) length += (rgba[i + c] / 127.5f - 1.0f) * (rgba[i + c] / 127.5f - 1.0f);
            *unit += length > 0.9f * 0.9f && length < 1.1f * 1.1f;
        }
        return written;
    };
    std::vector<Matrix44> joints = gltest::PoseCharacter(character, walk, 12.0f);
    std::uint32_t unit = 0;
    const std::vector<std::uint8_t> ownFrame = DrawFrame(joints, layers, 3);
    CShader* writers[CRenderManager::kSlotTableEntries] = {};
    writers[kCharacterShaderId] = writer;
    manager.SetListSlotShaders(writers);
    const std::vector<std::uint8_t> writerFrame = DrawFrame(joints, layers, 3);
    manager.SetListSlotShaders(nullptr);
    const std::uint32_t written = look(writerFrame, &unit);
    EXPECT_GT(written, 500u) << "the body stands in the normal layer";
    EXPECT_EQ(unit, written) << "every written pixel a unit normal";
    // The frame's own shader (the mesh's slot without the table) writes no normals: the
    // layer it leaves differs from the writer's wherever the body stands.
    ASSERT_EQ(ownFrame.size(), writerFrame.size());
    std::uint32_t same = 0;
    for (std::size_t i = 0; i + 3 < writerFrame.size(); i += 4) {
        const bool body = writerFrame[i] != 0 || writerFrame[i + 1] != 0 || writerFrame[i + 2] != 0;
        same += body && std::equal(&ownFrame[i], &ownFrame[i] + 3, &writerFrame[i]);
    }
    EXPECT_LT(same, written / 10) << "the frame's own shader wrote the writer's normals";
    ReleaseRefLocked(albedo);
    ReleaseRefLocked(depth);
    writer->Release();
    ResetGBufferOptions(0);
}

} // namespace
