#pragma once
// The reflective shadow maps' three programs as the generator writes them (flux, normal and
// colour), made and given to a renderer as the battle's deferred renderer gives its own.
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFromMemory.h"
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

} // namespace rsmgl
