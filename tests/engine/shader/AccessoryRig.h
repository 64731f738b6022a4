#pragma once
// Shaders built from a library entry that lists accessory records, and the constants
// the accessories read and write: the shader's own by name, the global set's by index.
#include "engine/shader/AccessoryConstants.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace shadertest {

using Float4 = std::array<float, 4>;

struct AccessoryShader {
    ShaderRig& rig;
    fzgl::CShader* shader = nullptr;

    // The standard material's library with the given records and sampler table.
    static fixtures::ShaderLibrary Library(const std::vector<fixtures::ShaderAccessoryRecord>& records,
                                           const std::vector<fixtures::ShaderSampler>& samplers = {}) {
        fixtures::ShaderLibrary lib = StandardProgramLibrary();
        lib.accessories = records;
        lib.samplerTables[0].samplers = samplers;
        return lib;
    }

    fzgl::CShaderAccessory* Find(const char* name) const { return shader ? shader->FindAccessory(name) : nullptr; }
    std::uint32_t Index(const char* name) const {
        return fzgl::CShaderConstantTable::FindIndex(shader->m_constantSet->m_table, name);
    }
    Float4 Own(const char* name) const { return Get(shader->m_constantSet, Index(name)); }
    void SetOwn(const char* name, Float4 v) const { fzgl::SetConstantVectorCached(shader->m_constantSet, Index(name), v.data()); }
    bool OwnDirty(const char* name) const { return shader->m_constantSet->IsDirty(Index(name)); }

    fzgl::CShaderConstantSet* Global() const { return fzgl::GlobalSet(shader); }
    Float4 Global(std::uint32_t index) const { return Get(Global(), index); }
    void SetGlobal(std::uint32_t index, Float4 v) const { fzgl::SetConstantVectorCached(Global(), index, v.data()); }
    // As when the bound programs read (or not) the global constant.
    void UseGlobal(std::uint32_t index, bool used = true) const {
        if (used) Global()->m_usedMask |= std::uint64_t{1} << index;
        else Global()->m_usedMask &= ~(std::uint64_t{1} << index);
    }
    void CleanGlobals() const { Global()->m_dirtyMask = 0; }
    void CleanOwn() const { shader->m_constantSet->m_dirtyMask = 0; }

    static Float4 Get(const fzgl::CShaderConstantSet* set, std::uint32_t index) {
        const fzgl::S_FLOAT4 v = fzgl::SlotFloat4(set, index);
        return {v.x, v.y, v.z, v.w};
    }
};

// One parameter block of the given little-endian words (none when empty).
inline void SetParameterWords(fixtures::ShaderLibrary& lib, const std::vector<std::uint32_t>& words) {
    if (words.empty()) return;
    lib.parameterSetSize = static_cast<std::uint32_t>(4 * words.size());
    fixtures::Bytes block(lib.parameterSetSize);
    std::memcpy(block.data(), words.data(), block.size());
    lib.parameterSets = {block};
}

// One entry of the shader's copy of a material record: its coordinate set and codes.
struct MaterialEntryFields {
    std::uint16_t entry, coordinates, codeA, codeB;
};
// The record: `count` entries, the first `stages` of them texture stages, and the fields
// given; the samplers are mapped again at the next draw.
inline void SetMaterialEntries(fzgl::CShader* s, std::uint16_t count, std::uint16_t stages,
                               std::initializer_list<MaterialEntryFields> entries) {
    std::memset(s->m_materialRecord, 0, sizeof s->m_materialRecord);
    const auto put = [s](std::uint32_t at, std::uint16_t v) {
        s->m_materialRecord[at] = static_cast<std::uint8_t>(v);
        s->m_materialRecord[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put(0, count);
    put(2, stages);
    for (const MaterialEntryFields& e : entries) {
        put(8 + 12 * e.entry + 2, e.coordinates);
        put(8 + 12 * e.entry + 4, e.codeA);
        put(8 + 12 * e.entry + 6, e.codeB);
    }
    s->m_flags |= fzgl::kShaderFlagMapSamplers;
}

// Begin, pass 0 applied, its end: one draw's inputs without the draw.
inline void ApplyPassZero(fzgl::CShader* s) {
    ASSERT_TRUE(s->Begin());
    ASSERT_TRUE(s->BeginPass(0));
    s->Apply();
    s->EndPass();
    s->End();
}

inline AccessoryShader MakeAccessoryShader(ShaderRig& rig, const std::vector<fixtures::ShaderAccessoryRecord>& records,
                                           const std::vector<fixtures::ShaderSampler>& samplers = {}) {
    AccessoryShader a{rig};
    a.shader = rig.Make(fixtures::WriteShaderLibrary(AccessoryShader::Library(records, samplers)));
    return a;
}

// A texture owner whose references the test watches; never freed.
struct CountedOwner final : fzgl::CResource {
    void Destroy() override { ++destroyed; }
    int destroyed = 0;
};

inline void ExpectNear4(const Float4& got, const Float4& want, float tolerance, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

} // namespace shadertest
