// The general shader: constants and resources its library entry's initial-value block
// names, chained after its own table with their storage and defaults, bound by key at
// Apply through the pass's sampler block, and every damaged field of the block refused.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/GeneralShader.h"
#include "engine/shader/TextureArray.h"
#include "tests/engine/shader/AccessoryRig.h"
#include "tools/fixtures/ShaderInitialValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace fzgl;
using fixtures::InitialConstant;
using fixtures::InitialResource;
using fixtures::InitialValueBlock;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// Sampler 0x81 reads texture slot 2, 0x82 slot 5; 0x83 is not in the pass.
fixtures::Bytes GeneralLibrary(const fixtures::Bytes& block) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{0x81, 0, 2, 0, "sDetail"}, {0x82, 0, 5, 1, "sOther"}});
    // The block is stored as raw bytes, so a damaged one takes the same route into the library as
    // a good one.
    lib.initialValues = block;
    return fixtures::WriteShaderLibrary(lib);
}

// One own constant at index 0. Its name also appears in ConstantBlock, which lets the tests see
// which side wins.
const S_SHADER_CONSTANT_DESC kOwnNames[1] = {{"gTint", 2, kShaderFloat4, 0, 0}};
const CShaderConstantTable kOwnTable{nullptr, 0, 1, kOwnNames};

// Writes a well-formed block and makes the shader with the own table above. The callers check for
// null.
CGeneralShader* MakeGeneral(ShaderRig& rig, const InitialValueBlock& block) {
    return static_cast<CGeneralShader*>(rig.Make<CGeneralShader>(GeneralLibrary(fixtures::WriteInitialValues(block)), &kOwnTable));
}

// Searches the set's complete table, including chained constants, and gives ~0u for a name that
// was not added.
std::uint32_t IndexOf(const CShader* s, const char* name) {
    return CShaderConstantTable::FindIndex(s->m_constantSet->m_table, name);
}

InitialValueBlock ConstantBlock() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    InitialValueBlock b;
    // Fields are flags, type, array length (0 for a single value), name and defaults. Twelve
    // entries yield seven constants. cInt stands last, behind the rejected ones, to show that a
    // skipped entry neither ends the walk nor leaves a gap in the indices.
    b.constants = {
        {0, kShaderFloat4, 0, "cTint", {0.5f, 0.25f, 1, 1}},
        {0x2, kShaderFloat3, 0, "cVec3", {1, 2, 3}},
        {0, kShaderFloat3, 2, "cVec3Pair", {1, 2, 3, 4, 5, 6}},
        {0, kShaderInt, 4, "cInts", {1.9f, -2.7f, 3e10f, nan}},
        {0, kShaderInt, 5, "cInts5", {1, 2, 3, 4, 5}},
        {0xF3, kShaderMatrix, 0, "cMatrix", {1, 2, 3, 4}},
        {0x8, kShaderFloat4, 0, "cIgnored", {}},
        {0, kShaderFloat4, 0, "gTint", {9, 9, 9, 9}},
        {0, 9, 0, "cBadType", {}},
        {0, kShaderFloat, 0x10000, "cTooLong", {}},
        {0, kShaderFloat, 0, "cNull", {}},
        {0, kShaderInt, 0, "cInt", {-7.9f}},
    };
    // Entry 10, counted from 0, is cNull.
    b.nullConstants = {10};
    return b;
}

// Covers one block from end to end: which entries are added and at what index, their stage masks,
// where the values are stored and how the defaults are converted.
TEST(GeneralShader, TheBlocksConstantsChainAfterTheOwnTableWithStorageAndDefaults) {
    ShaderRig rig;
    CGeneralShader* s = MakeGeneral(rig, ConstantBlock());
    ASSERT_NE(s, nullptr);
    // Added in entry order after the own constant: ignored, known, foreign-typed,
    // over-long and null entries are not.
    EXPECT_EQ(s->GetAddedBase(), 1u);
    EXPECT_EQ(s->GetAddedCount(), 7u);
    const char* order[] = {"cTint", "cVec3", "cVec3Pair", "cInts", "cInts5", "cMatrix", "cInt"};
    // Index 0 is the own constant, so the added ones run from 1 to 7. The slot numbers used below
    // follow from this order.
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(IndexOf(s, order[i]), 1 + i) << order[i];
    for (const char* absent : {"cIgnored", "cBadType", "cTooLong", "cNull"}) EXPECT_EQ(IndexOf(s, absent), ~0u) << absent;
    EXPECT_EQ(IndexOf(s, "gTint"), 0u) << "the own table's name is kept";
    CShaderConstantSet* set = s->m_constantSet;
    // The block gives gTint 9 in each component; the own constant keeps 0.
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, 0)[0], 0.0f) << "the file's default does not reach the own constant";

    // Stage masks: a set flag bit clears its stage.
    EXPECT_EQ(set->GetDescriptor(1)->stageMask, 0x3F);
    // Flag 0x2 clears bit 1 of the full mask 0x3F, which leaves 0x3D.
    EXPECT_EQ(set->GetDescriptor(2)->stageMask, 0x3D);
    // 0xF3 has six bits set, one for each bit of the mask, so no stage is left.
    EXPECT_EQ(set->GetDescriptor(6)->stageMask, 0x00);

    EXPECT_EQ(shadertest::AccessoryShader::Get(set, 1), (shadertest::Float4{0.5f, 0.25f, 1, 1}));
    // 12 bytes fit the 16-byte slot, and the unused fourth component reads as 0.
    EXPECT_EQ(set->Slot(2)->storage, kStorageSlot) << "a single float3 lives in its slot";
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, 2), (shadertest::Float4{1, 2, 3, 0}));
    EXPECT_EQ(set->Slot(4)->storage, kStorageSlot) << "an integer array of 4 lives in its slot";
    std::int32_t ints[4];
    std::memcpy(ints, set->Slot(4)->value.bytes, sizeof ints);
    // Defaults are stored as floats and cut toward zero, so 1.9 becomes 1 and -2.7 becomes -2.
    // 3e10 exceeds the 32-bit range and takes its maximum.
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[2], std::numeric_limits<std::int32_t>::max()) << "saturated";
    EXPECT_EQ(ints[3], 0) << "NaN";
    std::int32_t single;
    std::memcpy(&single, set->Slot(7)->value.bytes, sizeof single);
    EXPECT_EQ(single, -7);

    // Storage pieces in entry order, each rounded to 16: float3[2] 24 -> 32, int[5]
    // 20 -> 32, the matrix 64.
    const auto* pair = static_cast<const std::uint8_t*>(set->Slot(3)->value.bound.pointer);
    const auto* five = static_cast<const std::uint8_t*>(set->Slot(5)->value.bound.pointer);
    const auto* matrix = static_cast<const float*>(set->Slot(6)->value.bound.pointer);
    // Checked before the pointers are subtracted and read.
    ASSERT_TRUE(pair && five && matrix);
    EXPECT_EQ(set->Slot(3)->storage, kStorageStatic);
    EXPECT_EQ(five - pair, 32);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(matrix) - five, 32);
    // The two float3 values are packed without padding, 24 bytes in a row; only the end of the
    // piece is rounded up to 32.
    float pairValues[6];
    std::memcpy(pairValues, pair, sizeof pairValues);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pairValues[i], i + 1.0f);
    std::int32_t fiveValues[5];
    std::memcpy(fiveValues, five, sizeof fiveValues);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fiveValues[i], i + 1);
    // The entry supplies four values, and each of the four rows starts out with that same set.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(matrix[4 * r + c], c + 1.0f) << "row " << r;

    // From now on they are ordinary constants.
    const float v[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Setting by name reaches an added constant through the same call as an own one, and the new
    // value replaces the default.
    EXPECT_TRUE(s->SetConstantByName("cTint", kShaderFloat4, 1, v));
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, 1), (shadertest::Float4{0.1f, 0.2f, 0.3f, 0.4f}));
}

// With an accessory in the library three tables are chained: own, accessory, block. A name that an
// earlier table already has is not added again.
TEST(GeneralShader, TheDecoratedFormChainsTheBlockAfterItsAccessories) {
    // Needed before the library is made, or the "EmiMap" record has no creator.
    RegisterEmissiveMapCreator();
    ShaderRig rig;
    fixtures::ShaderLibrary lib = AccessoryShader::Library({{"EmiMap", 0, {}}});
    InitialValueBlock b;
    // emScl clashes with a constant of the accessory and cTint is new, so just one of the two is
    // added.
    b.constants = {{0, kShaderFloat, 0, "emScl", {7}}, {0, kShaderFloat4, 0, "cTint", {1, 2, 3, 4}}};
    lib.initialValues = fixtures::WriteInitialValues(b);
    CShader* s = rig.Make<CGeneralShader>(fixtures::WriteShaderLibrary(lib), &kOwnTable);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->FindAccessory("EmiMap"), nullptr) << "the decorated class";
    auto* general = static_cast<CGeneralShader*>(s);
    // The own constant, the accessory's five, then the block's one new name.
    EXPECT_EQ(general->GetAddedBase(), 6u);
    // The own constant and the accessory's five fill indices 0 to 5, which puts cTint at 6.
    EXPECT_EQ(general->GetAddedCount(), 1u) << "emScl is the accessory's";
    EXPECT_EQ(IndexOf(s, "cTint"), 6u);
    // The block's 7 is dropped together with its entry.
    EXPECT_EQ(AccessoryShader::Get(s->m_constantSet, IndexOf(s, "emScl"))[0], 1.0f) << "the accessory's default";
    EXPECT_EQ(AccessoryShader::Get(s->m_constantSet, 6), (shadertest::Float4{1, 2, 3, 4}));
}

TEST(GeneralShader, OnlyVersions4000And5000AreRead) {
    for (const char* version : {"4000", "5000", "3000", "6000"}) {
        ShaderRig rig;
        InitialValueBlock b = ConstantBlock();
        b.version = version;
        // Sets every pass bit except 8 and 9, which carry other meanings in this word.
        b.resources = {{~0u & ~0x300u, 0x81, 0, 0, -1, "rDetail"}};
        CGeneralShader* s = MakeGeneral(rig, b);
        // An unread version is not an error: the shader is still made, with its own constant and
        // nothing from the block.
        ASSERT_NE(s, nullptr) << version;
        const bool used = version[0] == '4' || version[0] == '5';
        EXPECT_EQ(s->GetAddedCount(), used ? 7u : 0u) << version;
        EXPECT_EQ(s->GetResourceCount(), used ? 1u : 0u) << version;
        // The own constant plus the seven added ones.
        EXPECT_EQ(s->m_constantSet->GetConstantCount(), used ? 8u : 1u) << version;
    }
}

// Each case builds one resource, sets it by key, applies in a chosen pass and looks at the pending
// slots, before a draw turns them into commands.
TEST(GeneralShader, ApplyBindsAResourceOnlyInItsPassesThroughItsKeysSampler) {
    // setKey is the key handed to SetResource, which may be the resource's second key. Apply looks
    // for the sampler by the first key, so a texture can be held and still not be bound.
    struct Case {
        const char* name;
        InitialResource resource;
        std::uint32_t setKey;
        std::int32_t pass;
        int slot; // pending slot expected to hold the texture, -1 none
    };
    // The pass mask without bits 8 and 9; the cases add those one at a time.
    const std::uint32_t all = ~0u & ~0x300u;
    const Case cases[] = {
        {"a free entry in every pass", {all, 0x81, 0, 0, -1, "r"}, 0x81, 0, 2},
        {"its sampler's slot", {all, 0x82, 0, 0, -1, "r"}, 0x82, 0, 5},
        {"a fixed slot is not bound", {all, 0x81, 0, 0, 3, "r"}, 0x81, 0, -1},
        {"unless bit 8 asks", {all | 0x100, 0x81, 0, 0, 3, "r"}, 0x81, 0, 2},
        {"bit 9 never", {all | 0x200, 0x81, 0, 0, -1, "r"}, 0x81, 0, -1},
        {"byte 20 bit 4 never", {all, 0x81, 0, 0x10, -1, "r"}, 0x81, 0, -1},
        {"byte 20 bit 5 never", {all, 0x81, 0, 0x20, -1, "r"}, 0x81, 0, -1},
        {"key 0 bound by its second key, never applied", {all, 0, 0x81, 0, -1, "r"}, 0x81, 0, -1},
        {"a sampler the pass lacks", {all, 0x83, 0, 0, -1, "r"}, 0x83, 0, -1},
        {"a negative key names no sampler", {all, -5, 0x81, 0, -1, "r"}, 0x81, 0, -1},
        {"a key past the bank names no sampler", {all, 0x7F, 0, 0, -1, "r"}, 0x7F, 0, -1},
        {"pass 33 tests bit 1", {0x2, 0x81, 0, 0, -1, "r"}, 0x81, 33, 2},
        {"pass 0 without bit 0", {0x2, 0x81, 0, 0, -1, "r"}, 0x81, 0, -1},
        {"outside a pass: bit 31", {0x80000000u, 0x81, 0, 0, -1, "r"}, 0x81, -1, 2},
    };
    for (const Case& c : cases) {
        ShaderRig rig;
        InitialValueBlock b;
        b.resources = {c.resource};
        CGeneralShader* s = MakeGeneral(rig, b);
        ASSERT_NE(s, nullptr) << c.name;
        S_TEXTURE_BINDING texture;
        texture.m_samplerWord = 0x4242;
        s->SetResource(c.setKey, &texture, nullptr);
        // Checked before Apply, so that a case expecting no slot fails because of the binding rule
        // and not because the texture was never stored.
        EXPECT_EQ(s->GetResourceData(0), &texture) << c.name << ": SetResource matches either key";
        ASSERT_TRUE(s->Begin());
        // Written directly instead of through BeginPass, so passes the library lacks can be tried.
        // The mask bit is the pass modulo 32: 33 tests bit 1 and -1 tests bit 31.
        s->m_currentPass = c.pass;
        s->Apply();
        // Looks at all 16 slots, so a texture bound at a wrong place fails as well as one that is
        // missing.
        for (int slot = 0; slot < 16; ++slot) {
            EXPECT_EQ(s->m_pendingTextures[slot] == &texture, slot == c.slot) << c.name << ", slot " << slot;
        }
        s->End();
    }
}

// Takes the step after the pending slots: a full draw must write the texture into the command
// stream for the pixel stage.
TEST(GeneralShader, TheDrawRecordsTheBoundTextureAtItsSlot) {
    ShaderRig rig;
    InitialValueBlock b;
    b.constants = {{0, kShaderFloat4, 0, "cTint", {1, 0, 0, 1}}};
    b.resources = {{~0u & ~0x300u, 0x81, 0, 0, -1, "rDetail"}};
    CGeneralShader* s = MakeGeneral(rig, b);
    ASSERT_NE(s, nullptr);
    S_TEXTURE_BINDING texture;
    // The sampler word identifies this texture among the recorded commands.
    texture.m_samplerWord = 0x5151;
    s->SetResource(0x81, &texture, nullptr);
    int boundAt = -1;
    for (const auto& c : shadertest::OfOp(rig.Draw(s), kGfxSetTexture)) {
        if (c.Operand64(1) == 0x5151 && (c.High() & 0xFF) == kGfxPixelStage) boundAt = static_cast<int>(c.High() >> 8);
    }
    // Slot 2 is where sampler 0x81 reads; the entry names no slot itself.
    EXPECT_EQ(boundAt, 2);
}

// Follows the reference counts through shared keys, replacement, lookup by name, array elements
// and the end of the shader.
TEST(GeneralShader, ResourcesHoldTheirObjectsAndNamesFindTheFirstEntry) {
    // Declared outside the inner block so that they outlive the rig, and the last check can see
    // what its end released.
    shadertest::CountedOwner owner, other;
    {
        ShaderRig rig;
        InitialValueBlock b;
        const std::uint32_t all = ~0u & ~0x300u;
        // Entry 0 has key 0x81 and entry 1 has it as second key, so one SetResource reaches both.
        // Entries 0 and 1 also share a name, which tells lookup by key from lookup by name.
        b.resources = {{all, 0x81, 0, 0, -1, "rShared"}, {all, 0x82, 0x81, 0, -1, "rShared"}, {all, 0x83, 0, 0, -1, "rOwn"}};
        CGeneralShader* s = MakeGeneral(rig, b);
        ASSERT_NE(s, nullptr);
        S_TEXTURE_BINDING texture;
        s->SetResource(0x81, &texture, &owner);
        EXPECT_EQ(owner.m_refCount, 2u) << "two entries share the key: a reference each";
        EXPECT_EQ(s->GetResourceData(1), &texture);
        EXPECT_EQ(s->GetResourceData(2), nullptr);
        // 0x82 matches entry 1 alone: its reference to owner goes, leaving entry 0's, and other is
        // held even though the texture is null.
        s->SetResource(0x82, nullptr, &other);
        EXPECT_EQ(owner.m_refCount, 1u);
        EXPECT_EQ(other.m_refCount, 1u);

        CDX11Texture* detail = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
        ASSERT_NE(detail, nullptr);
        // By name just entry 0 changes. That drops the last reference to owner, while entry 1
        // keeps other.
        EXPECT_TRUE(s->SetResourceByName("rShared", detail));
        EXPECT_EQ(s->GetResourceData(0), &detail->m_binding) << "the first entry of the name";
        EXPECT_EQ(owner.m_refCount, 0u);
        EXPECT_EQ(owner.destroyed, 1);
        EXPECT_FALSE(s->SetResourceByName("rNone", detail));
        // Gives up the test's own reference; the count of 1 that remains belongs to entry 0.
        ReleaseRefLocked(detail);
        EXPECT_EQ(detail->m_refCount, 1u) << "the shader's reference";

        CTextureArray* array = CTextureArray::Create(rig.gfx, 2, 4, 4, 1, 0, 0, nullptr);
        ASSERT_NE(array, nullptr);
        EXPECT_TRUE(s->SetResourceByName("rOwn", array, 1));
        EXPECT_EQ(s->GetResourceData(2), &array->Get(1)->m_binding);
        // The object held is the whole array, although the data points at element 1; that keeps
        // the element alive.
        EXPECT_EQ(s->GetResourceObject(2), array);
        // The array has elements 0 and 1. Index 2 still succeeds by name but leaves no texture,
        // and the array stays held: one reference from the test, one from the shader.
        EXPECT_TRUE(s->SetResourceByName("rOwn", array, 2));
        EXPECT_EQ(s->GetResourceData(2), nullptr) << "past the array";
        EXPECT_EQ(array->m_refCount, 2u);
        ReleaseRefLocked(array);
    }
    // Entry 1 held other up to the end of the block.
    EXPECT_EQ(other.destroyed, 1) << "the shader releases what it holds";
}

// Damages one field at a time in a block known to be good, so a refusal can be traced to that
// field.
TEST(GeneralShader, ADamagedBlockFailsTheShaderWithoutReadingOutside) {
    InitialValueBlock b;
    b.constants = {{0, kShaderFloat4, 0, "cTint", {1, 2, 3, 4}}};
    b.resources = {{~0u & ~0x300u, 0x81, 0, 0, -1, "rDetail"}};
    fixtures::InitialValueLayout layout;
    // The writer also reports where it put each table and entry, so the cases don't depend on
    // fixed positions beyond the header.
    const fixtures::Bytes good = fixtures::WriteInitialValues(b, &layout);
    const std::uint32_t entry = layout.constantEntries[0];
    const std::uint32_t resource = layout.resourceEntries[0];
    struct Case {
        const char* name;
        std::uint32_t at;
        std::uint32_t value;
    };
    // The values aim at arithmetic that wraps: 0x40000000 offsets of 4 bytes come to 2^32, which
    // is 0 in 32 bits, and 0xFFFFFFF0 plus 16 is 0 too. 0x7FFFFFF0 stays positive as a signed
    // number but lies far past the block.
    const Case cases[] = {
        {"constant count", 8, 0x40000000u},
        {"resource count", 12, 0x40000000u},
        {"constant table", 20, 0xFFFFFFF0u},
        {"resource table", 24, 0xFFFFFFF0u},
        {"constant entry offset", layout.constantTable, 0x7FFFFFF0u},
        {"resource entry offset", layout.resourceTable, 0x7FFFFFF0u},
        {"constant name", entry + 16, 0x7FFFFFF0u},
        {"constant default", entry + 32, 0x7FFFFFF0u},
        {"resource name", resource + 28, 0x7FFFFFF0u},
    };
    ShaderRig rig;
    // Without this check the refusals below would prove nothing, since a bad fixture would be
    // refused as well.
    ASSERT_NE(rig.Make<CGeneralShader>(GeneralLibrary(good)), nullptr) << "the undamaged block is accepted";
    for (const Case& c : cases) {
        // A fresh copy for each case, so damage doesn't add up.
        fixtures::Bytes bad = good;
        // Writes the value low byte first: 0x40000000 becomes 00 00 00 40.
        for (int k = 0; k < 4; ++k) bad[c.at + k] = static_cast<std::uint8_t>(c.value >> (8 * k));
        EXPECT_EQ(rig.Make<CGeneralShader>(GeneralLibrary(bad)), nullptr) << c.name;
    }
}

} // namespace
