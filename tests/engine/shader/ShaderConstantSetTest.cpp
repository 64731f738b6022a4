/*
 * Constant values travel from a writer, which stores them and marks a dirty range, to a commit,
 * which turns marked constants into command words; these tests check both ends and what lies
 * between. A set is laid over caller memory from a chain of constant tables, and larger constants
 * need outside memory bound before a write has any effect. Binding a program record gives the
 * slots registers, and a commit writes only constants that have both a register and a value. The
 * tests clear the dirty mask by hand where they need the state after an upload. Register maps and
 * embedded sets, which visit a chosen subset of constants, are covered last.
 */
#include "engine/graphics/SynergisticContext.h"
#include "engine/core/MemoryHeap.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderRegisterTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

// Root: five constants; the head node adds two, one of them reusing a root name.
const S_SHADER_CONSTANT_DESC kRoot[] = {
    {"mL2W", 1, kShaderMatrix, 0, 0},          // 0: vertex
    {"vEye", 3, kShaderFloat4, 0, 0},          // 1: vertex, pixel
    {"nDirLit", 2, kShaderInt, 4, 0},          // 2: pixel
    {"nLights", 2, kShaderInt, 5, 0},          // 3: pixel
    {"litPos", 0x22, kShaderFloat4, 8, 0},     // 4: pixel, compute
};
// The second "vEye" gets an index of its own and hides the root's in a search from the head. The
// root's entry still keeps its slot.
const S_SHADER_CONSTANT_DESC kHead[] = {
    {"fLSize", 1, kShaderFloat, 0, 0},         // 5
    {"vEye", 2, kShaderFloat4, 0, 0},          // 6
};
const CShaderConstantTable kRootTable{nullptr, 0, 5, kRoot};
// The first index must equal the number of constants below it in the chain. The root covers 0 to
// 4, so this node covers 5 and 6.
const CShaderConstantTable kHeadTable{&kRootTable, 5, 2, kHead};

struct TestSet {
    // Room is needed for the constants of the whole chain, five and two, and not just for those of
    // the head node.
    alignas(16) std::uint8_t storage[ShaderConstantSetBytes(7)];
    CShaderConstantSet* set = CShaderConstantSet::Attach(storage, &kHeadTable);
};

// A context whose commands land in a plain buffer.
struct WordSink {
    CDX11SynergisticGraphicsContext context;
    std::vector<std::uint32_t> buffer = std::vector<std::uint32_t>(4096);
    WordSink() {
        // Write position and end are aimed straight at the vector, so commands can be read back as
        // plain words without a device.
        context.m_write = buffer.data();
        context.m_bufferEnd = buffer.data() + buffer.size();
    }
    // Members are destroyed in reverse order, so the buffer goes before the context. The pointers
    // are dropped first so that the context's destructor never sees freed memory.
    ~WordSink() { context.m_write = context.m_bufferEnd = nullptr; }
    std::vector<std::uint32_t> Words() const {
        const std::uint32_t* end = context.m_write;
        return std::vector<std::uint32_t>(buffer.data(), end);
    }
};

std::uint32_t Bits(float f) {
    std::uint32_t u;
    // Copying the bytes gives the float's exact bit pattern, for example 0x3F800000 for 1.0f,
    // without breaking the aliasing rules.
    std::memcpy(&u, &f, 4);
    return u;
}

// A program record with `n` bindings behind its header.
struct Record {
    S_SHADER_PROGRAM_RECORD head{};
    S_SHADER_REGISTER_BINDING bindings[8]{};
};
// The set finds the bindings directly behind the header, so padding between the two would shift
// them all.
static_assert(offsetof(Record, bindings) == sizeof(S_SHADER_PROGRAM_RECORD));

TEST(ShaderConstantSet, SlotsFollowTheChainFromTheRoot) {
    TestSet t;
    CShaderConstantSet& s = *t.set;
    EXPECT_EQ(s.GetConstantCount(), 7u);
    EXPECT_EQ(CShaderConstantTable::FindIndex(&kHeadTable, "vEye"), 6u) << "nearest the head";
    EXPECT_EQ(CShaderConstantTable::FindIndex(&kRootTable, "vEye"), 1u);
    EXPECT_EQ(CShaderConstantTable::FindIndex(&kHeadTable, "nope"), 0xFFFFFFFFu);
    // An id packs the index in the low byte and the position within its node above it. Head entry
    // "vEye" is 6 and 1, giving 0x106; "litPos" is 4 and 4, giving 0x404.
    EXPECT_EQ(CShaderConstantTable::FindId(&kHeadTable, "vEye"), 6u | (1u << 8));
    EXPECT_EQ(CShaderConstantTable::FindId(&kHeadTable, "litPos"), 4u | (4u << 8));
    EXPECT_STREQ(s.GetDescriptor(3)->name, "nLights");
    EXPECT_STREQ(s.GetDescriptor(5)->name, "fLSize");
    // The number passed in is a guess at the index. A wrong guess, 3, still leads to 5; a null
    // name returns the guess as it is, and an unknown name gives -1.
    EXPECT_EQ(FindShaderParameterByName(&s, 3, "fLSize"), 5);
    EXPECT_EQ(FindShaderParameterByName(&s, 5, "fLSize"), 5);
    EXPECT_EQ(FindShaderParameterByName(&s, 2, nullptr), 2);
    EXPECT_EQ(FindShaderParameterByName(&s, 2, "nope"), -1);
    // Vertex: mL2W, vEye, fLSize; pixel: vEye, nDirLit, nLights, litPos, vEye(6); compute: litPos.
    const std::uint32_t counts[6] = {3, 5, 0, 0, 0, 1};
    for (std::uint32_t st = 0; st < 6; ++st) EXPECT_EQ(s.GetStageCount(st), counts[st]) << st;
    // Each stage numbers its own constants in chain order. fLSize comes third on the vertex stage
    // after mL2W and vEye, so it gets 2, and -1 marks a stage that does not use the constant.
    EXPECT_EQ(s.Slot(5)->stageIndex[0], 2);
    EXPECT_EQ(s.Slot(6)->stageIndex[1], 4);
    EXPECT_EQ(s.Slot(4)->stageIndex[5], 0);
    EXPECT_EQ(s.Slot(0)->stageIndex[1], -1);
    const std::uint16_t storage[7] = {0, 1, 1, 0, 0, 1, 1};
    // 1 means that the value lives in the slot, as with single vectors and scalars and the array
    // of four integers. Matrices, the five integers and the float4 array start at 0, without
    // storage.
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(s.Slot(i)->storage, storage[i]) << i;
}

TEST(ShaderConstantSet, BindingToMemoryRefusesSlotValuesAndClampsTheRange) {
    TestSet t;
    CShaderConstantSet& s = *t.set;
    float memory[64] = {};
    EXPECT_FALSE(s.BindExternal(2, memory, 16)) << "integer array of 4 lives in the slot";
    EXPECT_TRUE(s.BindExternal(3, memory, 20)) << "of 5 it can be bound";
    EXPECT_TRUE(s.BindExternalStatic(0, memory, 64)) << "a matrix without count";
    EXPECT_EQ(s.Slot(0)->storage, kStorageStatic);
    EXPECT_FALSE(s.BindExternal(1, memory, 16)) << "a single float4";
    S_SHADER_CONSTANT_SLOT* arr = s.Slot(4);
    // The range covers elements 4 to 8. The binding below has 96 / 16 = 6 elements, so the range
    // is cut at 6 and two remain.
    arr->dirtyFirst = 4;
    arr->dirtyCount = 5;
    s.MarkDirty(4);
    ASSERT_TRUE(s.BindExternal(4, memory, 96));
    EXPECT_EQ(arr->count, 6u);
    EXPECT_EQ(arr->dirtyFirst, 4u);
    EXPECT_EQ(arr->dirtyCount, 2u);
    // Unbinding also takes back the dirty mark, since there is no longer a value to send.
    ASSERT_TRUE(s.BindExternal(4, nullptr, 96));
    EXPECT_EQ(arr->storage, kStorageUnbound);
    EXPECT_EQ(arr->count, 8u) << "the descriptor's count again";
    EXPECT_FALSE(s.IsDirty(4));
    // A ring: {block size 32, -, current block 2, -, blocks}.
    alignas(16) std::uint32_t ring[4 + 24] = {32, 0, 2, 0};
    // Blocks follow a four-word header. A block of 32 bytes is 8 words, so block 2 starts 16 words
    // in, and it holds 32 / 16 = 2 elements.
    ASSERT_TRUE(s.BindRingBlock(4, ring));
    EXPECT_EQ(arr->storage, kStorageRing);
    EXPECT_EQ(arr->value.bound.pointer, ring + 4 + 16);
    EXPECT_EQ(arr->count, 2u);
}

TEST(ShaderConstantSet, WritersMarkOnlyChangesAndWidenOneRange) {
    TestSet t;
    CShaderConstantSet& s = *t.set;
    const std::int32_t ints[4] = {1, 2, 3, 4};
    SetShaderParamIntArray(&s, 2, 0, 4, ints);
    EXPECT_TRUE(s.IsDirty(2));
    s.m_dirtyMask = 0;
    // Elements 1 and 2 receive 2 and 3, which they already hold, so the comparison finds nothing
    // to send.
    SetShaderParamIntArray(&s, 2, 1, 2, ints + 1);
    EXPECT_FALSE(s.IsDirty(2)) << "same values";
    const float v[4] = {1, 2, 3, 4};
    SetConstantVectorCached(&s, 1, v);
    EXPECT_TRUE(s.IsDirty(1));
    s.m_dirtyMask = 0;
    SetConstantVectorCached(&s, 1, v);
    EXPECT_FALSE(s.IsDirty(1));
    // Float4 array: write elements 2-3, then 6; the range is one from 0 (after an upload).
    float storage[8 * 4] = {};
    ASSERT_TRUE(s.BindExternal(4, storage, sizeof storage));
    const float four[8] = {5, 5, 5, 5, 6, 6, 6, 6};
    SetShaderParamVectorArray(&s, 4, 2, 2, four);
    // The empty range counts as lying at 0. Joined with elements 2 and 3 it becomes 0 to 3, since
    // a slot keeps one range and not a list.
    EXPECT_EQ(s.Slot(4)->dirtyFirst, 0u);
    EXPECT_EQ(s.Slot(4)->dirtyCount, 4u);
    // The source has two elements although five are announced. The clamp at element 8 must
    // therefore come before the copy, or the copy would read past it.
    SetShaderParamVectorArray(&s, 4, 6, 5, four); // clamped to the 8 bound elements
    EXPECT_EQ(s.Slot(4)->dirtyCount, 8u);
    EXPECT_EQ(storage[8], 5.0f);
    EXPECT_EQ(storage[24], 5.0f);
    // Unbound: dropped, nothing written anywhere.
    ASSERT_TRUE(s.BindExternal(4, nullptr, 0));
    SetShaderParamVectorArray(&s, 4, 0, 2, four);
    EXPECT_FALSE(s.IsDirty(4));
    // A matrix into its bound storage; equal again answers 1.
    Matrix44 m{};
    m.m[3][0] = 7;
    Matrix44 bound{};
    // A matrix is too large for the slot, so it has to be bound before the writer can store it.
    ASSERT_TRUE(s.BindExternal(0, &bound, sizeof bound));
    // The result says whether the matrix was already there: 0 for a change, 1 for an equal one.
    EXPECT_EQ(SetShaderParamMatrix(&s, 0, m), 0u);
    EXPECT_TRUE(s.IsDirty(0));
    EXPECT_EQ(bound.m[3][0], 7.0f);
    EXPECT_EQ(SetShaderParamMatrix(&s, 0, m), 1u);
}

TEST(ShaderConstantSet, DwordsCopyLongParametersWithoutComparingAndShortOnesOnChange) {
    TestSet t;
    CShaderConstantSet& s = *t.set;
    // nLights: five integers, bound to eight words of storage.
    std::uint32_t storage[8] = {};
    ASSERT_TRUE(s.BindExternal(3, storage, sizeof storage));
    S_SHADER_CONSTANT_SLOT* bound = s.Slot(3);
    // The pending range is element 5 alone. Writing 2 and 3 joins it into 2 to 5, which gives the
    // first 2 and count 4 checked below.
    bound->dirtyFirst = 5, bound->dirtyCount = 1;
    const std::uint32_t words[5] = {7, 8, 9, 10, 11};
    SetShaderParamDwords(&s, 3, 2, 2, words);
    EXPECT_TRUE(s.IsDirty(3));
    EXPECT_EQ(bound->dirtyFirst, 2u);
    EXPECT_EQ(bound->dirtyCount, 4u);
    EXPECT_EQ(storage[2], 7u);
    EXPECT_EQ(storage[3], 8u);
    s.m_dirtyMask = 0;
    SetShaderParamDwords(&s, 3, 2, 2, words);
    EXPECT_TRUE(s.IsDirty(3)) << "the same words again: no comparison";
    // Cut at the storage's end: words 6 and 7 only, nothing past.
    SetShaderParamDwords(&s, 3, 6, 5, words);
    EXPECT_EQ(storage[6], 7u);
    EXPECT_EQ(storage[7], 8u);
    // The range 2 to 5 has grown by 6 and 7 and stops exactly at the eight words of storage.
    EXPECT_EQ(bound->dirtyFirst + bound->dirtyCount, 8u);
    ASSERT_TRUE(s.BindExternal(3, nullptr, 0));
    s.m_dirtyMask = 0;
    SetShaderParamDwords(&s, 3, 0, 2, words);
    EXPECT_FALSE(s.IsDirty(3)) << "unbound storage takes nothing";

    // nDirLit: four integers in the slot.
    S_SHADER_CONSTANT_SLOT* inline4 = s.Slot(2);
    // The storage kind is changed by hand so that the switch back to the slot can be seen even for
    // a write of zero elements.
    inline4->storage = kStorageUnbound;
    SetShaderParamDwords(&s, 2, 1, 0, words);
    EXPECT_EQ(inline4->storage, kStorageSlot) << "an empty write still takes the slot";
    EXPECT_FALSE(s.IsDirty(2));
    EXPECT_EQ(inline4->dirtyCount, 0u);
    SetShaderParamDwords(&s, 2, 1, 2, words);
    EXPECT_TRUE(s.IsDirty(2));
    // Elements 1 and 2 join the empty range at 0, so three elements are marked although two were
    // written.
    EXPECT_EQ(inline4->dirtyFirst, 0u);
    EXPECT_EQ(inline4->dirtyCount, 3u);
    s.m_dirtyMask = 0;
    SetShaderParamDwords(&s, 2, 1, 2, words);
    EXPECT_FALSE(s.IsDirty(2)) << "unchanged";
    // Three words are offered from element 3 on, but the constant has four elements. Just the
    // first, 9, is stored.
    SetShaderParamDwords(&s, 2, 3, 3, words + 2);
    EXPECT_TRUE(s.IsDirty(2));
    std::uint32_t inSlot[4];
    std::memcpy(inSlot, inline4->value.bytes, sizeof inSlot);
    EXPECT_EQ(inSlot[1], 7u);
    EXPECT_EQ(inSlot[2], 8u);
    EXPECT_EQ(inSlot[3], 9u) << "cut at the fourth element";
}

TEST(ShaderConstantSet, ProgramBindingMarksOnlyTheNewRegisters) {
    TestSet t;
    CShaderConstantSet& s = *t.set;
    float storage[8 * 4] = {};
    ASSERT_TRUE(s.BindExternal(4, storage, sizeof storage));
    // Pixel bindings in stage-index order: vEye, nDirLit, nLights, litPos, vEye(6).
    Record r;
    int program = 0;
    // The pointer only has to be non-null. It is the address of a local integer, so nothing may be
    // read through it.
    r.head.program = reinterpret_cast<CDX11ShaderConstTable*>(&program);
    r.head.bindingCount = 5;
    // Position 3 is litPos's number on the pixel stage. The remaining bindings stay zero, which
    // leaves their constants without registers.
    r.bindings[3] = {0x00040100u, 0x100, 4, 0};
    s.BindPixelRegisters(&r.head, 0, false);
    S_SHADER_CONSTANT_SLOT* arr = s.Slot(4);
    EXPECT_EQ(arr->address[1], 0x100u);
    EXPECT_EQ(arr->registerCount[1], 4u);
    EXPECT_EQ(arr->dirtyFirst, 0u);
    EXPECT_EQ(arr->dirtyCount, 4u) << "a new address: the whole range";
    EXPECT_TRUE(s.IsDirty(4));
    // Emptying the range and the mask puts the slot in the state it has after an upload.
    arr->dirtyCount = 0;
    s.m_dirtyMask = 0;
    r.bindings[3].count = 6;
    s.BindPixelRegisters(&r.head, 0, false);
    // Elements 0 to 3 already stand in their registers. Growing from four registers to six leaves
    // 4 and 5 to be sent.
    EXPECT_EQ(arr->dirtyFirst, 4u);
    EXPECT_EQ(arr->dirtyCount, 2u) << "same address, two more registers";
    EXPECT_TRUE(s.IsDirty(4));
    s.BindPixelRegisters(&r.head, 0, true);
    EXPECT_EQ(arr->dirtyFirst, 0u);
    EXPECT_EQ(arr->dirtyCount, 6u) << "a rebind sends all";
    EXPECT_EQ(s.m_usedMask >> 4 & 1u, 1u);
    // Code 0 keeps the value; the used bit follows the other stages.
    r.bindings[3] = {};
    s.BindPixelRegisters(&r.head, 0, false);
    EXPECT_EQ(arr->address[1], 0u);
    // Losing its register does not cost the constant its memory, so a later program can use it
    // without another binding.
    EXPECT_EQ(arr->storage, kStorageExternal);
    EXPECT_EQ(s.m_usedMask >> 4 & 1u, 0u);
    Record c;
    c.head.program = r.head.program;
    c.head.bindingCount = 1;
    // The compute stage has litPos as its single constant, so its binding is at position 0 there,
    // not 3.
    c.bindings[0] = {0x00010000u, 0x200, 1, 0};
    s.BindComputeRegisters(&c.head, 0, false);
    EXPECT_EQ(arr->extendedFlags, 8u);
    EXPECT_EQ(s.m_usedMask >> 4 & 1u, 1u) << "compute uses it";
    // A null record releases the stage's registers. Neither pixel nor compute uses the constant
    // any more, so the used bit falls as well.
    s.BindComputeRegisters(nullptr, 0, false);
    EXPECT_EQ(arr->extendedFlags, 0u);
    EXPECT_EQ(s.m_usedMask >> 4 & 1u, 0u);
}

// One float array constant of 8 elements for the commit cases.
const S_SHADER_CONSTANT_DESC kCommitDesc[] = {
    {"fArr", 1, kShaderFloat, 8, 0},
    {"vOne", 1, kShaderFloat4, 0, 0},
    {"fOne", 1, kShaderFloat, 0, 0},
    {"mArr", 1, kShaderMatrix, 2, 0},
};
const CShaderConstantTable kCommitTable{nullptr, 0, 4, kCommitDesc};

TEST(ShaderConstantCommit, WordsOfBothPaths) {
    float arr[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    Matrix44 mats[2] = {};
    mats[1].m[3][3] = 9;
    const std::uint32_t A = 0x400;
    struct Case {
        const char* what;
        std::uint32_t index;
        std::uint32_t code, address;
        std::uint16_t registers, first, count;
        std::vector<std::uint32_t> words;
    };
    const std::uint32_t x = Bits(16), y = Bits(17);
    // By code, the data follows three words: the size and command, the code, and the element count
    // shifted by 16. Four floats therefore make seven words.
    const std::vector<std::uint32_t> arrWords = {(4u << 16) | 0x3E, 0x10000010u, 4u << 16, Bits(10), Bits(11), Bits(12), Bits(13)};
    std::vector<std::uint32_t> matWords = {(64u << 16) | 0x3E, 0x10000020u, 2u << 16};
    // Two matrices give 32 words. The last element of the second, m[3][3] = 9, is word 31, and
    // with the three leading words the total is 35.
    for (int i = 0; i < 32; ++i) matWords.push_back(i == 31 ? Bits(9) : 0u);
    const Case cases[] = {
        {"path A: range (0, 4) from element 0", 0, 0x10000010u, 0, 8, 0, 4, arrWords},
        {"path B: range (6, 2), one register each", 0, 0, A, 8, 6, 2,
         {(4u << 16) | 0x38, A + 96, x, x, x, x, (4u << 16) | 0x38, A + 112, y, y, y, y}},
        {"path B: fewer registers than the first", 0, 0, A, 3, 6, 2, {}},
        {"single float4 by code", 1, 0x10000030u, 0, 0, 0, 0, {(4u << 16) | 0x38, 0x10000030u, Bits(1), Bits(2), Bits(3), Bits(4)}},
        {"single float by code", 2, 0x10000040u, 0, 0, 0, 0, {(1u << 16) | 0x38, 0x10000040u, Bits(5)}},
        {"single float by address", 2, 0, A, 0, 0, 0, {(4u << 16) | 0x38, A, Bits(5), 0, 0, 0}},
        {"matrix array of 2 by code: 35 words", 3, 0x10000020u, 0, 2, 0, 2, matWords},
    };
    // Each case attaches a fresh set, so ranges and registers from one case cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alignas(16) std::uint8_t storage[ShaderConstantSetBytes(4)];
        CShaderConstantSet* s = CShaderConstantSet::Attach(storage, &kCommitTable);
        ASSERT_TRUE(s->BindExternal(0, arr, sizeof arr));
        ASSERT_TRUE(s->BindExternal(3, mats, sizeof mats));
        const float one[4] = {1, 2, 3, 4};
        SetConstantVectorCached(s, 1, one);
        SetShaderParamFloat(s, 2, 5);
        // Registers and range are written straight into the slot, which tests the commit without
        // binding a program. By address, element 6 goes to A + 6 * 16 = A + 96, its value repeated
        // four times to fill the register.
        S_SHADER_CONSTANT_SLOT* slot = s->Slot(c.index);
        slot->code[0] = c.code;
        slot->address[0] = c.address;
        slot->registerCount[0] = c.registers;
        slot->dirtyFirst = c.first;
        slot->dirtyCount = c.count;
        WordSink sink;
        CommitFull(s, &sink.context, 0);
        EXPECT_TRUE(sink.Words().empty()) << "a mask without bits";
        CommitFull(s, &sink.context, std::uint64_t{1} << c.index);
        EXPECT_EQ(sink.Words(), c.words);
        // The range is emptied even when no words came out, as with three registers and a range
        // that begins at element 6.
        EXPECT_EQ(slot->dirtyCount, 0u);
    }
}

TEST(ShaderConstantCommit, AnUnboundArrayWritesNothingAndLateConstantsShareBits) {
    // 70 float4 constants on the vertex stage; 66 shares bit 2.
    static S_SHADER_CONSTANT_DESC many[70];
    for (auto& d : many) d = {"vK", 1, kShaderFloat4, 0, 0};
    many[5] = {"vArr", 1, kShaderFloat4, 4, 0};
    const CShaderConstantTable table{nullptr, 0, 70, many};
    std::vector<std::uint8_t> storage(ShaderConstantSetBytes(70) + 16);
    // The vector does not promise 16-byte alignment. The start moves up by 0 to 15 bytes, and the
    // 16 extra bytes allocated above cover that.
    void* aligned = storage.data() + (16 - reinterpret_cast<std::uintptr_t>(storage.data()) % 16) % 16;
    CShaderConstantSet* s = CShaderConstantSet::Attach(aligned, &table);
    const float v[4] = {1, 1, 1, 1};
    // The array was never bound: a rebind gives it registers, the commit finds no storage.
    Record r;
    int program = 0;
    r.head.program = reinterpret_cast<CDX11ShaderConstTable*>(&program);
    r.head.bindingCount = 8;
    r.bindings[5] = {0x00040200u, 0x200, 4, 0};
    s->BindVertexRegisters(&r.head, 0, true);
    EXPECT_EQ(s->Slot(5)->registerCount[0], 4u);
    // The array is marked on purpose, so the commit does visit it and must itself notice that
    // there is no memory behind it.
    s->MarkDirty(5);
    SetConstantVectorCached(s, 66, v);
    s->Slot(66)->code[0] = 0x10000100u;
    WordSink sink;
    // Constant 66 uses bit 66 - 64 = 2, the same as constant 2. Both are candidates, but constant
    // 2 has no register and yields no words.
    CommitFull(s, &sink.context, s->m_dirtyMask);
    const std::vector<std::uint32_t> expected = {(4u << 16) | 0x38, 0x10000100u, Bits(1), Bits(1), Bits(1), Bits(1)};
    EXPECT_EQ(sink.Words(), expected);
}

TEST(ShaderRegisterMap, RangesAcrossWordsAndPastTheMap) {
    S_REGISTER_MAP map;
    ClearRegisterMap(&map);
    EXPECT_FALSE(TestRegisterRange(&map, 16 * 30, 100));
    // Ranges are given as a byte offset and a number of 16-byte registers, so offset 480 is
    // register 30.
    MarkRegisterRange(&map, 16 * 30, 100); // registers 30 .. 129: words 0, 1, 2
    EXPECT_EQ(map.words[0], ~std::uint64_t{0} << 30);
    EXPECT_EQ(map.words[1], ~std::uint64_t{0});
    // Word 2 begins at register 128, so 128 and 129 are its two lowest bits.
    EXPECT_EQ(map.words[2], (std::uint64_t{1} << 2) - 1);
    EXPECT_TRUE(TestRegisterRange(&map, 16 * 129, 1));
    EXPECT_FALSE(TestRegisterRange(&map, 16 * 130, 1));
    EXPECT_FALSE(TestRegisterRange(&map, 0, 30));
    // The map ends at register 2047, because 2048 * 16 = 32768. Anything beyond counts as taken,
    // so a search for free space cannot settle there.
    EXPECT_TRUE(TestRegisterRange(&map, 32768, 1)) << "past 32 KiB";
    EXPECT_TRUE(TestRegisterRange(&map, 16 * 2047, 2)) << "past the last register";
    // Registers 31 to 128 are freed, which leaves one at each end: 30 in word 0 and 129 as bit 1
    // of word 2.
    UnmarkRegisterRange(&map, 16 * 31, 98);
    EXPECT_EQ(map.words[1], 0u);
    EXPECT_EQ(map.words[0], std::uint64_t{1} << 30);
    EXPECT_EQ(map.words[2], std::uint64_t{2});
}

} // namespace

namespace {

TEST(ShaderConstantSet, EmbeddedSetsVisitOnlyTheirActiveConstants) {
    alignas(16) std::uint8_t storage[EmbeddedConstantSetBytes(7)];
    CShaderConstantSet* s = CShaderConstantSet::AttachEmbedded(storage, &kHeadTable);
    ASSERT_NE(s->Embedded(), nullptr);
    // 0x16 is bits 1, 2 and 4. The list of active constants keeps index order, so litPos comes
    // last.
    s->SetActiveMask(0x16); // vEye, nDirLit, litPos
    ASSERT_EQ(s->Embedded()->activeCount, 3u);
    EXPECT_EQ(s->Embedded()->active[2], 4u);
    EXPECT_EQ(s->GetStageCount(0), 1u);
    EXPECT_EQ(s->GetStageCount(1), 3u);
    EXPECT_EQ(s->GetStageCount(5), 1u);
    // Among all constants litPos is number 3 on the pixel stage. With nLights inactive it moves up
    // to 2, and program bindings have to follow this numbering.
    EXPECT_EQ(s->Slot(4)->stageIndex[1], 2) << "renumbered among the active";
    EXPECT_EQ(s->Slot(2)->stageIndex[1], 1);
    // A register table fixed by one pixel program; the set is bound from it.
    std::vector<std::uint8_t> memory(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
    S_REGISTER_TABLE_BUILD build{};
    build.ownSet = s;
    // The table takes its memory from this heap. The check for zero used bytes near the end shows
    // that Release gives it all back.
    CShaderRegisterTable* table = CShaderRegisterTable::CreateForSets(build, &heap);
    ASSERT_NE(table, nullptr);
    CShaderRegisterTable::BeginBuildFromSets(&build);
    table->Reset();
    Record r;
    r.head.bindingCount = 3;
    // The three bindings are in the order of the active pixel constants: vEye, nDirLit, litPos.
    r.bindings[0] = {0x10000100u, 0x100, 1, 0};
    r.bindings[1] = {0x10000110u, 0x110, 1, 0};
    r.bindings[2] = {0x10080200u, 0x200, 8, 0};
    ASSERT_TRUE(table->MergePixelProgram(&build, &r.head));
    const std::uint32_t first[6] = {};
    const bool rebind[6] = {};
    s->BindRegisterTable(table, first, rebind);
    EXPECT_EQ(s->Slot(1)->address[1], 0x100u);
    EXPECT_EQ(s->Slot(2)->address[1], 0x110u);
    EXPECT_EQ(s->Slot(4)->address[1], 0x200u);
    EXPECT_EQ(s->Slot(4)->registerCount[1], 8u);
    // Registers from the table are given by address and the code stays 0, which sends the commit
    // below down the address path.
    EXPECT_EQ(s->Slot(4)->code[1], 0u);
    EXPECT_EQ(s->Slot(0)->address[1], 0u) << "inactive: untouched";
    // Only active, dirty constants are written, by address: vEye as one register,
    // nDirLit (marked by its new address) as an array of one 4-byte element.
    const float v[4] = {1, 2, 3, 4};
    SetConstantVectorCached(s, 1, v);
    SetConstantVectorCached(s, 6, v); // not active
    WordSink sink;
    CommitListed(s, &sink.context, s->m_dirtyMask);
    const std::vector<std::uint32_t> expected = {(4u << 16) | 0x39, 0x100, Bits(1), Bits(2), Bits(3), Bits(4),
                                                 (4u << 16) | 0x3F, 0x110, 1u << 16, 0};
    // The second vEye was written too but is inactive and skipped. litPos has an address but was
    // never bound to memory, so it adds no words either.
    EXPECT_EQ(sink.Words(), expected);
    table->Release();
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    // An empty mask is allowed: the list and the stage counts fall to zero and a commit has
    // nothing to visit.
    s->SetActiveMask(0);
    EXPECT_EQ(s->Embedded()->activeCount, 0u);
    EXPECT_EQ(s->GetStageCount(1), 0u);
}

} // namespace
