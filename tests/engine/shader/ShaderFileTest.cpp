/*
 * Builds shader libraries in memory, reads them back through CShaderFile and checks what the
 * accessors return, which damaged inputs are refused and whether the heap ends up empty. A library
 * description goes through the writer to bytes, is patched in some tests, and is then read from a
 * byte stream or from an opened file. Older layouts are converted to the current one while
 * reading, so expected offsets are those the writer reported plus the header bytes the older
 * layout lacks. The heap has to outlive the file created on it, which is why the tests release the
 * file before asking for the used bytes.
 */
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/shader/ShaderFile.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace fzgl;
using fixtures::Bytes;
using fixtures::ShaderLibrary;
using fixtures::ShaderLibraryLayout;

// A heap of 1 MiB for one file, so that its used bytes show exactly what that file holds. The
// vector is declared before the allocator, which works inside its memory. Do not copy this struct:
// the copied allocator would go on pointing into the first object's vector.
struct ShaderHeap {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 20);
    CMemoryAllocator heap;
    ShaderHeap() { heap.Initialize(memory.data(), memory.size(), 4, 4, 16); }
};

// Returns null when the bytes are refused. The same heap is passed for both allocators, so one
// used-bytes figure covers whatever the file takes from either. The stream is gone when this
// returns, so the file has to have read everything it needs by then.
CShaderFile* Read(const Bytes& bytes, CMemoryAllocator& heap) {
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    return CShaderFile::CreateFromStream(&stream, &heap, &heap);
}

// Writes the lowest byte first, whatever the host's byte order: 0x100 becomes 00 01 00 00. The
// position needs no alignment, but four bytes from it must already exist, as the array is not
// grown.
void Patch32(Bytes& b, std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The top byte is cast before the shift because a plain byte is promoted to a signed int, and a
// value from 0x80 up shifted by 24 would run into its sign bit.
std::uint32_t Get32(const Bytes& b, std::uint32_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Two techniques of two passes each: four pass records over two sampler tables, the
// first shared by records 0 and 1.
ShaderLibrary TwoTechniqueLibrary(const std::string& version) {
    ShaderLibrary lib;
    lib.version = version;
    lib.name = "Standard";
    lib.passCount = 2;
    // The first technique's words are their position plus one, so word 11 reads as 12 and a table
    // found one word off shows at once.
    lib.techniques = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}};
    // The program bytes run from 1 to 13 over all stages without a repeat, so a wrong offset
    // yields a wrong value. The sizes differ within a stage too: 3 and 2 for the vertex programs,
    // 4 and 1 for the pixel programs.
    lib.programs[0] = {Bytes{1, 2, 3}, Bytes{4, 5}};
    lib.programs[1] = {Bytes{6, 7, 8, 9}, Bytes{10}};
    lib.programs[4] = {Bytes{11, 12}};
    lib.programs[5] = {Bytes{13}};
    lib.samplerTables = {{1, {{0x81, 0, 3, 2, "sStage0"}, {0x82, 0x82, 5, -1, "sSpMap"}}}, {0, {{0x90, 0, 7, 1, "sShadow"}}}};
    // The order is technique first, then pass: records 0 and 1 belong to technique 0, records 2
    // and 3 to technique 1. A program index of -1 means the pass has none for that stage.
    lib.passes = {{{0, 0, -1, -1, 0, 0}, 0}, {{1, 1, -1, -1, -1, -1}, 0}, {{1, 0, -1, -1, -1, -1}, 1}, {{0, 1, -1, -1, -1, -1}, 1}};
    lib.accessories = {{"Rim", 2, {{"AB", 7}, {"B'", 9}, {"Type", 3}}}};
    // The first stage is bound to sampler table 1, the one that holds code 0x90 at texture slot 7.
    // The other stages have no table, which is written as -1.
    lib.bindingTables = {1, -1, -1, -1, -1};
    lib.embedded = {0x42, 0x43, 0x4C, 0x53};
    return lib;
}

// The same library is written in four layouts and must answer alike, apart from what an older
// layout cannot store. Such gaps read as absent: no compute program from a shift of 36 up, and no
// geometry program in the legacy layout.
TEST(ShaderFile, EveryLayoutReadsAsTheCurrentOne) {
    struct Case {
        const char* version;
        std::uint32_t shift; // header bytes the older layout lacks
    } cases[] = {{"3000", 0}, {"2000", 24}, {"1000", 36}, {"7110", 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ShaderHeap h;
        ShaderLibraryLayout layout;
        const Bytes bytes = WriteShaderLibrary(TwoTechniqueLibrary(c.version), &layout);
        CShaderFile* file = Read(bytes, h.heap);
        ASSERT_NE(file, nullptr);
        const bool legacy = c.shift == 72;
        // The converted image carries the current magic and version, whichever it was read with,
        // so later code has one layout to deal with.
        EXPECT_EQ(std::memcmp(file->Image(), "_S2G3000", 8), 0);
        // The writer reports sizes and offsets as they are in the file. The converted header is
        // longer by the shift, so everything behind it moves: for version "2000", a table at
        // offset x of the file is at x + 24 in the image.
        EXPECT_EQ(file->GetResidentSize(), layout.residentSize + c.shift);
        EXPECT_EQ(file->U32(shader_file::kFileSize), bytes.size() + c.shift);
        EXPECT_EQ(file->GetVariantTable(kShaderTechniques), layout.headerSize + 0 + c.shift) << "first table behind the header";
        // Zero means absent for this offset, so the conversion must not add the shift to it. A 24
        // here would point into the header and look like a real block.
        EXPECT_EQ(file->GetInitialValues(), 0u) << "an absent block stays absent";
        EXPECT_EQ(std::memcmp(file->Image() + file->GetEmbeddedData(), "BCLS", 4), 0);
        EXPECT_EQ(file->GetEmbeddedSize(), 4u);
        EXPECT_STREQ(file->GetName(), "Standard");
        EXPECT_EQ(file->U32(file->GetVariantTable(kShaderTechniques) + 4 * 11), 12u);
        // The legacy records move behind the image and grow to 16 bytes.
        EXPECT_EQ(file->GetPassTable(), legacy ? file->GetResidentSize() : layout.passTable + c.shift);
        // The legacy case adds 4 records x 16 bytes = 64. The resident size does not include them,
        // so bounds on the converted pass table have to use the image size.
        EXPECT_EQ(file->ImageSize(), file->GetResidentSize() + (legacy ? 64u : 0u));
        ASSERT_EQ(file->GetPassRecordCount(), 4u);
        // Technique 1 starts behind the two passes of technique 0: 1 x 2 + 0 = 2.
        const std::uint64_t second = file->GetPassRecordIndex(1, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(second, 2u);
        const S_SHADER_PASS_RECORD r0 = file->GetPassRecord(0);
        const S_SHADER_PASS_RECORD r2 = file->GetPassRecord(second);
        EXPECT_EQ(r2.program[kShaderStageVertex], 1);
        EXPECT_EQ(r2.program[kShaderStagePixel], 0);
        EXPECT_EQ(r0.program[kShaderStageGeometry], legacy ? -1 : 0);
        EXPECT_EQ(r0.program[kShaderStageCompute], c.shift >= 36 ? -1 : 0);
        EXPECT_EQ(r0.program[kShaderStageHull], -1);
        EXPECT_EQ(file->GetProgramCount(kShaderStageCompute), c.shift >= 36 ? 0u : 1u);
        EXPECT_EQ(file->U32(shader_file::kComputeType), c.shift >= 36 ? 0u : 0x100041u);
        // Shared table: its names moved once.
        EXPECT_EQ(file->GetSamplerCount(r0.samplerTable), 2u);
        EXPECT_EQ(file->GetSamplerExtraSlots(r0.samplerTable), 1u);
        EXPECT_STREQ(file->GetSampler(file->GetPassRecord(1).samplerTable, 0).name, "sStage0");
        EXPECT_STREQ(file->GetSampler(r0.samplerTable, 1).name, "sSpMap");
        EXPECT_EQ(file->GetSampler(r0.samplerTable, 1).textureSlot, 5);
        EXPECT_STREQ(file->GetSampler(r2.samplerTable, 0).name, "sShadow");
        // Binding tables exist only in the current layout.
        EXPECT_EQ(file->FindBindingSlot(0, 0x90), c.shift ? 16 : 7);
        EXPECT_EQ(file->FindBindingSlot(0, 0x91), 16);
        EXPECT_EQ(file->FindBindingSlot(4, 0x90), 16);
        EXPECT_EQ(file->GetBindingTable(1), -1);
        const S_SHADER_PROGRAM_ENTRY pixel1 = file->GetProgramEntry(kShaderStagePixel, 1);
        EXPECT_EQ(pixel1.offset, 9u); // 3 + 2 vertex bytes, then 4 pixel bytes
        EXPECT_EQ(pixel1.size, 1u);
        EXPECT_TRUE(file->HasBytecode());
        file->ReleaseBytecode();
        EXPECT_FALSE(file->HasBytecode());
        // The null device is never needed, because the missing bytecode already ends the call with
        // null.
        EXPECT_EQ(file->CreatePixelProgram(nullptr, 1), nullptr) << "no bytecode, no program";
        file->Release();
        // The image, any records added by the conversion and the bytecode must all be back on the
        // heap after one Release.
        EXPECT_EQ(h.heap.GetUsedBytes(), 0u);
    }
}

TEST(ShaderFile, AccessoryKeysAreFoundByHashFirstInTableOrder) {
    ShaderHeap h;
    CShaderFile* file = Read(WriteShaderLibrary(TwoTechniqueLibrary("3000")), h.heap);
    ASSERT_NE(file, nullptr);
    const std::uint8_t* record = file->GetAccessoryRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(file->GetAccessoryRecord(1), nullptr);
    // "AB" = 65 x 27 + 66 = 1821 = 66 x 27 + 39 = "B'"
    EXPECT_EQ(ShaderNameHash("AB"), 1821u);
    // Each step multiplies the hash so far by 27 and adds the character, so different names can
    // share a hash.
    EXPECT_EQ(ShaderNameHash("B'"), 1821u);
    EXPECT_EQ(ShaderNameHash(""), 0u);
    // The byte 0xC8 is added as -56, which is 0xFFFFFFC8 in 32 bits. Adding it unsigned would give
    // 200 and miss keys whose names go beyond ASCII.
    EXPECT_EQ(ShaderNameHash("\xC8"), 0xFFFFFFC8u) << "bytes are signed";
    const std::uint8_t* key = FindParamByNameHash(record, "B'");
    ASSERT_NE(key, nullptr);
    // Asking for "B'" returns the value of "AB", because the first key with an equal hash is taken
    // and the names are not compared.
    EXPECT_EQ(ShaderKeyValue(key), 7u);
    ASSERT_NE(FindParamByNameHash(record, "Type"), nullptr);
    EXPECT_EQ(ShaderKeyValue(FindParamByNameHash(record, "Type")), 3u);
    EXPECT_EQ(FindParamByNameHash(record, "Count"), nullptr);
    // The record's own name follows its keys: 12 bytes of head and three keys of 8 bytes put it at
    // offset 36.
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 12 + 8 * 3), "Rim");
    file->Release();
}

// An empty dimension counts as one, but the pass count itself does not: 2 passes, 3 techniques, no
// skinning and 2 colour sources give 2 x 3 x 1 x 2 = 12, while 0 passes give 0.
TEST(ShaderFile, PassRecordCountFollowsTheDimensions) {
    struct Case {
        std::uint32_t passCount;
        std::size_t techniques, skinning, colorSources;
        std::uint64_t expected;
    } cases[] = {{1, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {2, 3, 0, 2, 12}, {3, 1, 2, 0, 6}};
    for (const Case& c : cases) {
        ShaderHeap h;
        ShaderLibrary lib;
        lib.passCount = c.passCount;
        lib.techniques.resize(c.techniques);
        lib.skinning.resize(c.skinning);
        lib.colorSources.resize(c.colorSources);
        lib.samplerTables = {{}};
        lib.passes.resize(c.expected);
        CShaderFile* file = Read(WriteShaderLibrary(lib), h.heap);
        ASSERT_NE(file, nullptr) << c.passCount;
        EXPECT_EQ(file->GetPassRecordCount(), c.expected);
        if (c.expected == 12) {
            // The highest index in each dimension has to land on the last record. With the pass
            // running fastest that is (2 x 2 + 1) x 2 + 1 = 11, one below the count.
            const std::uint32_t last[8] = {2, 0, 0, 1, 0, 0, 0, 1};
            EXPECT_EQ(file->PassIndex(last), 11u);
        }
        file->Release();
    }
}

// The conversion to the current layout rewrites what the pass table covers, here a
// count of the header: the file keeps the record count it was checked with, and every
// record it names lies in the image.
TEST(ShaderFile, PassRecordCountIsTheOneTheRecordsWereCheckedWith) {
    ShaderHeap h;
    CShaderFile* file = Read(fixtures::ShaderLibraryWithPassTableOverCounts(), h.heap);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetVariantCount(kShaderVariant1), 24u) << "the conversion moved the word";
    // The 24 now in the header must not enter the count. Working it out again from the converted
    // header would name more records than the one that was checked, and they would run past the
    // image.
    EXPECT_EQ(file->GetPassRecordCount(), 1u);
    EXPECT_LE(file->GetPassTable() + 16 * file->GetPassRecordCount(), file->ImageSize());
    file->Release();
}

TEST(ShaderFile, CreationRefusesEachFaultAndKeepsNothing) {
    ShaderLibraryLayout layout;
    const ShaderLibrary base = TwoTechniqueLibrary("3000");
    const Bytes good = WriteShaderLibrary(base, &layout);
    // The end of the resident part, which many cases use as the edge. Two techniques of 12 words
    // take 96 bytes, so a technique table placed at rs - 95 ends exactly one byte too far.
    const std::uint32_t rs = layout.residentSize;
    // One row is one fault, applied to an otherwise well-formed library. The accepted rows at the
    // top are the counterpart: a reader that refused everything would fail on them.
    struct Case {
        const char* what;
        // Edits the description before it is written, or is null to use the unchanged bytes. The
        // captured offsets belong to the "3000" layout, so rows that change the version use fixed
        // header positions or read the size out of the bytes instead.
        std::function<void(ShaderLibrary&)> library;
        // Edits the written bytes, often by the smallest step that breaks a rule. Pixel program 1
        // starts at byte 9, so a size of 5 ends at 14 in an area of 13. Where a second check would
        // fire first, the row keeps it satisfied: the resident size of 256 comes with a file size
        // of 256 + 13.
        std::function<void(Bytes&)> bytes;
        bool refused;
    } cases[] = {
        {"well formed", nullptr, nullptr, false},
        {"target code 1 without mask bit 35", [](auto& l) { l.targetCode = 1; l.globalMask = ~(1ull << 35); }, nullptr, false},
        {"mask bit 35 with target code 2", [](auto& l) { l.targetCode = 2; l.globalMask = 1ull << 35; }, nullptr, false},
        {"target code 1 with mask bit 35", [](auto& l) { l.targetCode = 1; l.globalMask = 1ull << 35; }, nullptr, true},
        {"short header", nullptr, [](Bytes& b) { b.resize(200); }, true},
        {"legacy short header", [](auto& l) { l.version = "7110"; }, [](Bytes& b) { b.resize(183); }, true},
        {"short image", nullptr, [&](Bytes& b) { b.resize(rs - 1); }, true},
        {"short bytecode", nullptr, [](Bytes& b) { b.pop_back(); }, true},
        {"magic", nullptr, [](Bytes& b) { b[3] = 'H'; }, true},
        {"version", nullptr, [](Bytes& b) { b[4] = '4'; }, true},
        {"legacy magic, current version", nullptr, [](Bytes& b) { std::memcpy(b.data(), "LHSF", 4); }, true},
        {"resident size 256", nullptr, [](Bytes& b) { Patch32(b, 0xB0, 256); Patch32(b, 0x08, 256 + 13); }, true},
        {"sizes do not add up", nullptr, [](Bytes& b) { Patch32(b, 0x08, static_cast<std::uint32_t>(b.size() + 1)); }, true},
        // 32-bit: rs + (2^32 + 16 - rs) wraps to 16.
        {"wrapped sum", nullptr, [&](Bytes& b) { Patch32(b, 0x08, 16); Patch32(b, 0xB4, 16u - rs); }, true},
        {"technique table past the image", nullptr, [&](Bytes& b) { Patch32(b, 0x78, rs - 95); }, true},
        {"long name past the image", nullptr, [&](Bytes& b) { Patch32(b, 0x74, rs); }, true},
        {"unterminated inline name", nullptr, [](Bytes& b) { std::memset(b.data() + 0x10, 'x', 36); }, true},
        {"unterminated long name", nullptr, [&](Bytes& b) { b[rs - 1] = 'x'; Patch32(b, 0x74, rs - 1); }, true},
        {"parameter sets past the image", nullptr, [](Bytes& b) { Patch32(b, 0x60, 1); Patch32(b, 0x64, 0xFFFFFF00u); }, true},
        {"pass count past the image", nullptr, [](Bytes& b) { Patch32(b, 0x3C, 0x40000000u); }, true},
        {"dimension product wraps 64 bits", nullptr, [](Bytes& b) {
             // Sets ten header words to 2^32 - 1. The product of two such factors still fits 64
             // bits and a third one wraps it, so the product has to be bounded as it grows; a
             // wrapped result could look small enough to pass.
             for (std::uint32_t f = 0x3C; f <= 0x60; f += 4) Patch32(b, f, 0xFFFFFFFFu);
         }, true},
        {"vertex program past its count", nullptr, [&](Bytes& b) { b[layout.passTable] = 2; }, true},
        {"geometry program past its count", nullptr, [&](Bytes& b) { b[layout.passTable + 12] = 1; }, true},
        {"program bytecode past the area", nullptr, [&](Bytes& b) { Patch32(b, layout.programTables[1] + 12, 5); }, true},
        {"program table past the image", nullptr, [&](Bytes& b) { Patch32(b, 0x9C, rs - 8); }, true},
        {"sampler table past the image", nullptr, [&](Bytes& b) { Patch32(b, layout.passTable + 4, rs - 2); }, true},
        {"sampler records past the image", nullptr, [&](Bytes& b) { b[layout.samplerTables[1] + 1] = 0x40; }, true},
        {"sampler name past the image", nullptr, [&](Bytes& b) { Patch32(b, layout.samplerTables[1] + 12, rs); }, true},
        {"accessory table past the image", nullptr, [&](Bytes& b) { Patch32(b, 0x70, 0x10000000u); }, true},
        {"accessory record past the image", nullptr, [&](Bytes& b) { Patch32(b, layout.accessoryTable, rs); }, true},
        {"accessory keys past the image", nullptr, [&](Bytes& b) { Patch32(b, layout.accessoryRecords[0] + 8, 0x20000000u); }, true},
        {"embedded block past the image", nullptr, [&](Bytes& b) { Patch32(b, 0xA4, 300); Patch32(b, 0xA8, rs); }, true},
        {"initial values past the image", nullptr, [&](Bytes& b) { Patch32(b, 0xAC, rs - 8); }, true},
        {"binding table past the image", nullptr, [&](Bytes& b) { Patch32(b, 0xE8, rs + 4); }, true},
        {"binding table negative", nullptr, [](Bytes& b) { Patch32(b, 0xF0, 0xFFFFFFFEu); }, true},
        {"legacy pass table past the image", [](auto& l) { l.version = "7110"; }, [](Bytes& b) { Patch32(b, 0x94, Get32(b, 0xB0) - 8); }, true},
        {"older sampler table past the image", [](auto& l) { l.version = "2000"; },
         [](Bytes& b) { Patch32(b, 0x94, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row, so that an edit cannot carry over into the next one.
        ShaderLibrary lib = base;
        if (c.library) c.library(lib);
        Bytes bytes = c.library ? WriteShaderLibrary(lib) : good;
        if (c.bytes) c.bytes(bytes);
        ShaderHeap h;
        CShaderFile* file = Read(bytes, h.heap);
        EXPECT_EQ(file == nullptr, c.refused);
        if (file) file->Release();
        // Holds for both outcomes: a refused file must already have given back what it took before
        // the fault was found, and an accepted one has just been released.
        EXPECT_EQ(h.heap.GetUsedBytes(), 0u);
    }
}

} // namespace

#include "tests/engine/core/FsFixture.h"

namespace {

class ShaderFileOnDemand : public FsFixture {};

// Programs are read from the file itself, at its own resident size: for an older
// layout that is 24 or 72 bytes before the converted image's.
TEST_F(ShaderFileOnDemand, ProgramsAreReadFromTheFileWhenAsked) {
    StartSystem();
    for (const char* version : {"3000", "2000", "7110"}) {
        SCOPED_TRACE(version);
        const Bytes bytes = WriteShaderLibrary(TwoTechniqueLibrary(version));
        Put("play/x/lib.bin", std::string(bytes.begin(), bytes.end()));
        std::uint64_t handle = 0;
        ASSERT_EQ(FsOpenFile(fs_, "lib.bin", 1, 2, &handle, 0, false), 0);
        ShaderHeap h;
        // The file takes the handle over: the test never closes it, neither after a success nor
        // after a refusal.
        CShaderFile* file = CShaderFile::CreateFromFile(handle, &h.heap, &h.heap);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(h.heap.GetUsedBytes() > 0, true);
        std::uint32_t size = 0;
        const std::uint8_t* code = file->ReadProgram(kShaderStagePixel, 0, &size);
        ASSERT_NE(code, nullptr);
        ASSERT_EQ(size, 4u);
        EXPECT_EQ(code[0], 6);
        EXPECT_EQ(code[3], 9);
        // Vertex program 1 lies at byte 3, before the pixel program read just now at byte 5. Each
        // read therefore has to go to its own position and cannot rely on where the last one
        // stopped.
        code = file->ReadProgram(kShaderStageVertex, 1, &size);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(size, 2u);
        EXPECT_EQ(code[1], 5);
        file->ReleaseBytecode();
        // The program is still named by the library, but after ReleaseBytecode there is no source
        // left to read it from, so the answer is null.
        EXPECT_EQ(file->ReadProgram(kShaderStageVertex, 0, &size), nullptr);
        file->Release();
        EXPECT_EQ(h.heap.GetUsedBytes(), 0u);
    }
    // Without programs the handle is closed at once; a damaged file is refused.
    ShaderLibrary empty;
    empty.samplerTables = {{}};
    empty.passes.resize(1);
    Bytes bytes = WriteShaderLibrary(empty);
    Put("play/x/empty.bin", std::string(bytes.begin(), bytes.end()));
    std::uint64_t handle = 0;
    ASSERT_EQ(FsOpenFile(fs_, "empty.bin", 1, 2, &handle, 0, false), 0);
    ShaderHeap h;
    CShaderFile* file = CShaderFile::CreateFromFile(handle, &h.heap, &h.heap);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->HasBytecode());
    file->Release();
    // Without programs the file ends with its resident part, so losing 8 bytes cuts into the image
    // itself and not into bytecode that would be read later.
    bytes.resize(bytes.size() - 8);
    Put("play/x/short.bin", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(FsOpenFile(fs_, "short.bin", 1, 2, &handle, 0, false), 0);
    EXPECT_EQ(CShaderFile::CreateFromFile(handle, &h.heap, &h.heap), nullptr);
    EXPECT_EQ(h.heap.GetUsedBytes(), 0u);
}

} // namespace
