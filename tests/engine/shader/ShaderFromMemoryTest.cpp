// Shaders made from library bytes: plain or decorated by what the entry's accessory
// records name, the shared-block limit, the magic and program checks, the body
// allocator, the shadow-map form, and creators that are gone.
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/ShadowMapShader.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;

// The count of 1 in the table below has to match both the length of this array and the
// ShaderConstantSetBytes(1) that sizes MemorySharedBlock's storage. Adding a constant means
// changing all three.
const S_SHADER_CONSTANT_DESC kMemorySharedDesc[] = {{"vMemoryShared", 2, kShaderFloat4, 0, 0}};
const CShaderConstantTable kMemorySharedTable{nullptr, 0, 1, kMemorySharedDesc};

// A constant block an accessory or a caller hands out.
struct MemorySharedBlock {
    alignas(16) std::uint8_t storage[ShaderConstantSetBytes(1)];
    // Points into this object's own storage, so a copied block would still refer to the bytes of
    // the first one. The block must also outlive each shader that holds its set.
    CShaderConstantSet* set = CShaderConstantSet::Attach(storage, &kMemorySharedTable);
};

// Hands the shader a ready-made block that the test owns and ignores the allocator it is offered.
// Tests that only ask whether a creator is found pass null, because they need no block.
class MemorySharingAccessory : public CShaderAccessory {
public:
    explicit MemorySharingAccessory(CShaderConstantSet* shared) : m_shared(shared) {}
    CShaderConstantSet* GetSharedResource(IMemoryAllocator*) override { return m_shared; }
    CShaderConstantSet* m_shared;
};

// Creating one makes its name findable and destroying it ends that, so an instance must stay alive
// while libraries naming it are turned into shaders. GetAccessorySize tells how much room is
// needed and Construct builds into it. Both ignore the record's bytes, so records with the same
// name get the same kind of accessory over the same block.
class MemorySharingCreator : public CShaderAccessoryCreator {
public:
    MemorySharingCreator(const char* name, CShaderConstantSet* shared) : CShaderAccessoryCreator(name), m_shared(shared) {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(MemorySharingAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        // Placement new allocates nothing: the memory is the caller's, and a null one comes back
        // as a null accessory.
        return memory ? new (memory) MemorySharingAccessory(m_shared) : nullptr;
    }
    CShaderConstantSet* m_shared;
};

// One flags value goes to all the records. With {MemKnown, MemNobody} and kRequired both become
// required, and the one without a creator is enough to refuse the library.
fixtures::Bytes MemoryLibrary(const std::vector<std::string>& accessories, std::uint32_t flags = 0) {
    fixtures::ShaderLibrary lib = shadertest::StandardProgramLibrary();
    for (const std::string& name : accessories) lib.accessories.push_back({name, flags, {}});
    return fixtures::WriteShaderLibrary(lib);
}

// Both forms come back through the same pointer type, so only a run-time cast tells them apart. A
// null shader counts as not decorated.
bool IsDecorated(CShader* shader) { return dynamic_cast<CShaderDecorator<CStandardShader>*>(shader) != nullptr; }

// Shaders are counted, so the handle gives back its one use through Release, where a plain
// unique_ptr would delete the object whatever its count.
struct ReleaseShader {
    void operator()(CShader* shader) const {
        if (shader) shader->Release();
    }
};
using ShaderHandle = std::unique_ptr<CStandardShader, ReleaseShader>;

// Refusal comes back as an empty handle, which is why tests compare with nullptr. Callers often
// pass a temporary library that is gone at the end of the statement while the shader lives on, so
// the shader must not depend on these bytes afterwards.
ShaderHandle MakeFromBytes(const fixtures::Bytes& bytes, std::uint32_t extraCount = 0,
                           CShaderConstantSet* const* extras = nullptr, bool createNow = false) {
    return ShaderHandle(
        CreateShaderFromMemory<CStandardShader>(bytes.data(), bytes.size(), createNow, extraCount, extras));
}

TEST(ShaderFromMemory, AccessoryRecordsDecideBetweenPlainDecoratedAndRefused) {
    ShaderRig rig;
    MemorySharedBlock block;
    MemorySharingCreator known("MemKnown", nullptr);
    const struct {
        const char* name;
        std::vector<std::string> records;
        std::uint32_t flags;
        bool made, decorated;
    } cases[] = {
        {"no accessory record", {}, 0, true, false},
        {"only optional records without a creator", {"MemNobody", "MemNoOne"}, 0, true, false},
        {"a record with a creator", {"MemNobody", "MemKnown"}, 0, true, true},
        {"a required record without a creator", {"MemKnown", "MemNobody"}, accessory_record::kRequired, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderHandle shader = MakeFromBytes(MemoryLibrary(c.records, c.flags));
        ASSERT_EQ(shader != nullptr, c.made);
        // A mismatch has already ended the test above, so a null shader here can only be the
        // refused case, which has nothing more to look at.
        if (!shader) continue;
        EXPECT_EQ(shader->m_refCount, 1u);
        EXPECT_EQ(IsDecorated(shader.get()), c.decorated);
        EXPECT_EQ(shader->FindAccessory("MemKnown") != nullptr, c.decorated);
    }
}

TEST(ShaderFromMemory, AccessoryBlocksComeFirstAndAFifthBlockIsRefused) {
    ShaderRig rig;
    MemorySharedBlock blocks[5];
    MemorySharingCreator a("MemShareA", blocks[0].set), b("MemShareB", blocks[1].set), c("MemShareC", blocks[2].set),
        d("MemShareD", blocks[3].set);
    // The second entry is also the block that MemShareD hands out. It comes into play only when
    // extraCount is 2, since the calls with 1 stop at blocks[4].
    CShaderConstantSet* callerBlocks[2] = {blocks[4].set, blocks[3].set};

    ShaderHandle four = MakeFromBytes(MemoryLibrary({"MemShareA", "MemShareB", "MemShareC"}), 1, callerBlocks);
    ASSERT_NE(four, nullptr) << "three accessory blocks and one of the caller's make four";
    // Accessory blocks take slots 0 to 2 in the order of their records, and the caller's block
    // follows in slot 3.
    EXPECT_EQ(four->m_extraConstantSets[0], blocks[0].set);
    EXPECT_EQ(four->m_extraConstantSets[1], blocks[1].set);
    EXPECT_EQ(four->m_extraConstantSets[2], blocks[2].set);
    EXPECT_EQ(four->m_extraConstantSets[3], blocks[4].set);

    EXPECT_EQ(MakeFromBytes(MemoryLibrary({"MemShareA", "MemShareB", "MemShareC"}), 2, callerBlocks), nullptr)
        << "three and two";
    EXPECT_EQ(MakeFromBytes(MemoryLibrary({"MemShareA", "MemShareB", "MemShareC", "MemShareD"}), 1, callerBlocks),
              nullptr)
        << "four and one";
    // The shader has to go before the counts are read, because it holds uses of four blocks. The
    // loop then also shows that the two refused attempts kept none.
    four.reset();
    // A set begins with its owner's one use.
    for (const MemorySharedBlock& block : blocks) EXPECT_EQ(block.set->m_refCount, 1u) << "every use given back";
}

TEST(ShaderFromMemory, OnlyCurrentLibrariesThatReadAreAccepted) {
    ShaderRig rig;
    fixtures::ShaderLibrary legacy = shadertest::StandardProgramLibrary();
    legacy.version = "7110";
    const fixtures::Bytes good = MemoryLibrary({});
    // Keeps the valid opening and loses the rest, whereas the junk below is a single byte
    // repeated.
    const fixtures::Bytes cut(good.begin(), good.begin() + 40);
    const fixtures::Bytes junk(64, 0x5A);
    EXPECT_EQ(MakeFromBytes(fixtures::WriteShaderLibrary(legacy)), nullptr) << "the older form is refused here";
    EXPECT_EQ(MakeFromBytes(cut), nullptr);
    EXPECT_EQ(MakeFromBytes(junk), nullptr);
    EXPECT_EQ(CreateShaderFromMemory<CStandardShader>(nullptr, 0, false, 0, nullptr), nullptr);
    // The cut was taken from these same bytes, so the refusals above come from the changes and not
    // from the rig.
    EXPECT_NE(MakeFromBytes(good), nullptr);
}

TEST(ShaderFromMemory, CreateNowRefusesAProgramThatDoesNotBuildAndTakesTheInstalledBodyAllocator) {
    ShaderRig rig;
    fixtures::ShaderLibrary broken = shadertest::StandardProgramLibrary();
    // Replaces the pixel program in slot 1 with 48 bytes that are no program. The library around
    // it still reads, so the outcome depends on createNow alone.
    broken.programs[1] = {fixtures::Bytes(48, 0x11)};
    const fixtures::Bytes brokenBytes = fixtures::WriteShaderLibrary(broken);
    EXPECT_NE(MakeFromBytes(brokenBytes), nullptr) << "programs are made later when not asked now";
    EXPECT_EQ(MakeFromBytes(brokenBytes, 0, nullptr, true), nullptr);

    IMemoryAllocator* system = GetSystem()->m_allocator;
    EXPECT_EQ(GetShaderBodyAllocator(true), system) << "nothing installed";
    // Static because the source lambda below captures nothing, and such a lambda can still name a
    // static local.
    static IMemoryAllocator* s_body = nullptr;
    s_body = system;
    SetShaderBodyAllocatorSource([]() -> IMemoryAllocator* { return nullptr; });
    EXPECT_EQ(GetShaderBodyAllocator(true), system) << "a source without a heap falls back";
    SetShaderBodyAllocatorSource([]() { return s_body; });
    EXPECT_EQ(GetShaderBodyAllocator(true), s_body);
    EXPECT_EQ(GetShaderBodyAllocator(false), system);
    // The source is not tied to the rig, so it is taken out by hand. Left in place, it would upset
    // the "nothing installed" check if the test ran again in the same process.
    SetShaderBodyAllocatorSource(nullptr);
}

TEST(ShaderFromMemory, TheShadowMapFormAddsTheMappersBlockAndKeepsTheMapper) {
    ShaderRig rig;
    MemorySharedBlock mapperBlock, blocks[4];
    CShadowMapper mapper;
    mapper.m_constantSet = mapperBlock.set;
    // This is the test's own use. The shader's release then takes the count from 2 to 1 and not to
    // zero, which matters for an object on the stack.
    mapper.m_refCount = 1;
    MemorySharingCreator a("MemShadowA", blocks[0].set), b("MemShadowB", blocks[1].set),
        c("MemShadowC", blocks[2].set), d("MemShadowD", blocks[3].set);

    const fixtures::Bytes three = MemoryLibrary({"MemShadowA", "MemShadowB", "MemShadowC"});
    // A raw pointer, because the test calls Release itself between two checks of the mapper's
    // count.
    CShadowMapShader* shader = CreateShadowMapShaderFromMemory<CShadowMapShader>(three.data(), three.size(), &mapper,
                                                                                 false, 0, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(dynamic_cast<CShaderDecorator<CShadowMapShader>*>(shader), nullptr);
    EXPECT_EQ(shader->m_extraConstantSets[3], mapperBlock.set) << "the mapper's block is the fourth";
    EXPECT_EQ(shader->GetShadowMapper(), &mapper);
    EXPECT_EQ(mapper.m_refCount, 2u);
    shader->Release();
    EXPECT_EQ(mapper.m_refCount, 1u);

    const fixtures::Bytes four = MemoryLibrary({"MemShadowA", "MemShadowB", "MemShadowC", "MemShadowD"});
    EXPECT_EQ(CreateShadowMapShaderFromMemory<CShadowMapShader>(four.data(), four.size(), &mapper, false, 0, nullptr),
              nullptr)
        << "the mapper's block would be the fifth";
    EXPECT_EQ(mapper.m_refCount, 1u) << "a refused shader leaves the mapper alone";
}

// Counts its applies; the first one switches the shader's parameter set, as an
// accessory selecting a variant from inside the decorator's Apply does.
class MemorySwitchingAccessory : public CShaderAccessory {
public:
    void Apply(CShader* shader) override {
        ++applies;
        if (switchOnce) {
            // Cleared before the switch, so that a second run of the chain caused by
            // SetParameterSet does not switch again.
            switchOnce = false;
            EXPECT_TRUE(shader->SetParameterSet(1));
        }
    }
    // Static, so the test can reset and read them without reaching for the accessory the creator
    // built.
    static int applies;
    static bool switchOnce;
};
int MemorySwitchingAccessory::applies = 0;
bool MemorySwitchingAccessory::switchOnce = false;

class MemorySwitchingCreator : public CShaderAccessoryCreator {
public:
    // The name must equal the one in the library's accessory record, or the optional record is
    // skipped and nothing is counted.
    MemorySwitchingCreator() : CShaderAccessoryCreator("MemSwitch") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(MemorySwitchingAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return new (memory) MemorySwitchingAccessory;
    }
};

TEST(ShaderFromMemory, ASetSwitchInsideApplyRunsTheChainAgainOnlyForAShaderThatRebuildsAtOnce) {
    ShaderRig rig;
    MemorySwitchingCreator creator;
    // A pass for each of the two parameter sets.
    fixtures::ShaderLibrary lib = shadertest::StandardProgramLibrary(2);
    lib.accessories = {{"MemSwitch", 0, {}}};
    // Each entry of parameterSets is this many bytes long. The two differ in content, so going
    // from one to the other is a real change.
    lib.parameterSetSize = 4;
    lib.parameterSets = {fixtures::Bytes(4, 0), fixtures::Bytes(4, 1)};
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
    const struct {
        bool rebuildsAtOnce;
        int applies;
    } cases[] = {{true, 2}, {false, 1}};
    for (const auto& c : cases) {
        ShaderHandle shader = MakeFromBytes(bytes);
        ASSERT_NE(shader, nullptr);
        if (c.rebuildsAtOnce) shader->m_flags |= kShaderFlagResolveAtOnce;
        else shader->m_flags &= ~kShaderFlagResolveAtOnce;
        // Both statics carry over from the previous case, where switchOnce ended as false.
        MemorySwitchingAccessory::applies = 0;
        MemorySwitchingAccessory::switchOnce = true;
        // With the resolve-at-once flag the first run counts 1 and switches to set 1, then the
        // chain runs once more and gives 2. Without it the switch still succeeds but the count
        // stays at 1.
        shader->Apply();
        EXPECT_EQ(MemorySwitchingAccessory::applies, c.applies) << c.rebuildsAtOnce;
        EXPECT_EQ(shader->m_flags & kShaderFlagInApply, 0u) << "the mark is cleared on the way out";
        MemorySwitchingAccessory::applies = 0;
        // Apply has left the shader on set 1, so this asks for a change and not for the set it
        // already has.
        EXPECT_TRUE(shader->SetParameterSet(0));
        EXPECT_EQ(MemorySwitchingAccessory::applies, 0) << "outside Apply the chain is not run";
    }
}

TEST(ShaderFromMemory, ACreatorThatIsGoneIsNoLongerFound) {
    ShaderRig rig;
    const fixtures::Bytes required = MemoryLibrary({"MemGone"}, accessory_record::kRequired);
    {
        MemorySharingCreator gone("MemGone", nullptr);
        // Declared after the creator, so it is released first at the closing brace, while the
        // creator still exists.
        ShaderHandle shader = MakeFromBytes(required);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(IsDecorated(shader.get()));
    }
    // These bytes were accepted inside the block above, so only the creator's end accounts for the
    // refusal.
    EXPECT_EQ(MakeFromBytes(required), nullptr);
    // Without kRequired the missing creator merely drops the record.
    ShaderHandle plain = MakeFromBytes(MemoryLibrary({"MemGone"}));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(IsDecorated(plain.get()));
}

} // namespace
