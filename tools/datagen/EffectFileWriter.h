#pragma once
// The effect files of the default data: the effect data containers 4369/4370 (item i
// is the chunked-zlib effect data of effect id i), the effect mesh files 4386/4387, the
// effect texture containers 4372..4385 and the effect tables 136-140, from the descriptions in data/effects/.
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kEffectIdCount = 2860;
// The generated effect textures, in the first effect texture container.
constexpr std::uint32_t kEffectTextureCount = 2;

struct EffectSource {
    std::uint32_t id = 0;
    std::uint32_t texture = 0; // the atlas its sprites draw
    fixtures::EffectDataDesc desc;
    // The machines with GPU particles read this one (4369): the same effect with its
    // sprite simulated on the GPU when its emission says "gpu", else the same as desc.
    fixtures::EffectDataDesc gpuDesc;
    // Its look ends in "half": drawn at half resolution and composited over the scene.
    bool halfSize = false;
};

// False, with the reason in error, on a missing file or a bad line.
bool ReadEffectSources(const std::string& sourceFolder, std::vector<EffectSource>& effects, std::string& error);
// A description's look, "<texture> <red> <green> <blue> [soft|distorts|lit]", into the
// sprite's texture, colour and primitive type (the effect shader's pass it draws in).
bool ParseEffectLook(const std::string& text, fixtures::ParticleElementDesc* sprite, std::uint32_t* texture);
// Texture file of generated effect texture `texture` (below kEffectTextureCount).
fixtures::Bytes EffectAtlasTexture(std::uint32_t texture);
// The mesh file the mesh particles draw from: a quad, then the coin at three levels.
fixtures::Bytes DefaultEffectMeshFile();

bool WriteEffectFiles(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
