#pragma once
// What the frame tests that draw the generated character share: the flat frame programs
// the build compiled (OVT_MODEL_GL_PROGRAMS), the standard material's library over them,
// and the character's joint matrices at a frame of its walk.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelObject.h"
#include "engine/model/MotionData.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gltest {

// A frame program by its source name; the standard material's own programs (the ones the
// game draws with) when the frame's folder has none of that name.
inline fixtures::Bytes CharacterFrameProgram(const std::string& name) {
    const std::size_t dot = name.rfind(".hlsl");
    if (dot == std::string::npos) return {};
    std::ifstream in(std::string(OVT_MODEL_GL_PROGRAMS) + "/" + name.substr(0, dot) + ".cso", std::ios::binary);
    fixtures::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes.empty() ? shaderlib::StandardMaterialPrograms()(name, 0) : bytes;
}

// The standard material's library description with the frame's programs in its pass;
// empty when they were not built.
inline fixtures::Bytes CharacterFrameLibrary(const char* vertexProgram) {
    std::string d = shaderlib::StandardMaterialDescription("Frame");
    d = d.substr(0, d.find("pass ")) + "pass vs=" + vertexProgram + " ps=FrameFlat.ps.hlsl\n";
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
        d, [](const std::string& name, std::uint32_t) { return CharacterFrameProgram(name); });
    return built.ok ? built.file : fixtures::Bytes{};
}

// The character's joint matrices at a frame of the walk.
inline std::vector<Matrix44> PoseCharacter(fzgl::CModelData* character, fzgl::CMotionData2* walk, float frame) {
    fzgl::CModelObject object;
    object.SetResources(character, nullptr, nullptr, nullptr);
    std::vector<Matrix44> matrices(datagen::kCharacterJointCount);
    std::vector<fzgl::S_JOINT_TRANSFORM> pose(datagen::kCharacterJointCount);
    object.jointMatrices = matrices.data();
    fzgl::CJointPose jointPose;
    fzgl::CJointPose::Attach(&jointPose, &object, pose.data());
    object.ApplyDefaultMotion(&jointPose);
    object.ApplyMotion(&jointPose, walk, frame / 30.0f);
    object.ApplySkeleton(&jointPose);
    object.CalcHierarchy(nullptr);
    object.ReleaseResources();
    return matrices;
}

// The generated walk cycle, or null.
inline fzgl::CMotionData2* LoadCharacterWalk(fzgl::IMemoryAllocator* allocator) {
    const fixtures::Bytes bytes = fixtures::WriteG2a(datagen::CharacterWalkCycle());
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    return fzgl::CMotionData2::CreateFromStream(&stream, allocator);
}

// From the front left, above the hips, looking at the walker's chest.
inline void SetCharacterFrameCamera(fzgl::CCamera& camera, float aspect) {
    camera.Set({-220, 160, 300, 1}, {0, 90, 30, 1}, {0, 1, 0, 0}, 0, 0.8f, 10.0f, 20000.0f, aspect, 0);
    camera.Update(true, true);
}

// Every mesh of the model's category-0 groups through the mesh draws, in one colour.
inline void DrawModelMeshes(fzgl::CDX11SynergisticGraphicsContext* gfx, fzgl::CShader* shader, fzgl::CModelData* model,
                            const Matrix44* joints, std::uint32_t jointCount, const Vector4& colour,
                            fzgl::CModelInstanceContext* instances = nullptr, std::uint16_t copies = 0) {
    fzgl::CModelObject object;
    object.SetResources(model, nullptr, nullptr, nullptr);
    object.instanceContext = instances;
    fzgl::S_SG_PRIMSET_RECORD primset{};
    primset.joints = joints;
    primset.jointCount = jointCount;
    primset.instanceCount0 = copies;
    const Vector4 colours[4] = {colour, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    EXPECT_TRUE(shader->Begin());
    shader->SetMaterialColors(0x0011, colours);
    EXPECT_TRUE(shader->BeginPass(0));
    for (std::uint32_t g = 0; g < model->m_groupCount[0]; ++g) {
        const fzgl::S_MODEL_MESH_GROUP* group = model->Group(0, g);
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
            fzgl::S_SG_PRIMSET_DRAW_STATE state;
            state.mesh = group->Meshes()[m];
            state.object = &object;
            state.primset = &primset;
            state.DrawSkinnedMesh(gfx, shader);
        }
    }
    shader->ResetPass();
    shader->EndPass();
    shader->End();
    object.instanceContext = nullptr;
    object.ReleaseResources();
}

// The generated character with its walk and one standard shader over the frame's flat
// programs, as the frame tests that draw it load them; Release gives them back.
struct CharacterFrameSet {
    fixtures::Bytes library;
    fzgl::CShaderFile* file = nullptr;
    fzgl::CShader* shader = nullptr;
    fzgl::CModelData* character = nullptr;
    fzgl::CMotionData2* walk = nullptr;

    // Each step asserts; a failed step leaves what came before for Release.
    void Load(fzgl::CDX11GraphicsDevice* gfx, fzgl::IMemoryAllocator* allocator,
              const char* vertexProgram) {
        library = CharacterFrameLibrary(vertexProgram);
        ASSERT_FALSE(library.empty()) << "the frame's programs were not built";
        fzgl::CByteArrayInputStream stream;
        stream.Attach(library.data(), 0, library.size());
        file = fzgl::CShaderFile::CreateFromStream(&stream, allocator, allocator);
        ASSERT_NE(file, nullptr);
        fzgl::S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.createPrograms = true;
        shader = fzgl::CreateShaderFromFile<fzgl::CStandardShader>(args);
        ASSERT_NE(shader, nullptr);
        const fixtures::Bytes model = fixtures::WriteG1m(datagen::CharacterModel());
        fzgl::CByteArrayInputStream modelStream;
        modelStream.Attach(model.data(), 0, model.size());
        character = fzgl::CModelData::CreateModelData(&modelStream, gfx, nullptr, nullptr);
        ASSERT_NE(character, nullptr);
        walk = LoadCharacterWalk(allocator);
        ASSERT_NE(walk, nullptr);
    }

    void Release() {
        if (walk) fzgl::ReleaseRefLocked(walk);
        if (character) fzgl::ReleaseRefLocked(character);
        if (shader) shader->Release();
        if (file) file->Release();
        walk = nullptr;
        character = nullptr;
        shader = nullptr;
        file = nullptr;
    }
};

} // namespace gltest
