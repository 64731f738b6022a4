// Untrusted bytes as a terrain file, read onto a device over the null backend from a heap
// of its own. An accepted terrain selects its patches for a few views (every node and
// patch reached through checked indices, the walk bounded by the tree's depth), records
// its draws with the terrain shaders (attached checked, or unchecked when refused, so
// items may name programs that are not there) and is released again: nothing may stay
// allocated.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/environment/TerrainPrograms.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/math/Math.h"
#include "engine/model/Camera.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/TerrainWriter.h"

#include <cstring>
#include <vector>

namespace {

// A shader of the library (programs never created on the null backend), kept for the run.
template <class T>
T* MakeTerrainFuzzShader(fzgl::CDX11GraphicsDevice* gfx, const fixtures::ShaderLibrary& lib) {
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::IMemoryAllocator* system = fzgl::GetSystem()->m_allocator;
    // The file object takes its storage from the system allocator, so it never appears in the rig
    // heap that is checked after each input.
    fzgl::CShaderFile* file = fzgl::CShaderFile::CreateFromStream(&stream, system, system);
    // The rig then keeps a null pointer for this shader, which its destructor allows for.
    if (!file) return nullptr;
    fzgl::S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.table = &T::ConstantTable();
    // The downcast holds because the factory was instantiated for this same T; a null result stays
    // null.
    T* shader = static_cast<T*>(fzgl::CreateShaderFromFile<T>(args));
    // The reference from CreateFromStream is given back whether or not a shader was made.
    file->Release();
    return shader;
}

// Everything that outlives a single input: the device, the terrain heap with its 32 MiB of backing
// memory, and one shader for each terrain kind. The device and heap are declared before the shader
// pointers and are ready when the constructor body makes the shaders.
struct STerrainFuzzRig {
    STerrainFuzzRig() : device(64ull << 20), memory(32u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        // The engine's programs: a pass begins only when its programs can be made.
        const auto program = [](const std::uint8_t* p, std::size_t n) { return fixtures::Bytes(p, p + n); };
        blendMap = MakeTerrainFuzzShader<fzgl::CBlendMapTerrainShader>(
            device.gfx, fixtures::TerrainShaderLibrary(
                            program(fzgl::kTerrainVertexProgram, fzgl::kTerrainVertexProgramSize),
                            program(fzgl::kTerrainBasePixelProgram, fzgl::kTerrainBasePixelProgramSize),
                            program(fzgl::kTerrainBlendPixelProgram, fzgl::kTerrainBlendPixelProgramSize)));
        cover = MakeTerrainFuzzShader<fzgl::CCoverTerrainShader>(
            device.gfx, fixtures::CoverTerrainShaderLibrary(
                            program(fzgl::kCoverTerrainVertexProgram, fzgl::kCoverTerrainVertexProgramSize),
                            program(fzgl::kCoverTerrainPixelProgram, fzgl::kCoverTerrainPixelProgramSize),
                            program(fzgl::kCoverTerrainBlendPixelProgram, fzgl::kCoverTerrainBlendPixelProgramSize)));
    }
    // A destructor body runs before the members are destroyed, so the shaders are released while
    // the device still exists. Either may be null if its library was refused.
    ~STerrainFuzzRig() {
        if (blendMap) blendMap->Release();
        if (cover) cover->Release();
    }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CBlendMapTerrainShader* blendMap = nullptr;
    fzgl::CCoverTerrainShader* cover = nullptr;
};

// Records the main, overlay and shadow draws of one selection, then detaches the shaders and
// submits the frame. The caller must still own both the terrain and the list when this returns.
void DrawFuzzTerrain(STerrainFuzzRig& rig, fzgl::CTerrain* terrain, const fzgl::CTerrainDisplayList& list) {
    if (terrain->IsBlendMapKind()) {
        // This cast is valid only under the kind test above; a cover terrain is a different class.
        auto* blendMap = static_cast<fzgl::CBlendMapTerrain*>(terrain);
        // When the checked attach refuses the shader, it is forced on, so drawing is tried with a
        // mismatched shader as well.
        if (!blendMap->SetShader(rig.blendMap)) terrain->SetShaderUnchecked(rig.blendMap);
    } else {
        terrain->SetShaderUnchecked(rig.cover);
    }
    // The blend map shader serves as the shadow shader for both kinds of terrain.
    terrain->SetShadowShader(rig.blendMap);
    terrain->Draw(rig.device.gfx, list, nullptr, nullptr);
    terrain->DrawOverlay(rig.device.gfx, list);
    terrain->DrawShadow(rig.device.gfx, list);
    // The slots filled above are emptied again because the shaders belong to the rig and are
    // reused by later inputs, while this terrain is about to go.
    if (terrain->IsBlendMapKind()) static_cast<fzgl::CBlendMapTerrain*>(terrain)->SetShader(nullptr);
    terrain->SetShaderUnchecked(nullptr);
    terrain->SetShadowShader(nullptr);
    // The recorded draws are submitted while the terrain and its list are still alive; the caller
    // releases both only afterwards.
    rig.device.gfx->SubmitFrame(nullptr);
}

// Built on the first input and then shared, so the shader libraries are parsed once and not for
// every input.
STerrainFuzzRig& TerrainRig() {
    static STerrainFuzzRig rig;
    return rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    STerrainFuzzRig& rig = TerrainRig();
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    fzgl::CTerrain* terrain = fzgl::CTerrain::Load(&stream, rig.device.gfx, &rig.heap, nullptr);
    if (terrain != nullptr) {
        // The list is sized from the file's own leaf count and comes from the same fixed heap, so
        // creation may fail. The drawing is then skipped, but the terrain is still released below.
        fzgl::CTerrainDisplayList* list = fzgl::CTerrainDisplayList::Create(terrain->GetLeafCount(), &rig.heap);
        if (list != nullptr) {
            Matrix44 identity;
            Matrix44Identity(&identity);
            fzgl::CCamera camera;
            camera.Set({50, 40, -60, 1}, {150, 0, 200, 1}, {0, 1, 0, 0}, 0, 1.0f, 1, 5000, 1.5f, 0);
            camera.Update(true, true);
            // An ordinary value, zero, and the largest finite float, which becomes infinite as
            // soon as it is multiplied by two.
            for (float parameter : {0.5f, 0.0f, 3.4028235e38f}) {
                terrain->SelectPatches(list, camera, identity, parameter);
                Vector4 constants;
                // The bound is read from the list after each selection, so only entries that this
                // selection produced are asked for.
                for (std::uint32_t i = 0; i < list->m_count; ++i) list->GetMorphConstants(i, &constants);
            }
            // The loop ended on the extreme parameter, so the list is filled again with the
            // ordinary one before it is drawn.
            terrain->SelectPatches(list, camera, identity, 0.5f);
            DrawFuzzTerrain(rig, terrain, *list);
            list->Release();
        }
        terrain->Release();
    }
    // Also reached when the load was refused, so a block left behind by a half-read file is caught
    // too. The rig's own setup leaves nothing on this heap, hence the comparison with zero.
    if (rig.heap.GetUsedBytes() != 0) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::G1tFile pack;
    pack.textures = {fixtures::G1tPlainTexture(0, 0, 0, 1)};
    fixtures::TerrainDesc blend;
    blend.layerCount = 3;
    blend.basePack = fixtures::WriteG1t(pack);
    // One single-texture pack fills both roles.
    blend.chunkResourcePack = blend.basePack;
    seeds.push_back(fixtures::WriteTerrain(blend));
    fixtures::TerrainDesc old;
    // Five bytes are the four version characters and the terminating zero.
    std::memcpy(old.version, "0420", 5);
    old.levels = 2;
    old.indexSize = 4;
    seeds.push_back(fixtures::WriteTerrain(old));
    fixtures::TerrainDesc cover;
    // This switches the writer to the other terrain kind, so the seed reaches the cover branch of
    // DrawFuzzTerrain.
    cover.cover = true;
    std::memcpy(cover.version, "0200", 5);
    cover.levels = 1;
    seeds.push_back(fixtures::WriteTerrain(cover));
    // A drawn terrain: lit vertices, three layers blended through a blend map, overlays.
    fixtures::G1tFile three;
    // Three entries, one for each of the three layers set below.
    three.textures = {pack.textures[0], pack.textures[0], pack.textures[0]};
    fixtures::TerrainDesc drawn;
    drawn.layerCount = 3;
    drawn.lit = true;
    drawn.itemKey = 0x1000;
    drawn.blendMap = true;
    drawn.overlayItems = 2;
    drawn.distinctLayerTextures = true;
    drawn.basePack = fixtures::WriteG1t(three);
    // The blend map pack keeps the single texture, unlike the base pack beside it.
    drawn.blendMapPack = fixtures::WriteG1t(pack);
    seeds.push_back(fixtures::WriteTerrain(drawn));
}
