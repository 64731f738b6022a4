#pragma once
// Shadow maps on the OpenGL backend for the tests: the shadow shaders as the generator
// writes file 168 (item 0 the cascades' six libraries, item 1 the point lights', their
// cube faces' distance programs), and a cascade map or a cube's face read back.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gltest {

// Empty (and a test failure) when a library does not build. `hairSlot`, when given, makes
// the sixth library (the hair's shadow form's slot) from its description.
inline fixtures::Bytes BuildShadowShaderSet(bool pointLights, std::string (*hairSlot)(const std::string&) = nullptr) {
    fixtures::PackedContainerWriter set(0);
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::string name = "Shadow" + std::to_string(129 + i);
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
            pointLights ? shaderlib::PointShadowMapDescription(name)
                        : (i == 5 && hairSlot != nullptr ? hairSlot(name) : shaderlib::ShadowMapDescription(name)),
            shaderlib::StandardMaterialPrograms());
        EXPECT_TRUE(built.ok) << built.message;
        if (!built.ok) return {};
        set.Add(built.file);
    }
    return set.Build();
}

// A square float target's texels, read back through `surface`.
inline std::vector<float> ReadFloatSurface(fzgl::CDX11GraphicsDevice* gfx, fzgl::CDX11Surface* surface,
                                           std::uint32_t edge) {
    std::vector<float> texels;
    EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
    shadowgltest::ReadBackSink sink;
    EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, edge * 4), std::uint64_t{edge} * 4 * edge);
    gfx->PopRenderTargets(0);
    texels.assign(sink.data.size() / 4, 0.0f);
    if (!sink.data.empty()) std::memcpy(texels.data(), sink.data.data(), sink.data.size());
    return texels;
}

// Cascade `cascade`'s colour map of the mapper as floats (empty without one); its edge
// through `size`.
inline std::vector<float> ReadCascadeMap(fzgl::CDX11GraphicsDevice* gfx, const fzgl::CCascadeShadowMapper* mapper,
                                         std::uint32_t cascade, std::uint32_t* size = nullptr) {
    fzgl::CDX11Texture* map = mapper != nullptr ? mapper->m_targets[cascade] : nullptr;
    EXPECT_NE(map, nullptr);
    if (map == nullptr) return {};
    const std::uint32_t edge = map->m_binding.m_width;
    if (size != nullptr) *size = edge;
    return ReadFloatSurface(gfx, map->m_surfaces, edge);
}

// Face `face` of a point light's cube (one level) as floats, empty without a cube.
inline std::vector<float> ReadCubeFace(fzgl::CDX11GraphicsDevice* gfx, const fzgl::CCubeShadowMapper* mapper,
                                       std::uint32_t face) {
    fzgl::CDX11CubeTexture* cube = mapper != nullptr ? mapper->m_cubeTexture : nullptr;
    EXPECT_NE(cube, nullptr);
    if (cube == nullptr || cube->m_surfaces == nullptr || face >= fzgl::CCubeShadowMapper::kFaces) return {};
    return ReadFloatSurface(gfx, &cube->m_surfaces[face], cube->m_binding.m_width);
}

// Texels nearer the light than the map's clear value.
inline std::uint32_t CoveredTexels(const std::vector<float>& texels, float clear) {
    std::uint32_t covered = 0;
    for (const float t : texels) covered += t < clear - 1e-4f;
    return covered;
}

} // namespace gltest
