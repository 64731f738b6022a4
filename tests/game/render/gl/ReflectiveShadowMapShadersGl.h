#pragma once
// The reflective shadow maps' three programs as the generator writes them (flux, normal and
// colour), made and given to a renderer as the battle's deferred renderer gives its own.
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "game/render/LightManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace rsmgl
