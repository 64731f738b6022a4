#pragma once
// The stage's shader slots: each holds one shader made from a shader library of a stage
// kind (the engine class of that kind, decorated when its library names accessories),
// and the kinds model materials ask for are registered with the scene's shader table
// under the slot's shader id. The stage manager keeps three (its terrain's), the common
// shader set thirty-seven. Kinds whose class lives above the stage or comes later (the
// ocean, the height fog) register their creator here; until they do, their slot is made
// empty, as a shader that fails to build leaves it. No slot of the stage's own tables is
// of kind 7 (constant colour) or 13 (the terrain's shadow-map form); both are made when
// a table names them.
#include "engine/shader/ShaderFromMemory.h"

#include <cstdint>

// Stage shader kinds; 17 and above make nothing.
enum EStageShaderKind : std::int32_t {
    kStageShaderStandard = 0,
    kStageShaderGeneral = 1,
    kStageShaderNull = 2,  // registers a null shader
    kStageShaderWriteDepth = 3,
    kStageShaderBlendMapTerrain = 4,
    kStageShaderNone = 5,
    kStageShaderStreamWater = 6,
    kStageShaderConstantColor = 7,
    kStageShaderOcean = 8,
    kStageShaderTree = 9,
    kStageShaderGrass = 10,
    kStageShaderHeightFog = 11,
    kStageShaderPbTerrain = 12,
    kStageShaderTerrainShadowMap = 13,
    kStageShaderPbStandard = 14,
    kStageShaderPbTree = 15,
    kStageShaderPbGrass = 16,
    kStageShaderKinds = 17,
};

// A shader of one kind from library bytes: reference count 1, or null.
using StageShaderCreator = fzgl::CShader* (*)(const void* bytes, std::uint64_t size);
// The creators' common part: the library's bytes made into a shader of class T with the
// constant table `table`; null without a device to make programs on or for bytes that do
// not read as a library.
template <class T>
fzgl::CShader* MakeStageShaderFromLibrary(const void* bytes, std::uint64_t size, const fzgl::CShaderConstantTable* table) {
    if (bytes == nullptr || size == 0 || fzgl::GetShaderFactoryContext() == nullptr) return nullptr;
    return fzgl::CreateShaderFromMemoryWithTable<T>(bytes, size, table, true, 0, nullptr);
}
// The creator of a kind (null withdraws it); kinds past 16 are ignored.
void RegisterStageShaderCreator(std::int32_t kind, StageShaderCreator creator);
StageShaderCreator GetStageShaderCreator(std::int32_t kind);
// Whether the kind is announced in the scene's shader table (0, 1, 2, 6, 7, 9, 14, 15).
bool IsStageShaderKindRegistered(std::int32_t kind);

struct StageShaderSlot {
    static constexpr std::int32_t kNoKind = -1;
    static constexpr std::uint32_t kNoHandle = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoShaderId = 138;

    fzgl::CShader* shader = nullptr;  // one reference
    std::int32_t kind = kNoKind;
    std::uint32_t tableHandle = kNoHandle;
    std::uint32_t shaderId = kNoShaderId;

    // Refused (false) while the slot holds a shader. Otherwise stores kind and id, makes
    // the kind's shader (null when the kind has no creator or the build fails) and
    // registers it when the kind is announced; true even when no shader was made.
    bool Create(const void* bytes, std::uint64_t size, std::int32_t kind, std::uint32_t shaderId);
    // The environment map the stage's env-map set selected for the view, bound the way
    // the kind takes it; nothing without a set or a shader.
    void BindEnvMap(std::uint32_t view, std::uint32_t frame);
    // Undoes BindEnvMap and the pattern map's binding.
    void UnbindMaps();
    // Withdraws the registration whenever the slot holds one (a failed build keeps its
    // registration too, and would otherwise fill the table one stage load at a time),
    // drops the shader, and empties the slot.
    void Release();
};
