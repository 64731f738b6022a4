// The reflective shadow map shader: its factory's shared-block limit with the mapper's
// block last, the cleared shadow-map flag, and an apply that binds the resource-26
// texture but writes none of the physically based constants.
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;

const S_SHADER_CONSTANT_DESC kRsmSharedDesc[] = {{"vRsmShared", 2, kShaderFloat4, 0, 0}};
const CShaderConstantTable kRsmSharedTable{nullptr, 0, 1, kRsmSharedDesc};

// The set is attached inside the struct's own storage, which is declared first so that it exists
// when the pointer is initialised. A copy would still point into the original, so the blocks are
// used in place.
struct RsmSharedBlock {
    alignas(16) std::uint8_t storage[ShaderConstantSetBytes(1)];
    CShaderConstantSet* set = CShaderConstantSet::Attach(storage, &kRsmSharedTable);
};

class RsmSharingAccessory : public CShaderAccessory {
public:
    // The accessory only passes the pointer on. The block belongs to the test and has to outlive
    // the shaders that use it.
    explicit RsmSharingAccessory(CShaderConstantSet* shared) : m_shared(shared) {}
    CShaderConstantSet* GetSharedResource(IMemoryAllocator*) override { return m_shared; }
    CShaderConstantSet* m_shared;
};

class RsmSharingCreator : public CShaderAccessoryCreator {
public:
    RsmSharingCreator(const char* name, CShaderConstantSet* shared) : CShaderAccessoryCreator(name), m_shared(shared) {}
    // Construct places the object in memory supplied by its caller, so this size must stay that of
    // the class created there.
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(RsmSharingAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) RsmSharingAccessory(m_shared) : nullptr;
    }
    CShaderConstantSet* m_shared;
};

fixtures::Bytes RsmLibrary(const std::vector<std::string>& accessories) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{kPbAmbientMapResource, 0, 2, 2, "sAmbMap"}});
    for (const std::string& name : accessories) lib.accessories.push_back({name, 0, {}});
    // Two zero words make one parameter set, so no choice of set plays a part in these tests.
    shadertest::SetParameterWords(lib, {0, 0});
    return fixtures::WriteShaderLibrary(lib);
}

TEST(ReflectiveShadowMapShader, TheMappersBlockIsTheLastSharedOne) {
    ShaderRig rig;
    RsmSharedBlock mapperBlock, blocks[4];
    CShadowMapper mapper;
    mapper.m_constantSet = mapperBlock.set;
    // The count of 1 is the test's own hold on a mapper that lives on the stack. A shader's
    // release brings it back to 1, never to 0.
    mapper.m_refCount = 1;
    RsmSharingCreator a("RsmShareA", blocks[0].set), b("RsmShareB", blocks[1].set), c("RsmShareC", blocks[2].set),
        d("RsmShareD", blocks[3].set);
    struct Case {
        std::vector<std::string> accessories;
        std::uint32_t extras;
        bool made;
    };
    // At most three blocks may come from accessories and extras together, since the mapper's takes
    // the fourth place: 3 + 0 and 0 + 3 pass, while 4 + 0, 1 + 3 and 0 + 4 are refused. In 1 + 3
    // the first extra is the same block as the accessory's, so a repeated block still counts.
    for (const Case& k : {Case{{"RsmShareA", "RsmShareB", "RsmShareC"}, 0, true}, Case{{}, 3, true},
                          Case{{"RsmShareA", "RsmShareB", "RsmShareC", "RsmShareD"}, 0, false},
                          Case{{"RsmShareA"}, 3, false}, Case{{}, 4, false}}) {
        // The trace number holds both counts: 13 means one accessory and three extras.
        SCOPED_TRACE(k.accessories.size() * 10 + k.extras);
        const fixtures::Bytes bytes = RsmLibrary(k.accessories);
        CShaderConstantSet* extras[4] = {blocks[0].set, blocks[1].set, blocks[2].set, blocks[3].set};
        CPhysicallyBasedReflectiveShadowMapShader* shader =
            CreateReflectiveShadowMapShaderFromMemory(bytes.data(), bytes.size(), &mapper, false, k.extras, extras);
        if (!k.made) {
            EXPECT_EQ(shader, nullptr);
            EXPECT_EQ(mapper.m_refCount, 1u) << "a refused shader leaves the mapper alone";
            continue;
        }
        ASSERT_NE(shader, nullptr);
        // With three other blocks the mapper's lands at index 3, wherever those three came from.
        EXPECT_EQ(shader->m_extraConstantSets[3], mapperBlock.set) << "the mapper's block is the fourth";
        EXPECT_EQ(shader->GetShadowMapper(), &mapper);
        EXPECT_EQ(mapper.m_refCount, 2u);
        EXPECT_EQ(shader->m_flags & kShaderFlagShadowMap, 0u) << "no depth-only shadow map";
        shader->Release();
        EXPECT_EQ(mapper.m_refCount, 1u);
    }
    // Bytes that are no library must give null and leave the mapper's count as it was.
    const fixtures::Bytes junk(64, 0x5A);
    EXPECT_EQ(CreateReflectiveShadowMapShaderFromMemory(junk.data(), junk.size(), &mapper, false, 0, nullptr), nullptr);
    EXPECT_EQ(mapper.m_refCount, 1u);
}

TEST(ReflectiveShadowMapShader, ApplyBindsTheAmbientMapButLeavesThePhysicallyBasedConstants) {
    ShaderRig rig;
    auto* shader = static_cast<CPhysicallyBasedReflectiveShadowMapShader*>(
        rig.Make<CPhysicallyBasedReflectiveShadowMapShader>(RsmLibrary({}),
                                                            CPhysicallyBasedReflectiveShadowMapShader::ConstantTable()));
    ASSERT_NE(shader, nullptr);
    CShaderConstantSet* set = shader->m_constantSet;
    ASSERT_NE(set, nullptr);
    // The rows are markers, so a constant overwritten by Apply would show. The count constant is
    // an integer and gets 3 instead of its row, and the weight constant gets no marker and is
    // checked only for staying clean.
    const float marks[kPbConstantCount][4] = {{9, 8, 7, 6}, {5, 4, 3, 2}, {1, 1, 1, 1}, {3, 0, 0, 0}, {2, 2, 2, 2}, {6, 6, 6, 6}};
    for (std::uint32_t i = 0; i < kPbConstantCount; ++i) {
        if (i == kPbAmbSpcNum) {
            SetShaderParamInt(set, i, 3);
        } else if (i != kPbAmbSpcWgt) {
            SetConstantVectorCached(set, i, marks[i]);
        }
    }
    shadertest::CountedOwner owner;
    owner.m_refCount = 1;
    S_TEXTURE_BINDING ambient{}, specular{};
    shader->SetResource(kPbAmbientMapResource, &ambient, &owner);
    // Two specular maps are bound while the count constant says 3, so an Apply that wrote the real
    // count would be noticed.
    shader->SetTexture(0, &specular, &owner, 0.5f);
    shader->SetTexture(1, &specular, &owner, 0.5f);
    // The writes above may have left dirty bits. Clearing them means that any bit found after
    // Apply was set by Apply.
    set->m_dirtyMask = 0;
    shader->Apply();
    const std::uint32_t slot = PendingSlotOfResource(shader, kPbAmbientMapResource);
    // The slot is checked before it is used as an index, because a resource that was not found
    // must not read outside the array.
    ASSERT_LT(slot, kShaderTextureSlots);
    EXPECT_EQ(shader->m_pendingTextures[slot], &ambient);
    for (std::uint32_t i = 0; i < kPbConstantCount; ++i) {
        if (i == kPbAmbSpcWgt) continue;
        EXPECT_FALSE(set->IsDirty(i)) << i;
        if (i == kPbAmbSpcNum) {
            std::int32_t n = 0;
            std::memcpy(&n, set->Slot(i)->value.bytes, 4);
            EXPECT_EQ(n, 3);
        } else {
            EXPECT_EQ(shadertest::AccessoryShader::Get(set, i), (shadertest::Float4{marks[i][0], marks[i][1], marks[i][2], marks[i][3]})) << i;
        }
    }
    EXPECT_FALSE(set->IsDirty(kPbAmbSpcWgt));
    // The bindings and their owner are locals, so the shader has to let go of them before the
    // function returns.
    shader->SetResource(kPbAmbientMapResource, nullptr, nullptr);
    for (std::uint32_t i = 0; i < kPbMaxSpecularMaps; ++i) shader->SetTexture(i, nullptr, nullptr, 0.0f);
}

} // namespace
