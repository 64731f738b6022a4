#pragma once
// Shadow maps on the OpenGL backend for the tests: the shadow shaders as the generator
// writes file 168 (item 0 the cascades' six libraries, item 1 the point lights', their
// cube faces' distance programs), and a cascade map read back.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shadow/CascadeShadowMapper.h"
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

// Cascade `cascade`'s colour map of the mapper as floats (empty without one); its edge
// through `size`.
inline std::vector<float> ReadCascadeMap(fzgl::CDX11GraphicsDevice* gfx, const fzgl::CCascadeShadowMapper* mapper,
                                         std::uint32_t cascade, std::uint32_t* size = nullptr) {
    std::vector<float> texels;
    fzgl::CDX11Texture* map = mapper != nullptr ? mapper->m_targets[cascade] : nullptr;
    EXPECT_NE(map, nullptr);
    if (map == nullptr) return texels;
    const std::uint32_t edge = map->m_binding.m_width;
    if (size != nullptr) *size = edge;
    fzgl::CDX11Surface* surface = map->m_surfaces;
    EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
    shadowgltest::ReadBackSink sink;
    EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, edge * 4), std::uint64_t{edge} * 4 * edge);
    gfx->PopRenderTargets(0);
    texels.assign(sink.data.size() / 4, 0.0f);
    if (!sink.data.empty()) std::memcpy(texels.data(), sink.data.data(), sink.data.size());
    return texels;
}

// Texels nearer the light than the map's clear value.
inline std::uint32_t CoveredTexels(const std::vector<float>& texels, float clear) {
    std::uint32_t covered = 0;
    for (const float t : texels) covered += t < clear - 1e-4f;
    return covered;
}

} // namespace gltest
