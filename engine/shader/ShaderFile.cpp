/*
 * Loads compiled shader files and answers questions about their passes, programs, samplers and
 * parameters. ReadImage is the common path: it reads the header, moves older layouts to the
 * current one and checks the offsets, after which the getters read directly from the image. The
 * two creators differ in how they supply bytecode: a stream is read whole into memory, while a
 * file stays open and is read one program at a time. The object is reference counted, and the
 * bytecode can be released earlier while the image remains usable.
 */
#include "engine/shader/ShaderFile.h"

#include "engine/core/Fs.h"
#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

using namespace shader_file;

constexpr S_ALLOC_INFO kShaderFileAlloc{6, 0, 0};
// The shortest header of the accepted layouts, so this many bytes can be read before the layout is
// known.
constexpr std::uint32_t kLegacyHeaderSize = 184;
// These hold the first eight bytes of a current record and lack the hull, domain, geometry and
// compute fields.
constexpr std::uint32_t kOldPassRecordSize = 8;
// Record sizes of the six variant tables, outermost first.
constexpr std::uint32_t kVariantRecordSize[kShaderVariantTableCount] = {48, 4, 16, 8, 40, 4};
// Indexed by E_SHADER_STAGE, so the order must follow that enum. Hull, domain and geometry counts
// lie next to each other, four bytes apart.
constexpr std::uint32_t kProgramCountField[kShaderStageCount] = {
    kVertexProgramCount, kPixelProgramCount, kHullProgramCount, kHullProgramCount + 4, kHullProgramCount + 8,
    kComputeProgramCount};
constexpr std::uint32_t kProgramTableField[kShaderStageCount] = {
    kVertexProgramTable, kPixelProgramTable, kHullProgramTable, kHullProgramTable + 4, kHullProgramTable + 8,
    kComputeProgramTable};
// Pass-record program fields in stage order: vertex, pixel at 0 and 2, then hull,
// domain, geometry, compute at 8 .. 14.
constexpr std::uint32_t kPassProgramField[kShaderStageCount] = {0, 2, 8, 10, 12, 14};

// Assembles bytes low end first, so the result depends neither on the alignment of the offset nor
// on the host's byte order.
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A short read counts as failure, so callers never go on with a partly filled buffer.
bool ReadExact(IInputStream* stream, void* destination, std::uint64_t size) {
    return stream->Read(destination, 0, size) == size;
}

// Pass records named by the header's counts, or `cap` + 1 once the product passes cap.
std::uint64_t CountPassRecords(const std::uint8_t* header, std::uint64_t cap) {
    // A zero extent counts as one, as in PassIndex: two passes with counts 3, 0 and 4, and ones
    // elsewhere, make 2 * 3 * 1 * 4 = 24 records.
    std::uint64_t n = Get32(header + kPassCount);
    for (std::uint32_t d = 0; d < 7 && n != 0; ++d) {
        const std::uint32_t extent = Get32(header + kTechniqueCount + 4 * d);
        n *= extent ? extent : 1;
        // Leaving as soon as the cap is passed keeps the product from overflowing 64 bits, because
        // both factors are still below 2^32 when the next multiplication happens.
        if (n > cap) return cap + 1;
    }
    return n > cap ? cap + 1 : n;
}

// Reads and checks of image content against the allocated image length.
struct ImageCheck {
    const std::uint8_t* image;
    std::uint64_t size;

    // Subtracts from the size instead of adding to the offset, so a huge offset cannot wrap around
    // and appear to fit.
    bool Range(std::uint64_t offset, std::uint64_t count, std::uint64_t recordSize) const {
        return offset <= size && count * recordSize <= size - offset; // count < 2^32, record < 2^32
    }
    // The terminating zero must also lie inside the image, because readers get a plain C string.
    bool Text(std::uint64_t offset) const {
        return offset < size && std::memchr(image + offset, 0, size - offset) != nullptr;
    }
    // A table is a 16-bit count, two further bytes, then records from offset 4, each with a name
    // offset at byte 8. Conversion passes false for names, since those offsets are not yet moved
    // at that point.
    bool SamplerTable(std::uint64_t table, bool names) const {
        if (!Range(table, 1, 4)) return false;
        const std::uint16_t count = Get16(image + table);
        if (!Range(table + 4, count, kSamplerRecordSize)) return false;
        if (!names) return true;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (!Text(Get32(image + table + 4 + kSamplerRecordSize * k + 8))) return false;
        }
        return true;
    }
};

// Everything a reader may follow lies inside the image or the bytecode area.
bool CheckImage(const ImageCheck& c, std::uint64_t passRecords) {
    // Runs once at load, and the getters depend on it: past this point they follow stored offsets
    // with little more than asserts.
    const std::uint8_t* h = c.image;
    const std::uint32_t nameOffset = Get32(h + kNameOffset);
    // A zero name offset selects the inline name in the header, which must end within its own
    // field.
    if (nameOffset ? !c.Text(nameOffset) : !std::memchr(h + kInlineName, 0, kInlineNameSize)) return false;
    for (std::uint32_t t = 0; t < kShaderVariantTableCount; ++t) {
        if (!c.Range(Get32(h + kTechniqueTable + 4 * t), Get32(h + kTechniqueCount + 4 * t), kVariantRecordSize[t]))
            return false;
    }
    if (!c.Range(Get32(h + kParameterSetTable), Get32(h + kParameterSetCount), Get32(h + kParameterSetSize)))
        return false;
    const std::uint64_t bytecodeSize = Get32(h + kBytecodeSize);
    std::uint32_t programCount[kShaderStageCount];
    for (std::uint32_t s = 0; s < kShaderStageCount; ++s) {
        programCount[s] = Get32(h + kProgramCountField[s]);
        const std::uint32_t table = Get32(h + kProgramTableField[s]);
        if (!c.Range(table, programCount[s], 8)) return false;
        for (std::uint32_t i = 0; i < programCount[s]; ++i) {
            const std::uint8_t* e = h + table + 8 * i;
            // Widened to 64 bits before adding, so an offset near the 32-bit limit cannot wrap to
            // a small sum.
            if (static_cast<std::uint64_t>(Get32(e)) + Get32(e + 4) > bytecodeSize) return false;
        }
    }
    const std::uint32_t accessories = Get32(h + kAccessoryCount);
    const std::uint32_t accessoryTable = Get32(h + kAccessoryTable);
    if (!c.Range(accessoryTable, accessories, 4)) return false;
    for (std::uint32_t i = 0; i < accessories; ++i) {
        // Accessory offsets count from the start of their table, not of the image.
        const std::uint64_t at = static_cast<std::uint64_t>(accessoryTable) + Get32(h + accessoryTable + 4 * i);
        if (!c.Range(at, 1, 12)) return false;
        // Twelve bytes of head end in the key count. The eight-byte keys follow, and after them a
        // text that must be terminated.
        const std::uint64_t keys = Get32(h + at + 8);
        if (!c.Range(at + 12, keys, 8) || !c.Text(at + 12 + 8 * keys)) return false;
    }
    // Zero means the block is absent, so only a nonzero offset is checked. The initial values
    // follow the same rule.
    const std::uint32_t embedded = Get32(h + kEmbeddedData);
    if (embedded && !c.Range(embedded, 1, Get32(h + kEmbeddedSize))) return false;
    const std::uint32_t initial = Get32(h + kInitialValues);
    if (initial && !c.Range(initial, 1, 24)) return false;
    const std::uint32_t passTable = Get32(h + kPassTable);
    if (!c.Range(passTable, passRecords, kPassRecordSize)) return false;
    std::uint32_t lastTable = 0;
    for (std::uint64_t i = 0; i < passRecords; ++i) {
        const std::uint8_t* r = h + passTable + kPassRecordSize * i;
        for (std::uint32_t s = 0; s < kShaderStageCount; ++s) {
            // A negative index means the pass has no program for that stage.
            const auto program = static_cast<std::int16_t>(Get16(r + kPassProgramField[s]));
            if (program >= 0 && static_cast<std::uint32_t>(program) >= programCount[s]) return false;
        }
        const std::uint32_t table = Get32(r + 4);
        // Neighbouring passes often share a sampler table, so a repeat of the table just checked
        // is skipped.
        if ((i == 0 || table != lastTable) && !c.SamplerTable(table, true)) return false;
        lastTable = table;
    }
    for (std::uint32_t b = 0; b < 5; ++b) {
        // -1 marks a binding table as absent, and other negative values are refused.
        const auto table = static_cast<std::int32_t>(Get32(h + kBindingTables + 4 * b));
        if (table != -1 && (table < 0 || !c.SamplerTable(static_cast<std::uint32_t>(table), true))) return false;
    }
    return true;
}

// Brings an older image to the current layout; false when its pass or sampler tables
// leave the image.
bool ConvertImage(std::uint8_t* image, std::uint64_t imageSize, std::uint64_t passRecords, std::uint32_t shift,
                  bool legacy, bool version1000) {
    // Works in place on an image whose header fields have been moved already. What remains are the
    // offsets inside pass records and sampler tables, which still count from the shorter header.
    const ImageCheck c{image, imageSize};
    const std::uint32_t residentSize = Get32(image + kResidentSize);
    std::uint32_t passTable = Get32(image + kPassTable);
    if (legacy) {
        // The limit is the resident size, not the whole image, because the space after it is
        // reserved for the rewritten records.
        if (!ImageCheck{image, residentSize}.Range(passTable, passRecords, kOldPassRecordSize)) return false;
        for (std::uint64_t i = 0; i < passRecords; ++i) {
            const std::uint8_t* from = image + passTable + kOldPassRecordSize * i;
            std::uint8_t* to = image + residentSize + kPassRecordSize * i;
            // The larger records go behind the resident data, so writing them cannot overwrite old
            // ones not yet read. The 0xFF fill makes the four added program fields -1, meaning no
            // program.
            std::memcpy(to, from, 8);
            std::memset(to + 8, 0xFF, 8);
        }
        // Only after the loop, which still needs the old position.
        passTable = residentSize;
        Put32(image + kPassTable, passTable);
    } else if (!c.Range(passTable, passRecords, kPassRecordSize)) {
        return false;
    }
    for (std::uint64_t i = 0; i < passRecords; ++i) {
        std::uint8_t* r = image + passTable + kPassRecordSize * i;
        Put32(r + 4, Get32(r + 4) + shift);
        // The "1000" layout has no compute program, so whatever lies in that field is replaced by
        // -1.
        if (version1000) Put16(r + 14, 0xFFFF);
        if (!c.SamplerTable(Get32(r + 4), false)) return false;
    }
    // Tables shared by several records must move once: mark every name first, then
    // move only the marked ones. A table may overlap the pass records or another
    // table, so marks can change what the next record names: check it again.
    for (int phase = 0; phase < 2; ++phase) {
        for (std::uint64_t i = 0; i < passRecords; ++i) {
            const std::uint32_t table = Get32(image + passTable + kPassRecordSize * i + 4);
            if (!c.SamplerTable(table, false)) return false;
            const std::uint16_t count = Get16(image + table);
            for (std::uint32_t k = 0; k < count; ++k) {
                std::uint8_t* name = image + table + 4 + kSamplerRecordSize * k + 8;
                const std::uint32_t v = Get32(name);
                // With a shift of 16, name offset 0x200 becomes 0x80000200 in the first phase and
                // 0x210 in the second. Another record that shares the table then finds no mark and
                // leaves it alone.
                if (phase == 0) {
                    Put32(name, v | 0x80000000u);
                } else if (v & 0x80000000u) {
                    Put32(name, (v & 0x7FFFFFFFu) + shift);
                }
            }
        }
    }
    // Marks all five binding tables as absent, so FindBindingSlot answers 16 for a converted file.
    for (std::uint32_t b = 0; b < 5; ++b) Put32(image + kBindingTables + 4 * b, 0xFFFFFFFFu);
    std::memcpy(image, "_S2G3000", 8);
    return true;
}

} // namespace

// Multiplies by 27 and adds each character, wrapping at 32 bits: "ab" gives 97 * 27 + 98 = 2717.
// Characters are taken as signed, so byte 0xE9 adds -23. The hashes stored in the image must be
// made the same way.
std::uint32_t ShaderNameHash(const char* name) {
    std::uint32_t h = 0;
    for (const char* p = name; *p; ++p) {
        h = h * 27u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
    }
    return h;
}

// Looks only at the first eight bytes: "LHSF" goes with version 7110, "_S2G" with 1000, 2000, 3000
// or 5300.
bool CShaderFile::IsValidHeader(const void* header) {
    const auto* h = static_cast<const char*>(header);
    if (std::memcmp(h, "LHSF", 4) == 0) return std::memcmp(h + 4, "7110", 4) == 0;
    return std::memcmp(h, "_S2G", 4) == 0 &&
           (std::memcmp(h + 4, "1000", 4) == 0 || std::memcmp(h + 4, "2000", 4) == 0 ||
            std::memcmp(h + 4, "3000", 4) == 0 || std::memcmp(h + 4, "5300", 4) == 0);
}

// Builds the object from any source that can fill a buffer exactly. It returns null on failure,
// otherwise a file with one reference, and leaves the source at the start of the bytecode.
CShaderFile* CShaderFile::ReadImage(bool (*read)(void*, void*, std::uint64_t), void* source,
                                    IMemoryAllocator* objectAllocator, std::uint32_t* fileResidentSize) {
    // Zeroed, so fields that a shorter header does not have read as zero.
    std::uint8_t header[kHeaderSize] = {};
    if (!read(source, header, kLegacyHeaderSize) || !IsValidHeader(header)) return nullptr;
    const bool legacy = header[0] == 'L';
    std::uint32_t headerSize = kHeaderSize;
    if (legacy) headerSize = kLegacyHeaderSize;
    else if (header[4] == '1') headerSize = 220;
    else if (header[4] == '2') headerSize = 232;
    // Reads the rest of the header now that its length is known. For the legacy layout this is
    // zero bytes.
    if (!read(source, header + kLegacyHeaderSize, headerSize - kLegacyHeaderSize)) return nullptr;
    const std::uint32_t shift = kHeaderSize - headerSize;
    // A shorter header means the data after it moves up by the difference. Offsets and the two
    // total sizes grow by that amount, while counts stay. A zero offset means absent and must
    // remain zero.
    if (shift) {
        for (std::uint32_t field = 0; field < kHeaderSize; field += 4) {
            const bool relocated = field == kFileSize || (field >= kNameOffset && field <= kEmbeddedData) ||
                                   field == kInitialValues || field == kResidentSize;
            const std::uint32_t v = Get32(header + field);
            if (relocated && v) Put32(header + field, v + shift);
        }
    }
    const std::uint32_t residentSize = Get32(header + kResidentSize);
    const std::uint32_t bytecodeSize = Get32(header + kBytecodeSize);
    // The signed test refuses a resident size smaller than the header, which would wrap as
    // unsigned, and also one with nothing after the header.
    if (static_cast<std::int32_t>(residentSize - kHeaderSize) <= 0) return nullptr;
    // A sum that wraps past 32 bits does not add up.
    if (static_cast<std::uint64_t>(residentSize) + bytecodeSize != Get32(header + kFileSize)) return nullptr;
    // The cap is the number of records that could fit in the resident data, so a larger claim is
    // refused before memory is requested for it.
    const std::uint64_t passRecords =
        CountPassRecords(header, residentSize / (legacy ? kOldPassRecordSize : kPassRecordSize));
    if (passRecords * (legacy ? kOldPassRecordSize : kPassRecordSize) > residentSize) return nullptr;
    // A legacy image gets extra room at its end for the records that ConvertImage rewrites.
    const std::uint64_t imageSize = residentSize + (legacy ? kPassRecordSize * passRecords : 0);
    // Object and image share one block, with the object's size rounded up to 16 bytes so the image
    // starts on that boundary. Freeing the object therefore frees the image too.
    constexpr std::uint64_t kObjectBytes = (sizeof(CShaderFile) + 15) & ~std::uint64_t{15};
    void* block = objectAllocator->Alloc(kObjectBytes + imageSize, kShaderFileAlloc);
    if (!block) return nullptr;
    auto* file = new (block) CShaderFile();
    file->m_allocator = objectAllocator;
    file->m_image = static_cast<std::uint8_t*>(block) + kObjectBytes;
    file->m_imageSize = static_cast<std::uint32_t>(imageSize);
    file->m_passRecordCount = passRecords;
    // Taken from the header as read, so the original version survives after ConvertImage rewrites
    // the signature. Legacy files keep the default.
    if (!legacy) file->m_fileVersion = Get32(header + 4);
    std::memcpy(file->m_image, header, kHeaderSize);
    // The order matters, as each step depends on the one before: read, convert, then check the
    // converted offsets. GetTargetCode and GetGlobalMask come last, and target code 1 with mask
    // bit 35 is refused.
    const bool ok = read(source, file->m_image + kHeaderSize, residentSize - kHeaderSize) &&
                    (!shift || ConvertImage(file->m_image, imageSize, passRecords, shift, legacy, header[4] == '1')) &&
                    CheckImage(ImageCheck{file->m_image, imageSize}, passRecords) &&
                    !(file->GetTargetCode() == 1 && (file->GetGlobalMask() >> 35 & 1u));
    if (!ok) {
        // Destroy and not Release, because the reference count is set only on success and Release
        // asserts that it is positive.
        file->Destroy();
        return nullptr;
    }
    file->m_refCount = 1;
    *fileResidentSize = residentSize - shift;
    return file;
}

// Keeps all bytecode in memory, so program requests later need no reading. The stream is not kept.
CShaderFile* CShaderFile::CreateFromStream(IInputStream* stream, IMemoryAllocator* objectAllocator,
                                           IMemoryAllocator* dataAllocator) {
    OVT_ASSERT(stream && objectAllocator && dataAllocator);
    auto read = [](void* source, void* destination, std::uint64_t size) {
        return ReadExact(static_cast<IInputStream*>(source), destination, size);
    };
    std::uint32_t fileResidentSize = 0;
    CShaderFile* file = ReadImage(read, stream, objectAllocator, &fileResidentSize);
    if (!file) return nullptr;
    const std::uint32_t bytecodeSize = file->GetBytecodeSize();
    // A file without bytecode still holds a buffer, so that "released" stays tellable.
    auto* bytecode = static_cast<std::uint8_t*>(dataAllocator->Alloc(bytecodeSize ? bytecodeSize : 1, kShaderFileAlloc));
    if (!bytecode || !ReadExact(stream, bytecode, bytecodeSize)) {
        // The buffer does not belong to the file yet, so releasing the file would not free it.
        if (bytecode) dataAllocator->Free(bytecode);
        file->Release();
        return nullptr;
    }
    file->m_bytecode = bytecode;
    file->m_bytecodeAllocator = dataAllocator;
    return file;
}

namespace {

// Carries both values through the single source pointer that ReadImage passes to its callback.
struct FileSource {
    FsContext* fs;
    std::uint64_t handle;
};

bool ReadFileExact(FsContext* fs, std::uint64_t handle, void* destination, std::uint64_t size) {
    std::uint64_t count = 0;
    return FsReadFile(fs, handle, destination, size, &count, false) >= 0 && count == size;
}

} // namespace

// Takes over the handle once a file system and a nonzero handle are present: it is closed on
// failure or if there are no programs, and otherwise kept for reading bytecode. If either is
// missing, the call returns without closing.
CShaderFile* CShaderFile::CreateFromFile(std::uint64_t handle, IMemoryAllocator* objectAllocator,
                                         IMemoryAllocator* dataAllocator) {
    OVT_ASSERT(objectAllocator && dataAllocator);
    CDX11System* system = GetSystem();
    FsContext* fs = system ? system->m_fileSystem : nullptr;
    if (!fs || !handle) return nullptr;
    FileSource source{fs, handle};
    auto read = [](void* s, void* destination, std::uint64_t size) {
        const auto* f = static_cast<FileSource*>(s);
        return ReadFileExact(f->fs, f->handle, destination, size);
    };
    std::uint32_t fileResidentSize = 0;
    CShaderFile* file = ReadImage(read, &source, objectAllocator, &fileResidentSize);
    if (!file) {
        FsCloseFile(fs, &handle, false);
        return nullptr;
    }
    // The scratch buffer must hold the largest program of any stage, because programs are loaded
    // into it one at a time.
    std::uint32_t largest = 0;
    bool any = false;
    for (std::uint32_t s = 0; s < kShaderStageCount; ++s) {
        const auto stage = static_cast<E_SHADER_STAGE>(s);
        for (std::uint32_t i = 0; i < file->GetProgramCount(stage); ++i) {
            any = true;
            largest = std::max(largest, file->GetProgramEntry(stage, i).size);
        }
    }
    // Nothing will ever be read, so the handle is closed at once. The file itself is still valid,
    // with no bytecode buffer.
    if (!any) {
        FsCloseFile(fs, &handle, false);
        return file;
    }
    auto* scratch = static_cast<std::uint8_t*>(dataAllocator->Alloc(largest ? largest : 1, kShaderFileAlloc));
    if (!scratch) {
        FsCloseFile(fs, &handle, false);
        file->Release();
        return nullptr;
    }
    // From here the file owns both buffer and handle, and ReleaseBytecode gives them back.
    file->m_bytecode = scratch;
    file->m_bytecodeAllocator = dataAllocator;
    file->m_fs = fs;
    file->m_fileHandle = handle;
    // Programs are found from the file's own resident size: the image's is the
    // converted one, larger for an older layout.
    file->m_fileBytecodeOffset = fileResidentSize;
    return file;
}

void CShaderFile::Release() {
    OVT_ASSERT(m_refCount > 0);
    if (--m_refCount == 0) Destroy();
}

// The allocator is copied first because the destructor ends the life of the member that holds it.
// The bytecode goes before that, while its own allocator is still known.
void CShaderFile::Destroy() {
    ReleaseBytecode();
    IMemoryAllocator* allocator = m_allocator;
    this->~CShaderFile();
    allocator->Free(this);
}

// Can be called early and more than once, since each step clears what it gave back. Afterwards
// Bytecode returns null, but names, passes and samplers can still be read.
void CShaderFile::ReleaseBytecode() {
    if (m_fileHandle) FsCloseFile(m_fs, &m_fileHandle, false);
    m_fileHandle = 0;
    if (m_bytecode) m_bytecodeAllocator->Free(m_bytecode);
    m_bytecode = nullptr;
    m_bytecodeAllocator = nullptr;
}

// The sum is formed in 64 bits so that the assert also catches offsets close to the 32-bit limit.
std::uint32_t CShaderFile::U32(std::uint32_t offset) const {
    OVT_ASSERT(static_cast<std::uint64_t>(offset) + 4 <= m_imageSize);
    return Get32(m_image + offset);
}

std::uint16_t CShaderFile::U16(std::uint32_t offset) const {
    OVT_ASSERT(static_cast<std::uint64_t>(offset) + 2 <= m_imageSize);
    return Get16(m_image + offset);
}

// The low word comes first, so bit 35 of the mask is bit 3 of the second word.
std::uint64_t CShaderFile::GetGlobalMask() const {
    return static_cast<std::uint64_t>(U32(kGlobalMask)) | static_cast<std::uint64_t>(U32(kGlobalMask + 4)) << 32;
}

const char* CShaderFile::GetName() const {
    const std::uint32_t offset = U32(kNameOffset);
    return reinterpret_cast<const char*>(m_image + (offset ? offset : kInlineName));
}

// Sets lie one after another at a fixed size. The product is formed in 64 bits.
const std::uint8_t* CShaderFile::GetParameterSet(std::uint32_t index) const {
    OVT_ASSERT(index < GetParameterSetCount());
    return m_image + U32(kParameterSetTable) + static_cast<std::uint64_t>(index) * GetParameterSetSize();
}

std::uint32_t CShaderFile::GetProgramCount(E_SHADER_STAGE stage) const { return U32(kProgramCountField[stage]); }
std::uint32_t CShaderFile::GetProgramTable(E_SHADER_STAGE stage) const { return U32(kProgramTableField[stage]); }

// Each entry is two words, offset and size. The offset counts from the start of the bytecode, not
// of the image.
S_SHADER_PROGRAM_ENTRY CShaderFile::GetProgramEntry(E_SHADER_STAGE stage, std::uint32_t index) const {
    OVT_ASSERT(index < GetProgramCount(stage));
    const std::uint32_t at = GetProgramTable(stage) + 8 * index;
    return {U32(at), U32(at + 4)};
}

// Unlike the asserting getters, this returns null past the end, so a caller can use it to probe
// for a record.
const std::uint8_t* CShaderFile::GetAccessoryRecord(std::uint32_t index) const {
    if (index >= GetAccessoryCount()) return nullptr;
    const std::uint32_t table = U32(kAccessoryTable);
    return m_image + table + U32(table + 4 * index);
}

std::int32_t CShaderFile::GetBindingTable(std::uint32_t which) const {
    OVT_ASSERT(which < 5);
    return static_cast<std::int32_t>(U32(kBindingTables + 4 * which));
}

// Mixed-radix index with the pass as the fastest digit. With extents 2 and 3, ones elsewhere and
// two passes, the indices 1, 2 and pass 1 give (1 * 3 + 2) * 2 + 1 = 11. The order of the
// dimensions must match the file's table.
std::uint64_t CShaderFile::PassIndex(const std::uint32_t indices[8]) const {
    std::uint64_t index = 0;
    for (std::uint32_t d = 0; d < 7; ++d) {
        const std::uint32_t count = U32(kTechniqueCount + 4 * d);
        const std::uint32_t extent = count ? count : 1;
        OVT_ASSERT(indices[d] < extent);
        index = index * extent + indices[d];
    }
    return index * GetPassCount() + indices[7];
}

std::uint64_t CShaderFile::GetPassRecordCount() const { return m_passRecordCount; }

// Gives the record of pass 0. The other passes of the same combination follow directly behind it.
std::uint64_t CShaderFile::GetPassRecordIndex(std::uint32_t technique, std::uint32_t variant1, std::uint32_t skinning,
                                              std::uint32_t colorSource, std::uint32_t textureStage,
                                              std::uint32_t variant5, std::uint32_t parameterSet) const {
    const std::uint32_t indices[8] = {technique, variant1, skinning, colorSource, textureStage, variant5, parameterSet, 0};
    return PassIndex(indices);
}

// Gathers the scattered 16-bit program fields into stage order and keeps their sign, so a missing
// program reads as -1.
S_SHADER_PASS_RECORD CShaderFile::GetPassRecord(std::uint64_t index) const {
    OVT_ASSERT(index < GetPassRecordCount());
    const std::uint8_t* r = m_image + GetPassTable() + kPassRecordSize * index;
    S_SHADER_PASS_RECORD record{};
    for (std::uint32_t s = 0; s < kShaderStageCount; ++s)
        record.program[s] = static_cast<std::int16_t>(Get16(r + kPassProgramField[s]));
    record.samplerTable = Get32(r + 4);
    return record;
}

// Slots are signed, and a negative one means no slot. The name points into the image, so it is
// valid only as long as the file exists.
S_SHADER_SAMPLER_RECORD CShaderFile::GetSampler(std::uint32_t table, std::uint32_t index) const {
    OVT_ASSERT(index < GetSamplerCount(table));
    const std::uint32_t at = table + 4 + kSamplerRecordSize * index;
    return {U16(at), U16(at + 2), static_cast<std::int16_t>(U16(at + 4)), static_cast<std::int16_t>(U16(at + 6)),
            reinterpret_cast<const char*>(m_image + U32(at + 8))};
}

// Returns 16 both for an absent table and for a code that is not found, the value that stands for
// no texture slot. With duplicate codes the first record wins.
std::int32_t CShaderFile::FindBindingSlot(std::uint32_t which, std::uint16_t code) const {
    const std::int32_t table = GetBindingTable(which);
    if (table < 0) return 16;
    const auto t = static_cast<std::uint32_t>(table);
    for (std::uint32_t k = 0; k < GetSamplerCount(t); ++k) {
        const S_SHADER_SAMPLER_RECORD record = GetSampler(t, k);
        if (record.code == code) return record.textureSlot;
    }
    return 16;
}

// A file read from a stream returns a pointer into its buffer. One with an open handle loads the
// program into the scratch buffer, so the bytes last only until the next call.
const std::uint8_t* CShaderFile::Bytecode(E_SHADER_STAGE stage, std::uint32_t index, std::uint32_t* size) {
    if (!m_bytecode) return nullptr;
    const S_SHADER_PROGRAM_ENTRY entry = GetProgramEntry(stage, index);
    *size = entry.size;
    if (!m_fileHandle) return m_bytecode + entry.offset;
    std::uint64_t position = 0;
    // Computed in 64 bits, from the resident size as stored on disk plus the program's own offset.
    const std::uint64_t at = static_cast<std::uint64_t>(m_fileBytecodeOffset) + entry.offset;
    // A seek that lands elsewhere counts as failure, as does a short read, so bytes of another
    // program are not handed out as this one.
    if (FsSeekFile(m_fs, m_fileHandle, static_cast<std::int64_t>(at), kFsSeekStart, &position, false) < 0 ||
        position != at || !ReadFileExact(m_fs, m_fileHandle, m_bytecode, entry.size))
        return nullptr;
    return m_bytecode;
}

// One body for all six stages. If the bytecode was released or cannot be read, the result is null
// and the device is not called.
#define OVT_SHADER_FILE_PROGRAM(Name, Type, Stage, Creator)                                  \
    Type* CShaderFile::Name(CDX11GraphicsDevice* device, std::uint32_t index) {              \
        std::uint32_t size = 0;                                                              \
        const std::uint8_t* bytes = Bytecode(Stage, index, &size);                           \
        return bytes ? device->Creator(bytes, size) : nullptr;                               \
    }
OVT_SHADER_FILE_PROGRAM(CreateVertexProgram, CDX11HLVertexShader, kShaderStageVertex, CreateVertexShader)
OVT_SHADER_FILE_PROGRAM(CreatePixelProgram, CDX11HLPixelShader, kShaderStagePixel, CreatePixelShader)
OVT_SHADER_FILE_PROGRAM(CreateHullProgram, CDX11HLHullShader, kShaderStageHull, CreateHullShader)
OVT_SHADER_FILE_PROGRAM(CreateDomainProgram, CDX11HLDomainShader, kShaderStageDomain, CreateDomainShader)
OVT_SHADER_FILE_PROGRAM(CreateGeometryProgram, CDX11HLGeometryShader, kShaderStageGeometry, CreateGeometryShader)
OVT_SHADER_FILE_PROGRAM(CreateComputeProgram, CDX11HLComputeShader, kShaderStageCompute, CreateComputeShader)
#undef OVT_SHADER_FILE_PROGRAM

const std::uint8_t* FindParamByNameHash(const std::uint8_t* record, const char* name) {
    // The keys hold hashes instead of names, so the match rests on the hash alone and the first
    // equal key is returned.
    const std::uint32_t hash = ShaderNameHash(name);
    const std::uint32_t keys = Get32(record + 8);
    for (std::uint32_t j = 0; j < keys; ++j) {
        // Keys start after the record's 12-byte head, eight bytes each: hash, then value.
        const std::uint8_t* key = record + 12 + 8 * j;
        if (Get32(key) == hash) return key;
    }
    return nullptr;
}

// Expects a key found by FindParamByNameHash. A null result must be handled before calling this.
std::uint32_t ShaderKeyValue(const std::uint8_t* key) { return Get32(key + 4); }

} // namespace fzgl
