#pragma once
// The reflective shadow maps' three programs as the generator writes them (flux, normal and
// colour), made and given to a renderer as the battle's deferred renderer gives its own.
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/LightManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/RenderManager.h"
#include "tests/engine/model/gl/CharacterFrameRig.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rsmgl {

// Fatal failures return early: callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void GiveMapShaders(CReflectiveShadowMapRenderer& maps, fzgl::CDX11GraphicsDevice* gfx) {
    for (std::uint32_t m = 0; m < CReflectiveShadowMapRenderer::kMaps; ++m) {
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
            datagen::ReflectiveShadowMapDescription("Rsm" + std::to_string(m), m), shaderlib::StandardMaterialPrograms());
        ASSERT_TRUE(built.ok) << built.message;
        fzgl::CShaderFile* file = fzgl::OpenShaderLibraryFromMemory(built.file.data(), built.file.size(), true);
        ASSERT_NE(file, nullptr);
        fzgl::S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.table = fzgl::CPhysicallyBasedReflectiveShadowMapShader::ConstantTable();
        args.createPrograms = true;
        auto* shader = static_cast<fzgl::CShadowMapShader*>(
            fzgl::CreateShaderFromFile<fzgl::CPhysicallyBasedReflectiveShadowMapShader>(args));
        file->Release();
        ASSERT_NE(shader, nullptr);
        maps.SetShader(shader, m);
        shader->Release();
    }
}

// The view's main light (the sun the maps are lit by) given `direction` (the way it
// travels) and `colour`, and published as the light manager's frame publishes it. False
// without the light manager's default main light.
inline bool SetMainLight(CLightManager& lights, const Vector4& direction, const Vector4& colour, std::uint32_t view = 0) {
    CDirectionalLightSet& set = lights.GetDirectionalLights();
    SDirectionalLight* sun = set.GetRecord(view, set.GetDefaultLightIndex(view, 0));
    if (sun == nullptr) return false;
    sun->direction = direction;
    sun->colour = colour;
    lights.UpdateFrame();
    return set.GetPublishedCount(view) != 0;
}

// The generated character, posed at the origin, as the maps' one caster: held by the
// caller until its frame has been submitted, since the frame's commands read its joints.
struct SListedCharacter {
    std::vector<Matrix44> joints;
    CVeskMainModelObject object;
    SListedCharacter() = default;
    SListedCharacter(const SListedCharacter&) = delete;
    SListedCharacter& operator=(const SListedCharacter&) = delete;
    ~SListedCharacter() {
        object.jointMatrices = nullptr;
        object.ReleaseResources();
    }
};

// One frame of the maps with `caster` listed inside the box [boxMin, boxMax]: the update
// side commits the frame (the view's camera and the light manager's lights, as the
// battle's commit hands them) and lists the character, the drawing side opens its frame
// and scene and draws the maps. The caller reads them back and ends the frame.
inline void ListCharacterAndDrawMaps(CRenderManager& manager, CLightManager& lights, CReflectiveShadowMapRenderer& maps,
                                     fzgl::CDX11GraphicsDevice* gfx, fzgl::CModelData* character, fzgl::CMotionData2* walk,
                                     const Vector4& boxMin, const Vector4& boxMax, SListedCharacter* caster) {
    caster->joints = gltest::PoseCharacter(character, walk, 12.0f);
    caster->object.SetResources(character, nullptr, nullptr, nullptr, nullptr);
    caster->object.jointMatrices = caster->joints.data();
    const fzgl::S_MODEL_MESH_GROUP* group = character->SkeletonGroup(0);
    for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 3;
    EXPECT_TRUE(manager.BeginUpdateFrame());
    manager.CommitFrameSnapshot(&lights, true);
    SShadowCasterRecord* record = manager.GetShadowRecord(1, 0);
    record->boxMin[0] = boxMin;
    record->boxMax[0] = boxMax;
    record->objects[0] = &caster->object;
    record->boxCount = record->objectCount = 1;
    EXPECT_TRUE(maps.PrepareView(manager, &lights, 0));
    EXPECT_TRUE(maps.BuildLists(manager, 0));
    EXPECT_TRUE(maps.CommitLists(manager, 0));
    manager.EndUpdateFrame();

    EXPECT_TRUE(manager.BeginDrawFrame());
    EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    EXPECT_TRUE(maps.Render(manager, 0));
}

} // namespace rsmgl
