// The model file reader. Every count is charged against its total in the file's
// totals chunk, which also sized the one block the records live in, so no record can
// land outside it; after the last chunk every stored index is checked before the model
// is handed out. A bad file answers null with nothing left allocated.
#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/ModelData.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Totals of the totals chunk, by (chunk offset - 12) / 4.
enum ModelTotal : std::uint32_t {
    // The order is the word order of the totals chunk: Run reads body word k into entry k, and
    // kTotalBytes is indexed the same way, so a name cannot move by itself. kTotMatrices is entry
    // 3, read from body byte 12, which is chunk offset 24: (24 - 12) / 4 = 3.
    kTotMapEntries, kTotLargestJoints, kTotSkeletons, kTotMatrices, kTotFormats, kTotMaterials, kTotParamSets,
    kTotParams, kTotNameBytes, kTotValueBytes, kTotVertexBuffers, kTotLayouts, kTotLayoutRefs, kTotPalettes,
    kTotPaletteEntries, kTotIndexBuffers, kTotSubmeshes, kTotDrawRanges, kTotGroups, kTotMeshes, kTotSubmeshRefs,
    kTotCollGroups, kTotCollShapes, kTotNuno2, kTotNuno2Words, kTotNuno2Items32, kTotNuno1, kTotNuno1Words,
    kTotNuno1Points, kTotNuno1Items48, kTotNuno1LastWords, kTotSegmentEntries, kTotExtr, kTotNunv, kTotNunvWords,
    kTotNunvPoints, kTotNunvItems48, kTotNuns, kTotNunsWords, kTotNunsPoints, kTotNunsItems48, kTotNunsItems16,
    kTotNunsRaw, kTotNunsItems8, kTotHair, kTotHairItems28, kTotHairWords, kTotHairItems12, kTotCount
};
// 48 totals of 4 bytes make the 192 bytes that Run's buffer holds and that TotalsBodyBytes answers
// for the longest body. A new total has to change those two and kTotalBytes as well, or Run would
// read words past its buffer.
static_assert(kTotCount == 48);

// Bytes of memory one counted item can take, alignment slack included.
constexpr std::uint64_t kTotalBytes[kTotCount] = {
    2, 0, 12 + 32, 64, 64, 200, 16 + 16, 32 + 16, 1, 1, 16, 24 + 8, 4, 16 + 16, 12, 16, 48 + 16, 20, 48 + 8 + 16,
    20 + 8 + 4, 4, 16 + 16, 96, 96 + 48, 4, 32, 144 + 96, 4, 40, 48, 4, 2, 48, 136 + 80, 4, 40, 48,
    256 + 8 + 144, 4, 52, 48, 16, 1, 8, 80 + 64, 28, 4, 12};

// Run compares the computed block size with this before it allocates, so totals that ask for more
// than 512 MiB end the load without touching the allocator.
constexpr std::uint64_t kModelSizeCeiling = 512ull << 20;
// No vertex or index buffer of a model is larger: a chunk's own size word is the file's
// word, and a buffer is made before its bytes are read.
constexpr std::uint64_t kModelBufferCeiling = 256ull << 20;
// 1024 bytes added once per model on top of the per-item bytes, room for rounding that does not
// grow with a count, such as the aligned start of a section's array.
constexpr std::uint64_t kFixedSlack = 64 * 16;

// The totals chunk's version alone decides how many words are read. Run clears its buffer first,
// so totals past a short body stay 0 and Spend then refuses items of those kinds. With 128 bytes
// the totals end at kTotSegmentEntries; 132 adds kTotExtr, and 148 adds the four kTotNunv ones.
std::uint32_t TotalsBodyBytes(std::uint32_t version) {
    switch (version) {
    case 0x30303230: return 128;
    case 0x30303231: return 132;
    case 0x30303232: return 148;
    default: return 192;
    }
}

// Puts the word together byte by byte, lowest byte first, so p needs no alignment and the host's
// byte order does not matter: 10 01 00 00 gives 0x110.
std::uint32_t LoadU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The stream as the sections see it: reads and skips never run past the current chunk.
class CModelChunkStream final : public IInputStream {
public:
    // Keeps the pointer without owning it. m_left starts at 0, so nothing can be read through this
    // wrapper until Run sets it to a chunk's body size.
    explicit CModelChunkStream(IInputStream* inner) : m_inner(inner) {}
    std::uint64_t Skip(std::uint64_t count) override {
        // A skip longer than the chunk is refused whole and moves nothing. The answer 0 then
        // differs from the size asked for, which is what the reader's Skip tests.
        if (count > m_left) return 0;
        const std::uint64_t done = m_inner->Skip(count);
        m_left -= done;
        return done;
    }
    std::uint32_t ReadByte(std::uint8_t* destination) override {
        if (m_left == 0) return 0;
        const std::uint32_t done = m_inner->ReadByte(destination);
        m_left -= done;
        return done;
    }
    // The buffer callbacks get this stream too, so they are held to the chunk in the same way.
    // m_left drops by what the inner stream really delivered, which lets ReadVertexBuffers and
    // ReadIndexBuffers measure what a callback consumed.
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t size) override {
        if (size > m_left) return 0;
        const std::uint64_t done = m_inner->Read(destination, offset, size);
        m_left -= done;
        return done;
    }
    IInputStream* m_inner;
    // Bytes of the current chunk's body not yet read or skipped. The reader compares buffer sizes
    // with it and takes differences of it to learn how much a step used.
    std::uint64_t m_left = 0;
};

} // namespace

// Serves one load. Run allocates one block, builds the model at its start and carves the records
// from the two ends of the rest. The section readers charge their counts, copy the data and leave
// most cross references unchecked, because the chunk or section they point at may still follow;
// Finish settles those.
class CModelReader {
public:
    CModelReader(IInputStream* stream, CDX11GraphicsDevice* device, ICreateModelDataCallBack* callback)
        : m_in(stream), m_chunk(stream), m_device(device), m_callback(callback) {}

    CModelData* Run(IMemoryAllocator* allocator);

private:
    // Size 0 succeeds without touching the stream or out, so an empty list may pass a null or
    // one-past-the-end pointer.
    bool Bytes(void* out, std::uint64_t size) { return size == 0 || m_chunk.Read(out, 0, size) == size; }
    bool Skip(std::uint64_t size) { return size == 0 || m_chunk.Skip(size) == size; }
    bool U32(std::uint32_t* v) {
        std::uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        *v = LoadU32(b);
        return true;
    }
    // Charges count against what is left of a total and changes nothing when it does not fit: with
    // 10 left, 6 passes and leaves 4, then 5 fails and 4 stays. The count is 64 bits wide so that
    // sums of two file words are compared before they could wrap. It must come before the
    // allocation it pays for.
    bool Spend(ModelTotal total, std::uint64_t count) {
        if (count > m_left[total]) return false;
        m_left[total] -= count;
        return true;
    }
    void* Front(std::uint64_t size, std::uint64_t align);
    void* Back(std::uint64_t size);
    // Hands out raw memory and runs no constructors; the records start as the zero bytes of Run's
    // allocation. Counts and pointers in them therefore read 0 until a section reader fills them.
    // Alignment is capped at 8, so types that need 16 belong in Back.
    template <class T> T* FrontArray(std::uint64_t count) {
        return static_cast<T*>(Front(count * sizeof(T), alignof(T) < 8 ? alignof(T) : 8));
    }

    bool ReadSkeleton();
    bool ReadMatrices();
    bool ReadGeometry(std::uint32_t version);
    bool ReadFormats();
    bool ReadMaterials();
    bool ReadParams();
    bool ReadVertexBuffers(std::uint32_t version);
    bool ReadLayouts();
    bool ReadPalettes();
    bool ReadIndexBuffers(std::uint32_t version);
    bool ReadSubmeshes();
    bool ReadMeshGroups(std::uint32_t version);
    bool ReadCollision();
    bool ReadContainer(std::uint32_t tag, std::uint32_t version);
    bool ReadContainerBlock(std::uint32_t tag, std::uint32_t version, std::uint32_t type);
    bool ReadObjectArrays(std::uint8_t** arrays, const std::uint64_t* bytes, std::uint32_t count, bool aligned);
    bool Finish();
    bool CheckSubmesh(const S_MODEL_SUBMESH& submesh);

    // The raw stream, used by Run for the file header, the totals chunk and the 12-byte chunk
    // heads. Chunk bodies go through m_chunk, which wraps the same stream, so both share one read
    // position.
    IInputStream* m_in;
    CModelChunkStream m_chunk;
    CDX11GraphicsDevice* m_device;
    ICreateModelDataCallBack* m_callback;
    CModelData* m_model = nullptr;
    // The free part of the block lies between m_front and m_back. Front moves the first up, Back
    // moves the second down, and either refuses a request that would make them cross.
    std::uint8_t* m_front = nullptr;
    std::uint8_t* m_back = nullptr;
    // Kept unchanged next to m_left because kTotLargestJoints is a maximum and not a sum:
    // ReadSkeleton compares with it for each skeleton and spends nothing from it.
    std::uint32_t m_total[kTotCount] = {};
    std::uint32_t m_left[kTotCount] = {};
    // One bit per geometry section kind, 1 to 9. It is not cleared between geometry chunks, so a
    // kind that appeared in one chunk is refused in a later one.
    std::uint32_t m_sectionsSeen = 0;
};

// Takes size bytes from the low end, rounded up to align, which must be a power of two. From
// 0x1001 with align 8 and size 24 it returns 0x1008 and leaves m_front at 0x1020. The room is
// tested by subtraction, so a huge size cannot wrap the sum. On null the cursor has not moved.
void* CModelReader::Front(std::uint64_t size, std::uint64_t align) {
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(m_front) + (align - 1)) & ~std::uintptr_t{align - 1};
    if (at > reinterpret_cast<std::uintptr_t>(m_back) || size > reinterpret_cast<std::uintptr_t>(m_back) - at) {
        return nullptr;
    }
    m_front = reinterpret_cast<std::uint8_t*>(at + size);
    return reinterpret_cast<void*>(at);
}

// Takes size bytes from the high end at a 16-byte boundary: from 0x2000, 20 bytes give 0x1FEC,
// rounded down to 0x1FE0. The up to 15 bytes lost this way are why the per-item sizes hold slack.
// Size 0 still answers an address, so callers test for null only together with a count.
void* CModelReader::Back(std::uint64_t size) {
    const std::uintptr_t back = reinterpret_cast<std::uintptr_t>(m_back);
    const std::uintptr_t front = reinterpret_cast<std::uintptr_t>(m_front);
    if (size > back - front) return nullptr;
    const std::uintptr_t at = (back - size) & ~std::uintptr_t{15};
    // The size may fit while the rounding still carries the address below m_front, so the bound is
    // tested a second time.
    if (at < front) return nullptr;
    m_back = reinterpret_cast<std::uint8_t*>(at);
    return m_back;
}

// Reads the head, the two 16-bit tables and the joints, and enters the skeleton in the model only
// after its segments have been walked. The entry's place is the file order of the skeleton chunks,
// which is the index the mesh groups store.
bool CModelReader::ReadSkeleton() {
    CModelData& model = *m_model;
    std::uint8_t head[16];
    if (model.m_skeletonCount >= kMaxModelSkeletons || !Spend(kTotSkeletons, 1) || !Bytes(head, 16)) return false;
    const std::uint32_t jointOffset = LoadU32(head);
    const std::uint32_t flags = LoadU32(head + 4);
    const std::uint32_t jointCount = std::uint32_t{head[8]} | std::uint32_t{head[9]} << 8;
    const std::uint32_t mapLength = std::uint32_t{head[10]} | std::uint32_t{head[11]} << 8;
    const std::uint32_t segmentLength = std::uint32_t{head[12]} | std::uint32_t{head[13]} << 8;
    // Bits 1 to 15 of the flags hold the segment count less one, so flags of 6 mean 3 + 1 = 4
    // segments. There is at least one segment, which makes a segmentLength of 0 fail the next
    // test.
    const std::uint32_t segments = ((flags >> 1) & 0x7FFF) + 1;
    if (segments > segmentLength || !Spend(kTotMapEntries, mapLength) || !Spend(kTotSegmentEntries, segmentLength)) {
        return false;
    }
    const std::uint64_t tableBytes = 2ull * (mapLength + segmentLength);
    // The tables are padded to a multiple of 4 in the file: 3 map entries and 2 segment entries
    // take 10 bytes, stored as 12. The padding is read into the record too, hence the allocation
    // uses the padded size.
    const std::uint64_t paddedTable = (tableBytes + 3) & ~3ull;
    auto* skeleton = static_cast<S_MODEL_SKELETON*>(Back(sizeof(S_MODEL_SKELETON) + paddedTable));
    if (!skeleton) return false;
    std::uint8_t* table = reinterpret_cast<std::uint8_t*>(skeleton + 1);
    if (!Bytes(table, paddedTable)) return false;
    // jointOffset counts from the start of the chunk, so the 12-byte chunk head and the 16 bytes
    // read above belong to what is already consumed. With a 12-byte table that is 40, and a
    // jointOffset of 48 skips 8 bytes. An offset that points back into the tables is refused.
    const std::uint64_t consumed = 28 + paddedTable;
    if (jointOffset < consumed || !Skip(jointOffset - consumed)) return false;
    skeleton->flags = flags;
    skeleton->jointCount = static_cast<std::uint16_t>(jointCount);
    skeleton->mapLength = static_cast<std::uint16_t>(mapLength);
    skeleton->segmentLength = static_cast<std::uint16_t>(segmentLength);
    // The posed count is a 16-bit sum in the file's own arithmetic: a sum that wraps
    // would pose fewer joints than the skeleton walks.
    std::uint32_t posed = jointCount;
    const std::uint16_t* segmentTable = skeleton->SegmentTable();
    // The entries behind the segment lengths store how many joints to add, counted down from
    // 0xFFFF: 0xFFFD adds 2 and 0xFFFF adds none. At most 65534 such terms on top of a 16-bit
    // jointCount stay below 2^32, so this sum does not wrap before it is tested.
    for (std::uint32_t k = segments; k < segmentLength; ++k) posed += 0xFFFFu - segmentTable[k];
    // Run reserved room for kTotLargestJoints joints per skeleton, so a longer one would take
    // memory that was counted for other records.
    if (posed > 0xFFFF || posed > m_total[kTotLargestJoints]) return false;
    skeleton->posedCount = static_cast<std::uint16_t>(posed);
    auto* joints = static_cast<S_MODEL_JOINT*>(Back(std::uint64_t{posed} * sizeof(S_MODEL_JOINT)));
    if (posed && !joints) return false;
    for (std::uint32_t j = 0; j < jointCount; ++j) {
        std::uint8_t record[48];
        if (!Bytes(record, 48)) return false;
        std::memcpy(&joints[j], record, 48);
    }
    // These joints have no bytes in the chunk and get one fixed record. The segment walk below
    // covers them like the joints read from the file.
    for (std::uint32_t j = jointCount; j < posed; ++j) {
        joints[j] = S_MODEL_JOINT{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 1};
    }
    // Each segment's joints follow its root, each after its parent inside the segment.
    std::uint32_t root = 0;
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint32_t following = segmentTable[k];
        // Segment lengths of 2 and 1 put the roots at joints 0 and 3. Joints 1 and 2 then need a
        // parent in segment 0 with a lower index than their own, and joint 4 needs parent 3. A
        // pass over the joints in rising order thus meets a parent before its children.
        if (std::uint64_t{root} + 1 + following > posed) return false;
        for (std::uint32_t j = root + 1; j <= root + following; ++j) {
            const std::int32_t parent = joints[j].parent;
            if (parent < static_cast<std::int32_t>(root) || parent >= static_cast<std::int32_t>(j)) return false;
        }
        root += 1 + following;
    }
    model.m_skeletons[model.m_skeletonCount] = skeleton;
    model.m_skeletonJoints[model.m_skeletonCount] = joints;
    ++model.m_skeletonCount;
    return true;
}

// A second matrices chunk is refused once m_matrices is set. The 64-byte matrices come from Back
// for 16-byte alignment, and m_matrixCount is the bound Finish uses for palette entries.
bool CModelReader::ReadMatrices() {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (model.m_matrices || !U32(&count) || !Spend(kTotMatrices, count)) return false;
    auto* matrices = static_cast<Matrix44*>(Back(std::uint64_t{count} * 64));
    if (count && !matrices) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t bytes[64];
        if (!Bytes(bytes, 64)) return false;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // The word is assembled first and its bits are copied into the float, which needs
                // neither an aligned source nor a cast between pointer types. The file stores the
                // matrix row by row.
                const std::uint32_t word = LoadU32(bytes + 16 * r + 4 * c);
                std::memcpy(&matrices[i].m[r][c], &word, 4);
            }
        }
    }
    model.m_matrices = matrices;
    model.m_matrixCount = count;
    return true;
}

// The second word of the section is read only to move past it. The 64-byte records are copied as
// they stand; a submesh's format index is compared with m_formatCount later, in CheckSubmesh.
bool CModelReader::ReadFormats() {
    CModelData& model = *m_model;
    std::uint32_t count = 0, unused = 0;
    if (!U32(&count) || !U32(&unused) || !Spend(kTotFormats, count)) return false;
    auto* formats = static_cast<S_MODEL_VERTEX_FORMAT*>(Back(std::uint64_t{count} * 64));
    if (count && !formats) return false;
    if (!Bytes(formats, std::uint64_t{count} * 64)) return false;
    model.m_formats = formats;
    model.m_formatCount = count;
    return true;
}

bool CModelReader::ReadMaterials() {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (!U32(&count) || !Spend(kTotMaterials, count)) return false;
    model.m_materials = FrontArray<MeshMaterialRecord>(count);
    if (count && !model.m_materials) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t head[16];
        if (!Bytes(head, 16)) return false;
        const std::uint32_t textures = LoadU32(head + 4);
        // The texture array inside the record has a fixed length, so the count is tested before an
        // entry is written. The head's first word is not used.
        if (textures > kMaxMaterialTextures) return false;
        MeshMaterialRecord& material = model.m_materials[i];
        material.textureCount = static_cast<std::uint16_t>(textures);
        material.stageCount = static_cast<std::uint16_t>(LoadU32(head + 8));
        material.sphereMapEntry = static_cast<std::int16_t>(LoadU32(head + 12));
        material.reserved = 0;
        for (std::uint32_t t = 0; t < textures; ++t) {
            std::uint8_t entry[12];
            if (!Bytes(entry, 12)) return false;
            std::uint16_t words[6];
            for (int w = 0; w < 6; ++w) words[w] = static_cast<std::uint16_t>(entry[2 * w] | entry[2 * w + 1] << 8);
            material.textures[t] = MeshMaterialTexture{words[0], words[1], words[2], words[3], words[4], words[5]};
        }
        // Raised after a record is complete, so when a read fails midway the count covers just the
        // finished materials.
        model.m_materialCount = i + 1;
    }
    return true;
}

// Stores the parameter sets with three kinds of memory: records and names from Front, values from
// one pool taken from Back. The pool can be sized from the remaining totals because this section
// is read at most once, so later parameters have no claim on it.
bool CModelReader::ReadParams() {
    CModelData& model = *m_model;
    std::uint32_t sets = 0;
    if (!U32(&sets) || !Spend(kTotParamSets, sets)) return false;
    model.m_paramSets = FrontArray<S_MODEL_PARAM_SET>(sets);
    if (sets && !model.m_paramSets) return false;
    // The value pool: 16-byte vectors fill it from the top, everything else from the
    // bottom, so the vectors stay aligned without padding the small values.
    const std::uint64_t poolBytes = ((std::uint64_t{m_left[kTotValueBytes]} + 15) & ~15ull) + 16ull * m_left[kTotParams];
    // With 20 value bytes and 3 parameters left, the pool is 32 + 48 = 80 bytes. The 16 bytes per
    // parameter cover the up to 15 that aligning a value can lose.
    std::uint8_t* pool = static_cast<std::uint8_t*>(Back(poolBytes));
    if (poolBytes && !pool) return false;
    std::uint8_t* low = pool;
    std::uint8_t* high = pool + poolBytes;
    for (std::uint32_t s = 0; s < sets; ++s) {
        std::uint32_t count = 0;
        if (!U32(&count) || !Spend(kTotParams, count)) return false;
        S_MODEL_PARAM_SET& set = model.m_paramSets[s];
        set.params = FrontArray<S_MODEL_SHADER_PARAM>(count);
        if (count && !set.params) return false;
        for (std::uint32_t p = 0; p < count; ++p) {
            std::uint8_t head[16];
            if (!Bytes(head, 16)) return false;
            const std::uint32_t size = LoadU32(head);
            const std::uint32_t nameLength = LoadU32(head + 4);
            // The size word covers the 16-byte head, the name and the value: size 40 with a name
            // of 8 leaves a value of 16. A name needs at least one byte, since its last byte is
            // overwritten below. Testing size < 16 first keeps the subtraction from wrapping.
            if (size < 16 || nameLength == 0 || nameLength > size - 16) return false;
            const std::uint32_t valueSize = size - 16 - nameLength;
            if (!Spend(kTotNameBytes, nameLength) || !Spend(kTotValueBytes, valueSize)) return false;
            S_MODEL_SHADER_PARAM& param = set.params[p];
            char* name = static_cast<char*>(Front(nameLength, 1));
            if (!name || !Bytes(name, nameLength)) return false;
            // The file's own last byte is replaced by the terminator, so the strcmp below ends
            // inside the name even when the file stored none.
            name[nameLength - 1] = 0;
            param.valueSize = valueSize;
            param.nameLength = nameLength;
            param.bindingKind = static_cast<std::uint16_t>(head[8] | head[9] << 8);
            param.bindingSlot = static_cast<std::uint16_t>(head[10] | head[11] << 8);
            param.valueType = static_cast<std::uint16_t>(head[12] | head[13] << 8);
            param.elementCount = static_cast<std::uint16_t>(head[14] | head[15] << 8);
            // This name overrides the binding kind read from the file two steps above; the order
            // of the two assignments matters.
            if (std::strcmp(name, "fBW") == 0) param.bindingKind = 2;
            param.name = name;
            std::uint8_t* value;
            if (param.valueType == 4 || param.valueType == 7) {
                // Value types 4 and 7 go to the top, rounded down to 16: with high at pool + 80, a
                // 20-byte value moves to pool + 60 and then pool + 48. The subtraction could wrap
                // for a value larger than the address, so the gap test stands first in the
                // condition, before top is trusted.
                const std::uintptr_t top = (reinterpret_cast<std::uintptr_t>(high) - valueSize) & ~std::uintptr_t{15};
                if (reinterpret_cast<std::uintptr_t>(high) - reinterpret_cast<std::uintptr_t>(low) < valueSize ||
                    top < reinterpret_cast<std::uintptr_t>(low)) {
                    return false;
                }
                value = reinterpret_cast<std::uint8_t*>(top);
                high = value;
            } else {
                if (static_cast<std::uint64_t>(high - low) < valueSize) return false;
                value = low;
                low += valueSize;
            }
            if (!Bytes(value, valueSize)) return false;
            param.value = value;
            // The count grows once name and value are both in place, and m_paramSetCount below
            // once the whole set is, so neither covers a half-read record.
            set.count = p + 1;
        }
        model.m_paramSetCount = s + 1;
    }
    return true;
}

// Reads the header words of each buffer and leaves the vertex bytes to the callback, which takes
// them from the chunk stream. The reader then verifies from m_left that the callback used exactly
// the announced bytes, because the next header starts right behind them.
bool CModelReader::ReadVertexBuffers(std::uint32_t version) {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (!U32(&count) || !Spend(kTotVertexBuffers, count)) return false;
    model.m_vertexBuffers = FrontArray<S_MODEL_VERTEX_BUFFER>(count);
    if (count && !model.m_vertexBuffers) return false;
    // Files below this geometry version store three header words; the fourth then stays 0 from the
    // initialiser.
    const std::uint32_t headerWords = version < 0x30303431 ? 3 : 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        S_MODEL_VERTEX_BUFFER_HEADER header{};
        std::uint32_t words[4] = {};
        for (std::uint32_t w = 0; w < headerWords; ++w) {
            if (!U32(&words[w])) return false;
        }
        header = S_MODEL_VERTEX_BUFFER_HEADER{words[0], words[1], words[2], words[3]};
        const std::uint64_t size = std::uint64_t{header.stride} * header.vertexCount;
        // The product is taken in 64 bits, so a large stride and count cannot wrap to a small
        // size. The limits are tested before the callback creates anything. Stride 0 must not get
        // through, because CheckSubmesh divides by the stored stride.
        if (header.stride == 0 || size == 0 || size > m_chunk.m_left || size > kModelBufferCeiling) return false;
        std::uint32_t read = 0;
        S_MODEL_VERTEX_BUFFER record{};
        const std::uint64_t before = m_chunk.m_left;
        if (!m_callback->CreateVertexBuffer(&record, &read, header, &m_chunk, m_device)) return false;
        // The record is stored and counted before it is judged. If the next test fails, Run
        // destroys the model, and a stream the callback made is then already held by it.
        model.m_vertexBuffers[i] = record;
        model.m_vertexBufferCount = i + 1;
        if (before - m_chunk.m_left != size || !record.stream || record.stride != header.stride) return false;
    }
    return true;
}

// Reads the buffer list and the vertex elements of each layout and makes the declaration. The
// buffer numbers are stored unchecked, since the vertex buffer section may come later; Finish
// compares them before CheckSubmesh follows them.
bool CModelReader::ReadLayouts() {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (!U32(&count) || !Spend(kTotLayouts, count)) return false;
    model.m_layouts = FrontArray<S_MODEL_VERTEX_LAYOUT>(count);
    if (count && !model.m_layouts) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        S_MODEL_VERTEX_LAYOUT& layout = model.m_layouts[i];
        std::uint32_t buffers = 0, elements = 0;
        if (!U32(&buffers) || !Spend(kTotLayoutRefs, buffers)) return false;
        layout.buffers = FrontArray<std::uint32_t>(buffers);
        if (buffers && !layout.buffers) return false;
        for (std::uint32_t b = 0; b < buffers; ++b) {
            if (!U32(&layout.buffers[b])) return false;
        }
        layout.bufferCount = buffers;
        // The elements are collected in a fixed array on the stack, so the count is limited before
        // the first is read.
        if (!U32(&elements) || elements > kMaxLayoutElements) return false;
        S_VERTEX_ELEMENT list[kMaxLayoutElements];
        for (std::uint32_t e = 0; e < elements; ++e) {
            std::uint8_t bytes[8];
            if (!Bytes(bytes, 8)) return false;
            list[e] = S_VERTEX_ELEMENT{static_cast<std::int16_t>(bytes[0] | bytes[1] << 8),
                                       static_cast<std::int16_t>(bytes[2] | bytes[3] << 8), bytes[4], bytes[5],
                                       bytes[6], bytes[7]};
        }
        // The device becomes necessary as soon as the file has a layout: without one no
        // declaration exists and the load fails.
        layout.declaration = m_device ? m_device->CreateVertexDeclaration(list, elements) : nullptr;
        if (!layout.declaration) return false;
        model.m_layoutCount = i + 1;
    }
    return true;
}

// Each entry is three words: matrix, source and target. They are not compared with anything here,
// because which skeleton they belong to is known only through the mesh group that uses the
// palette; Finish does it.
bool CModelReader::ReadPalettes() {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (!U32(&count) || !Spend(kTotPalettes, count)) return false;
    model.m_palettes = FrontArray<S_MODEL_PALETTE>(count);
    if (count && !model.m_palettes) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t entries = 0;
        if (!U32(&entries) || entries > kMaxPaletteEntries || !Spend(kTotPaletteEntries, entries)) return false;
        S_MODEL_PALETTE& palette = model.m_palettes[i];
        palette.entries = FrontArray<S_MODEL_PALETTE_ENTRY>(entries);
        if (entries && !palette.entries) return false;
        for (std::uint32_t e = 0; e < entries; ++e) {
            S_MODEL_PALETTE_ENTRY& entry = palette.entries[e];
            if (!U32(&entry.matrix) || !U32(&entry.source) || !U32(&entry.target)) return false;
        }
        palette.count = entries;
        model.m_paletteCount = i + 1;
    }
    return true;
}

bool CModelReader::ReadIndexBuffers(std::uint32_t version) {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (!U32(&count) || !Spend(kTotIndexBuffers, count)) return false;
    model.m_indexBuffers = FrontArray<S_MODEL_INDEX_BUFFER>(count);
    if (count && !model.m_indexBuffers) return false;
    const std::uint32_t headerWords = version < 0x30303431 ? 2 : 3;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t words[3] = {};
        for (std::uint32_t w = 0; w < headerWords; ++w) {
            if (!U32(&words[w])) return false;
        }
        const S_MODEL_INDEX_BUFFER_HEADER header{words[0], words[1], words[2]};
        // The width is in bits, so 1001 indices of width 16 take 2002 bytes. The width test below
        // admits just 16 and 32, which keeps this division exact for the sizes that go on.
        const std::uint64_t size = std::uint64_t{header.width / 8} * header.indexCount;
        if ((header.width != 16 && header.width != 32) || size == 0 || size > m_chunk.m_left || size > kModelBufferCeiling)
            return false;
        std::uint32_t read = 0;
        S_MODEL_INDEX_BUFFER record{};
        const std::uint64_t before = m_chunk.m_left;
        if (!m_callback->CreateIndexBuffer(&record, &read, header, &m_chunk, m_device)) return false;
        model.m_indexBuffers[i] = record;
        model.m_indexBufferCount = i + 1;
        // The callback's own byte count has to agree as well as the stream's, since the padding
        // below is computed from it.
        if (before - m_chunk.m_left != size || read != size || !record.stream) return false;
        // The next header starts on a multiple of 4: after 2002 bytes 2 more are skipped, after
        // 4000 none.
        if (!Skip((4 - (read & 3)) & 3)) return false;
    }
    return true;
}

// The index buffer section has to come before this one: the buffer's firstIndex is added to the
// ranges as they are read. The other numbers in a submesh wait for CheckSubmesh.
bool CModelReader::ReadSubmeshes() {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (!U32(&count) || !Spend(kTotSubmeshes, count)) return false;
    model.m_submeshes = FrontArray<S_MODEL_SUBMESH>(count);
    if (count && !model.m_submeshes) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        S_MODEL_SUBMESH& submesh = model.m_submeshes[i];
        // Nine words are written through this pointer into consecutive members from flags on. The
        // order of those members in S_MODEL_SUBMESH is therefore the file's order, and a member
        // inserted among them would shift the rest.
        std::uint32_t* fields = &submesh.flags;
        for (int w = 0; w < 9; ++w) {
            if (!U32(&fields[w])) return false;
        }
        if (submesh.indexBuffer >= model.m_indexBufferCount || !Spend(kTotDrawRanges, submesh.rangeCount)) {
            return false;
        }
        submesh.ranges = FrontArray<S_MODEL_DRAW_RANGE>(submesh.rangeCount);
        if (submesh.rangeCount && !submesh.ranges) return false;
        const std::uint32_t first = model.m_indexBuffers[submesh.indexBuffer].firstIndex;
        for (std::uint32_t r = 0; r < submesh.rangeCount; ++r) {
            std::uint32_t words[5];
            for (int w = 0; w < 5; ++w) {
                if (!U32(&words[w])) return false;
            }
            S_MODEL_DRAW_RANGE& range = submesh.ranges[r];
            range = S_MODEL_DRAW_RANGE{static_cast<std::int32_t>(words[0]), static_cast<std::int32_t>(words[1]),
                                       static_cast<std::int32_t>(words[2]), static_cast<std::int32_t>(words[3]),
                                       static_cast<std::int32_t>(words[4])};
            // Ranges are stored relative to their buffer and kept relative to the stream: 30 in a
            // buffer whose firstIndex is 600 becomes 630. The 64-bit sum is tested before it is
            // narrowed, and file words from 0x80000000 up arrive as negative values and are
            // refused.
            const std::int64_t start = std::int64_t{range.firstIndex} + first;
            if (range.firstIndex < 0 || range.indexCount < 0 || start > 0x7FFFFFFF) return false;
            range.firstIndex = static_cast<std::int32_t>(start);
        }
        model.m_submeshCount = i + 1;
    }
    return true;
}

bool CModelReader::ReadMeshGroups(std::uint32_t version) {
    CModelData& model = *m_model;
    std::uint32_t count = 0;
    if (!U32(&count) || !Spend(kTotGroups, count)) return false;
    model.m_meshGroups = FrontArray<S_MODEL_MESH_GROUP*>(count);
    if (count && !model.m_meshGroups) return false;
    // The shorter header leaves words 5 to 8 at 0. Those are the matrix spans, which Finish
    // derives from the palettes for these versions.
    const std::uint32_t headerWords = version <= 0x30303431 ? 5 : 9;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t words[9] = {};
        for (std::uint32_t w = 0; w < headerWords; ++w) {
            if (!U32(&words[w])) return false;
        }
        // Added in 64 bits, so two large words cannot wrap into a small mesh count. Once Spend has
        // accepted the sum, it is small enough for the pointer table sized from it.
        const std::uint64_t meshes = std::uint64_t{words[3]} + words[4];
        if ((words[1] & 0x7FFFFFFF) > 1 || !Spend(kTotMeshes, meshes)) return false;
        // The pointers to the group's meshes lie directly behind the group record in the same
        // allocation, where Meshes() finds them, meshCountA entries first and then meshCountB.
        auto* group = static_cast<S_MODEL_MESH_GROUP*>(
            Front(sizeof(S_MODEL_MESH_GROUP) + meshes * sizeof(S_MODEL_MESH*), 8));
        if (!group) return false;
        // The skeleton index waits here until every skeleton chunk is read.
        group->skeleton = reinterpret_cast<S_MODEL_SKELETON*>(std::uintptr_t{words[0]});
        group->flagWord = words[1];
        group->meshCountA = words[3];
        group->meshCountB = words[4];
        group->firstMatrix = words[5];
        group->matrixSpan = words[6];
        group->firstExternalMatrix = words[7];
        group->externalSpan = words[8];
        for (std::uint64_t m = 0; m < meshes; ++m) {
            std::uint8_t head[28];
            if (!Bytes(head, 28)) return false;
            const std::uint32_t submeshes = LoadU32(head + 24);
            if (!Spend(kTotSubmeshRefs, submeshes)) return false;
            // The submesh numbers follow the mesh record in one piece of 4-byte aligned memory.
            // They are compared with the submesh count in Finish, so the submesh section may stand
            // before or after the groups.
            auto* mesh = static_cast<S_MODEL_MESH*>(Front(sizeof(S_MODEL_MESH) + 4ull * submeshes, 4));
            if (!mesh) return false;
            // The name field need not hold its zero: hash a terminated copy.
            char name[17];
            std::memcpy(name, head, 16);
            name[16] = 0;
            mesh->nameHash = m_callback->HashName(name, 33);
            mesh->shaderIndex = kNoShaderIndex;
            mesh->kind = static_cast<std::uint16_t>(head[16] | head[17] << 8);
            mesh->value = head[18];
            // Older files do not carry the position; it starts at 0, and Finish gives the meshes
            // of category 1 groups their own number instead.
            mesh->position = version >= 0x30303434 ? head[19] : 0;
            mesh->recordIndex = static_cast<std::uint16_t>(head[20] | head[21] << 8);
            mesh->paletteBase = 0;
            mesh->submeshCount = submeshes;
            for (std::uint32_t s = 0; s < submeshes; ++s) {
                if (!U32(&mesh->Submeshes()[s])) return false;
            }
            group->Meshes()[m] = mesh;
        }
        model.m_meshGroups[i] = group;
        model.m_meshGroupCount = i + 1;
    }
    return true;
}

// The body's first 8 bytes are read but not used; the six box floats start at byte 8 and the
// section count is at byte 32. Sections then follow one another, and a known one ends where its
// reader stops.
bool CModelReader::ReadGeometry(std::uint32_t version) {
    CModelData& model = *m_model;
    std::uint8_t body[36];
    if (!Bytes(body, 36)) return false;
    float box[6];
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t word = LoadU32(body + 8 + 4 * i);
        std::memcpy(&box[i], &word, 4);
    }
    model.m_boxMin = Vector4{box[0], box[1], box[2], 1.0f};
    model.m_boxMax = Vector4{box[3], box[4], box[5], 1.0f};
    const std::uint32_t sections = LoadU32(body + 32);
    // Finish needs the version after all chunks are read, so it is kept in the model.
    model.m_geometryVersion = version;
    for (std::uint32_t s = 0; s < sections; ++s) {
        std::uint8_t head[8];
        if (!Bytes(head, 8)) return false;
        const std::uint32_t kind = static_cast<std::uint32_t>(head[0] | head[1] << 8);
        const std::uint32_t size = LoadU32(head + 4);
        if (kind < 1 || kind > 9) {
            // The size word includes the 8-byte section head. It serves only to pass over unknown
            // kinds; a size below 8 would wrap the subtraction and is refused.
            if (size < 8 || !Skip(size - 8)) return false;
            continue;
        }
        // A list read twice would lose the GPU objects of the first.
        if (m_sectionsSeen & (1u << kind)) return false;
        m_sectionsSeen |= 1u << kind;
        bool ok = false;
        switch (kind) {
        case 1: ok = ReadFormats(); break;
        case 2: ok = ReadMaterials(); break;
        case 3: ok = ReadParams(); break;
        case 4: ok = ReadVertexBuffers(version); break;
        case 5: ok = ReadLayouts(); break;
        case 6: ok = ReadPalettes(); break;
        case 7: ok = ReadIndexBuffers(version); break;
        case 8: ok = ReadSubmeshes(); break;
        default: ok = ReadMeshGroups(version); break;
        }
        if (!ok) return false;
    }
    return true;
}

// A presence word of 0 is a valid chunk without shapes: m_collision stays null and Run skips
// whatever follows in the chunk. Otherwise the groups go into a table in Front and their shapes
// into Back, and the table is entered in the model at the end.
bool CModelReader::ReadCollision() {
    CModelData& model = *m_model;
    std::uint32_t presence = 0;
    if (model.m_collision || !U32(&presence)) return false;
    if (presence == 0) return true;
    std::uint32_t groups = 0;
    if (!Skip(8) || !U32(&groups) || !Spend(kTotCollGroups, groups)) return false;
    auto* table = static_cast<S_MODEL_TABLE*>(Front(sizeof(S_MODEL_TABLE) + 16ull * groups, 8));
    if (!table) return false;
    auto* records = table->Records<S_MODEL_COLL_GROUP>();
    for (std::uint32_t g = 0; g < groups; ++g) {
        std::uint32_t kind = 0, shapes = 0;
        if (!U32(&kind) || !U32(&shapes) || !Spend(kTotCollShapes, shapes)) return false;
        auto* list = static_cast<S_MODEL_COLL_SHAPE*>(Back(96ull * shapes));
        if (shapes && !list) return false;
        for (std::uint32_t i = 0; i < shapes; ++i) {
            std::uint8_t bytes[96];
            if (!Bytes(bytes, 96)) return false;
            float* v = list[i].values;
            for (int f = 0; f < 24; ++f) {
                const std::uint32_t word = LoadU32(bytes + 4 * f);
                std::memcpy(&v[f], &word, 4);
            }
            for (int k = 0; k < 3; ++k) {
                float* row = v + 8 + 4 * k;
                const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
                // A zero-length axis has no direction to scale: it stays as stored.
                if (length == 0.0f || !std::isfinite(length)) continue;
                // Rescales three axes, at values 8, 12 and 16, to the lengths held in values 4 to
                // 6. An axis (0, 3, 4, w) has length 5; with a wanted length of 10 the factor is 2
                // and the row becomes (0, 6, 8, 2w). The fourth component is scaled along, though
                // it does not count in the length.
                const float factor = v[4 + k] / length;
                for (int c = 0; c < 4; ++c) row[c] *= factor;
            }
        }
        records[g] = S_MODEL_COLL_GROUP{kind, shapes, list};
        table->count = g + 1;
    }
    model.m_collision = table;
    // Twelve more bytes must follow the last group; a chunk that ends earlier fails the load.
    return Skip(12);
}

// Reads an object's arrays in file order, with sizes its caller has already charged. An empty
// array gives a null pointer, so users have to look at the count first.
bool CModelReader::ReadObjectArrays(std::uint8_t** arrays, const std::uint64_t* bytes, std::uint32_t count,
                                    bool aligned) {
    for (std::uint32_t a = 0; a < count; ++a) {
        arrays[a] = nullptr;
        if (bytes[a] == 0) continue;
        // The length decides the side: four 24-byte items make 96 bytes, a multiple of 16, and go
        // to Back; three make 72 and go to Front with 4-byte alignment. The order of the arrays in
        // memory thus differs from their order in the file.
        const bool vectorArray = aligned && bytes[a] % 16 == 0;
        arrays[a] = static_cast<std::uint8_t*>(vectorArray ? Back(bytes[a]) : Front(bytes[a], 4));
        if (!arrays[a] || !Bytes(arrays[a], bytes[a])) return false;
    }
    return true;
}

// Reads one block: its size, its item count and the items. For kTagExtra the items are flat
// 48-byte records; for the other tags each is a header whose words give the lengths of the arrays
// behind it. In both cases the counts are charged before memory is taken, and an empty block
// leaves a null pointer in the model.
bool CModelReader::ReadContainerBlock(std::uint32_t tag, std::uint32_t version, std::uint32_t type) {
    CModelData& model = *m_model;
    std::uint32_t blockSize = 0, items = 0;
    if (!U32(&blockSize) || !U32(&items)) return false;
    const std::uint64_t start = m_chunk.m_left;
    S_MODEL_TABLE* table = nullptr;
    if (tag == kTagExtra) {
        if (!Spend(kTotExtr, items)) return false;
        auto* set = static_cast<S_MODEL_EXTR_SET*>(Front(sizeof(S_MODEL_EXTR_SET), 8));
        auto* list = static_cast<S_MODEL_EXTR*>(Back(48ull * items));
        if (!set || (items && !list)) return false;
        set->count = 0;
        set->external = 0;
        set->items = list;
        for (std::uint32_t i = 0; i < items; ++i) {
            std::uint8_t bytes[48];
            if (!Bytes(bytes, 48)) return false;
            std::memcpy(&list[i], bytes, 48);
            // One negative joint in one item is enough to mark the whole set as external.
            if (list[i].jointA < 0 || list[i].jointB < 0) set->external = 1;
        }
        set->count = items;
        model.m_extra = items ? set : nullptr;
    } else {
        std::uint64_t recordBytes = 0;
        ModelTotal objects = kTotHair;
        // Picks the record size in memory and the total the items are charged to. The records lie
        // directly behind the table header at this fixed stride, so the size has to match the type
        // that the branches below cast to.
        if (tag == kTagHair) recordBytes = sizeof(S_MODEL_HAIR), objects = kTotHair;
        else if (tag == kTagNuno && type == 1) recordBytes = sizeof(S_MODEL_NUNO1), objects = kTotNuno1;
        else if (tag == kTagNuno) recordBytes = sizeof(S_MODEL_NUNO2), objects = kTotNuno2;
        else if (tag == kTagNuns) recordBytes = sizeof(S_MODEL_NUNS), objects = kTotNuns;
        else recordBytes = sizeof(S_MODEL_NUNV), objects = kTotNunv;
        if (!Spend(objects, items)) return false;
        table = static_cast<S_MODEL_TABLE*>(Front(sizeof(S_MODEL_TABLE) + recordBytes * items, 8));
        if (!table) return false;
        table->count = 0;
        table->reserved = 0;
        for (std::uint32_t i = 0; i < items; ++i) {
            std::uint8_t* record = reinterpret_cast<std::uint8_t*>(table + 1) + recordBytes * i;
            std::memset(record, 0, recordBytes);
            bool ok = false;
            if (tag == kTagHair) {
                auto* hair = reinterpret_cast<S_MODEL_HAIR*>(record);
                const std::uint32_t headerBytes = version == 0x30303130 ? 48 : 52;
                if (!Bytes(hair->header, headerBytes)) return false;
                // The shorter header ends at byte 48. The byte there is set to 20 so that later
                // code finds a value in the same place for both versions; the three bytes after it
                // are 0 from the memset.
                if (headerBytes == 48) hair->header[48] = 20;
                const std::uint32_t c28 = LoadU32(hair->header + 4), c4 = LoadU32(hair->header + 8),
                                    c12 = LoadU32(hair->header + 12);
                if (!Spend(kTotHairItems28, c28) || !Spend(kTotHairWords, c4) || !Spend(kTotHairItems12, c12)) {
                    return false;
                }
                const std::uint64_t bytes[3] = {28ull * c28, 4ull * c4, 12ull * c12};
                ok = ReadObjectArrays(hair->arrays, bytes, 3, false);
            } else if (tag == kTagNuno && type == 1) {
                auto* cloth = reinterpret_cast<S_MODEL_NUNO1*>(record);
                if (!Bytes(cloth->header, version >= 0x30303234 ? 100 : 84)) return false;
                const std::uint32_t p = LoadU32(cloth->header + 4), q = LoadU32(cloth->header + 8),
                                    r1 = LoadU32(cloth->header + 12), r2 = LoadU32(cloth->header + 16),
                                    r3 = LoadU32(cloth->header + 20);
                // Two word counts share one array and one total, so they are added in 64 bits
                // before being charged.
                const std::uint64_t r12 = std::uint64_t{r1} + r2;
                if (!Spend(kTotNuno1Points, p) || !Spend(kTotNuno1Items48, q) || !Spend(kTotNuno1Words, r12) ||
                    !Spend(kTotNuno1LastWords, r3)) {
                    return false;
                }
                // The point count p sizes two arrays, of 16 and 24 bytes per point, though it is
                // charged once: kTotalBytes holds 40 for kTotNuno1Points to pay for both.
                const std::uint64_t bytes[5] = {16ull * p, 24ull * p, 48ull * q, 4 * r12, 4ull * r3};
                ok = ReadObjectArrays(cloth->arrays, bytes, 5, true);
            } else if (tag == kTagNuno) {
                auto* cloth = reinterpret_cast<S_MODEL_NUNO2*>(record);
                if (!Bytes(cloth->header, version >= 0x30303234 ? 80 : 64)) return false;
                const std::uint32_t p = LoadU32(cloth->header + 8), q = LoadU32(cloth->header + 12);
                if (!Spend(kTotNuno2Items32, p) || !Spend(kTotNuno2Words, q)) return false;
                const std::uint64_t bytes[2] = {32ull * p, 4ull * q};
                ok = ReadObjectArrays(cloth->arrays, bytes, 2, true);
            } else if (tag == kTagNuns) {
                auto* cloth = reinterpret_cast<S_MODEL_NUNS*>(record);
                if (!Bytes(cloth->header, 192)) return false;
                const std::uint32_t p = LoadU32(cloth->header + 4), l = LoadU32(cloth->header + 8),
                                    q1 = LoadU32(cloth->header + 12), q2 = LoadU32(cloth->header + 16),
                                    q3 = LoadU32(cloth->header + 20), raw = LoadU32(cloth->header + 24),
                                    q4 = LoadU32(cloth->header + 28);
                // An object with no last items still costs one, because a default item is built
                // for it below. The points pay for three arrays here: 16 + 32 + 4 = 52 bytes, as
                // in kTotalBytes.
                if (!Spend(kTotNunsPoints, p) || !Spend(kTotNunsWords, q1) || !Spend(kTotNunsItems48, q2) ||
                    !Spend(kTotNunsItems16, q3) || !Spend(kTotNunsRaw, raw) || !Spend(kTotNunsItems8, q4 ? q4 : 1)) {
                    return false;
                }
                const std::uint64_t bytes[8] = {16ull * p, 32ull * p, 4ull * p, 4ull * q1,
                                                48ull * q2, 16ull * q3, raw, 8ull * q4};
                // The first six arrays go through the shared helper; the seventh and eighth have
                // their own placement rules, but are still read in file order.
                ok = ReadObjectArrays(cloth->arrays, bytes, 6, true);
                if (ok && raw) {
                    // Raw bytes stay on the aligned side whatever their length.
                    cloth->arrays[6] = static_cast<std::uint8_t*>(Back((raw + 15) & ~15ull));
                    ok = cloth->arrays[6] && Bytes(cloth->arrays[6], raw);
                }
                if (ok && q4) {
                    ok = ReadObjectArrays(cloth->arrays + 7, bytes + 7, 1, false);
                } else if (ok) {
                    // Without items in the file, one is made that spans the whole range from 0 to
                    // l - 1: with l at 12 it holds 0 and 11. It consumes no chunk bytes.
                    auto* item = static_cast<std::uint32_t*>(Front(8, 4));
                    if (!item) return false;
                    item[0] = 0;
                    item[1] = l - 1;
                    cloth->arrays[7] = reinterpret_cast<std::uint8_t*>(item);
                }
            } else {
                auto* cloth = reinterpret_cast<S_MODEL_NUNV*>(record);
                if (!Bytes(cloth->header, 100)) return false;
                const std::uint32_t p = LoadU32(cloth->header + 4), q = LoadU32(cloth->header + 8),
                                    r = LoadU32(cloth->header + 12);
                if (!Spend(kTotNunvPoints, p) || !Spend(kTotNunvItems48, q) || !Spend(kTotNunvWords, r)) return false;
                const std::uint64_t bytes[4] = {16ull * p, 24ull * p, 48ull * q, 4ull * r};
                ok = ReadObjectArrays(cloth->arrays, bytes, 4, true);
            }
            if (!ok) return false;
            table->count = i + 1;
        }
        // The slot follows from tag and type. A later block of the same kind replaces the pointer,
        // with null when it has no items; the table read earlier stays in the model's block.
        S_MODEL_TABLE** slot = tag == kTagHair ? &model.m_hair
                               : tag == kTagNuns ? &model.m_nuns
                               : tag == kTagNunv ? &model.m_nunv
                               : type == 1       ? &model.m_nuno1
                                                 : &model.m_nuno2;
        *slot = items ? table : nullptr;
    }
    // The block size counts from the entry's type word, which ReadContainer has read: 4 bytes for
    // it and 8 for the size and item words make the 12. Bytes the items did not use are skipped,
    // and a size smaller than what was read is refused.
    const std::uint64_t consumed = 12 + (start - m_chunk.m_left);
    return blockSize >= consumed && Skip(blockSize - consumed);
}

bool CModelReader::ReadContainer(std::uint32_t tag, std::uint32_t version) {
    if (tag == kTagHair && version != 0x30303130 && version != 0x30303131) return false;
    std::uint32_t entries = 0;
    if (!U32(&entries)) return false;
    for (std::uint32_t e = 0; e < entries; ++e) {
        std::uint32_t word = 0;
        if (!U32(&word)) return false;
        const std::uint32_t type = word & 0xFFFF;
        // The type is the low half of the word. An entry of another type consumes just this word,
        // and the loop goes on with the next one.
        const bool known = type == 1 || (tag == kTagNuno && type == 2);
        if (known && !ReadContainerBlock(tag, version, type)) return false;
    }
    return true;
}

// Checks the numbers a submesh holds and then the index values themselves against the vertices its
// layout can supply. It follows the layout's buffer numbers without a test, so Finish has to check
// those first; the index buffer number was tested when the submesh was read.
bool CModelReader::CheckSubmesh(const S_MODEL_SUBMESH& submesh) {
    const CModelData& model = *m_model;
    if (submesh.layout >= model.m_layoutCount || submesh.material >= model.m_materialCount ||
        submesh.paramSet >= model.m_paramSetCount) {
        return false;
    }
    // A submesh flagged to have no palette may hold an arbitrary palette number, and one without
    // its own format an arbitrary format number, so those are tested only when the flags say they
    // are used.
    if (!(submesh.flags & kSubmeshNoPalette) && submesh.palette >= model.m_paletteCount) return false;
    if ((submesh.flags & kSubmeshOwnFormat) && submesh.format >= model.m_formatCount) return false;
    const S_MODEL_VERTEX_LAYOUT& layout = model.m_layouts[submesh.layout];
    std::uint64_t vertices = ~0ull;
    for (std::uint32_t b = 0; b < layout.bufferCount; ++b) {
        const S_MODEL_VERTEX_BUFFER& buffer = model.m_vertexBuffers[layout.buffers[b]];
        const std::uint64_t size = buffer.stream ? buffer.stream->m_size : 0;
        // The buffer with the fewest whole vertices behind its offset sets the limit: 3200 bytes
        // with offset 200 and stride 32 give 3000 / 32 = 93 vertices. A missing stream counts as
        // 0, so no index passes.
        const std::uint64_t count = size > buffer.offset ? (size - buffer.offset) / buffer.stride : 0;
        if (count < vertices) vertices = count;
    }
    const S_MODEL_INDEX_BUFFER& indices = model.m_indexBuffers[submesh.indexBuffer];
    CDX11IndexStream* stream = indices.stream;
    if (!stream) return false;
    const bool wide = stream->m_format != plat::GpuFormat::R16Uint;
    const void* data = nullptr;
    bool ok = true;
    for (std::uint32_t r = 0; r < submesh.rangeCount && ok; ++r) {
        const S_MODEL_DRAW_RANGE& range = submesh.ranges[r];
        if (std::uint64_t(range.firstIndex) + std::uint64_t(range.indexCount) > stream->m_indexCount) return false;
        if (range.indexCount == 0) continue;
        // Locked at the first range that has indices and used for the later ranges as well, so a
        // submesh with just empty ranges does not lock the stream.
        if (!data) {
            void* locked = nullptr;
            stream->LockAll(&locked, 0);
            if (!locked) return false;
            data = locked;
        }
        for (std::int32_t i = 0; i < range.indexCount; ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(range.firstIndex + i);
            const std::uint32_t value = wide ? static_cast<const std::uint32_t*>(data)[at]
                                             : static_cast<const std::uint16_t*>(data)[at];
            if (value >= vertices) {
                ok = false;
                break;
            }
        }
    }
    if (data) stream->Unlock();
    return ok;
}

// The order of the steps matters. Layout references come before the submesh checks that follow
// them, skeletons are resolved before palettes are compared with their joints, the groups are
// sorted before Group() is used, and category 0 gets its palette bases before category 1 copies
// them.
bool CModelReader::Finish() {
    CModelData& model = *m_model;
    const std::uint32_t version = model.m_geometryVersion;
    for (std::uint32_t i = 0; i < model.m_layoutCount; ++i) {
        const S_MODEL_VERTEX_LAYOUT& layout = model.m_layouts[i];
        for (std::uint32_t b = 0; b < layout.bufferCount; ++b) {
            if (layout.buffers[b] >= model.m_vertexBufferCount) return false;
        }
    }
    for (std::uint32_t i = 0; i < model.m_submeshCount; ++i) {
        if (!CheckSubmesh(model.m_submeshes[i])) return false;
    }
    // Resolve skeletons, order the groups by category (category 0 first).
    std::uint32_t counts[2] = {};
    for (std::uint32_t g = 0; g < model.m_meshGroupCount; ++g) {
        S_MODEL_MESH_GROUP* group = model.m_meshGroups[g];
        // The pointer member still holds the number from the file. It is compared and replaced
        // here, and from then on it can be followed.
        const std::uintptr_t skeleton = reinterpret_cast<std::uintptr_t>(group->skeleton);
        if (skeleton >= model.m_skeletonCount) return false;
        group->skeleton = model.m_skeletons[skeleton];
        group->joints = model.m_skeletonJoints[skeleton];
        ++counts[group->Category()];
    }
    // Stable: groups keep their file order within a category.
    for (std::uint32_t g = 0, placed = 0; g < model.m_meshGroupCount; ++g) {
        S_MODEL_MESH_GROUP* group = model.m_meshGroups[g];
        if (group->Category() != 0) continue;
        // Moves the category 1 groups passed so far up by one and puts this group behind the
        // category 0 groups already placed. Categories 1, 0, 1, 0 of groups a, b, c, d become b,
        // d, a, c.
        for (std::uint32_t k = g; k > placed; --k) model.m_meshGroups[k] = model.m_meshGroups[k - 1];
        model.m_meshGroups[placed++] = group;
    }
    model.m_groupCount[0] = counts[0];
    model.m_groupCount[1] = counts[1];
    model.m_firstGroup[0] = 0;
    // After the sort the category 1 groups start right behind the counts[0] groups of category 0.
    model.m_firstGroup[1] = counts[0];
    for (std::uint32_t g = 0; g < model.m_meshGroupCount; ++g) {
        const S_MODEL_MESH_GROUP* group = model.m_meshGroups[g];
        const std::uint32_t posed = group->skeleton->posedCount;
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
            const S_MODEL_MESH* mesh = group->Meshes()[m];
            for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
                const std::uint32_t index = mesh->Submeshes()[s];
                if (index >= model.m_submeshCount) return false;
                const S_MODEL_SUBMESH& submesh = model.m_submeshes[index];
                if (submesh.flags & kSubmeshNoPalette) continue;
                // CheckSubmesh has passed for this submesh, so its palette number is in range
                // here; the flag test above has to stay in front of it.
                const S_MODEL_PALETTE& palette = model.m_palettes[submesh.palette];
                for (std::uint32_t e = 0; e < palette.count; ++e) {
                    const S_MODEL_PALETTE_ENTRY& entry = palette.entries[e];
                    // An external matrix number is not bounded by this model, and an entry whose
                    // source equals its target may hold an unusable matrix number. Code that reads
                    // a palette has to test both before it indexes m_matrices.
                    if (!(entry.matrix & kExternalBit) && entry.source != entry.target &&
                        entry.matrix >= model.m_matrixCount) {
                        return false;
                    }
                    // Joints are compared with the posed count of this group's skeleton, added
                    // joints included. The same palette is tested again for each group that uses
                    // it, because another skeleton may be shorter.
                    if (!(entry.target & kExternalBit) && entry.target >= posed) return false;
                    if (!(entry.source & kExternalBit) && entry.source >= posed) return false;
                }
            }
            const std::uint32_t record = mesh->recordIndex;
            if (mesh->kind == 1 && !(record & 0x8000)) {
                const std::uint32_t index = record & 0x7FFF;
                // One number addresses two tables: 0 to 9999 is a record of m_nuno1, and from
                // 10000 on a record of m_nunv, so 10003 means its record 3. With bit 15 set the
                // record is not looked up here.
                const S_MODEL_TABLE* table = index < 10000 ? model.m_nuno1 : model.m_nunv;
                const std::uint32_t at = index < 10000 ? index : index - 10000;
                if (!table || at >= table->count) return false;
            }
            if (mesh->kind == 3 && (!model.m_hair || record >= model.m_hair->count)) return false;
        }
    }
    // Palette bases of category 0: a palette repeated by consecutive submeshes is
    // counted once, and a mesh opening with the previous mesh's palette points at it.
    for (std::uint32_t g = 0; g < model.m_groupCount[0]; ++g) {
        S_MODEL_MESH_GROUP* group = model.Group(0, g);
        std::uint32_t sum = 0;
        const S_MODEL_PALETTE* last = nullptr;
        std::uint32_t lowest[2] = {0xFFFFFFFFu, 0xFFFFFFFFu}, highest[2] = {0, 0};
        bool any[2] = {false, false};
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
            S_MODEL_MESH* mesh = group->Meshes()[m];
            // With palettes P of 10 and Q of 5 entries, a mesh using P, P, Q gets base 0 and
            // brings the sum to 15. A next mesh that opens with Q gets 15 - 5 = 10; one that opens
            // with another palette gets 15.
            mesh->paletteBase = sum;
            if (version >= 0x30303432 && mesh->kind == 3) continue;
            for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
                const S_MODEL_SUBMESH& submesh = model.m_submeshes[mesh->Submeshes()[s]];
                // Submeshes without a palette may hold a number out of range; they add nothing,
                // and last keeps the palette before them.
                if (submesh.palette >= model.m_paletteCount) continue;
                const S_MODEL_PALETTE* palette = &model.m_palettes[submesh.palette];
                if (palette != last) {
                    sum += palette->count;
                    last = palette;
                } else if (s == 0) {
                    mesh->paletteBase = sum - palette->count;
                }
                if (version < 0x30303432) {
                    for (std::uint32_t e = 0; e < palette->count; ++e) {
                        const std::uint32_t matrix = palette->entries[e].matrix;
                        // Own and external matrices are tracked apart, in entries 0 and 1, because
                        // they index different sets. The external bit is masked off before the
                        // comparison.
                        const int side = (matrix & kExternalBit) ? 1 : 0;
                        const std::uint32_t index = matrix & 0x7FFFFFFF;
                        any[side] = true;
                        if (index < lowest[side]) lowest[side] = index;
                        if (index > highest[side]) highest[side] = index;
                    }
                }
            }
        }
        group->paletteTotal = sum;
        if (version < 0x30303432) {
            // Matrices 4 to 9 give a first of 4 and a span of 9 - 4 + 1 = 6. With no matrix on a
            // side the span is 0 and the first stays 0xFFFFFFFF, so the span has to be looked at
            // first.
            group->firstMatrix = lowest[0];
            group->matrixSpan = any[0] ? highest[0] - lowest[0] + 1 : 0;
            group->firstExternalMatrix = lowest[1];
            group->externalSpan = any[1] ? highest[1] - lowest[1] + 1 : 0;
        }
    }
    for (std::uint32_t g = 0; g < model.m_groupCount[1]; ++g) {
        S_MODEL_MESH_GROUP* group = model.Group(1, g);
        // A category 1 group takes its palette layout from the category 0 group with the same
        // number, so one without a partner makes the file unusable.
        if (g >= model.m_groupCount[0]) return false;
        const S_MODEL_MESH_GROUP* match = model.Group(0, g);
        group->paletteTotal = match->paletteTotal;
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
            S_MODEL_MESH* mesh = group->Meshes()[m];
            if (version < 0x30303434) mesh->position = static_cast<std::uint8_t>(m);
            // The position selects the partner's mesh whose base is copied, so it must exist
            // there. It is held in 8 bits: mesh 256 would turn into position 0, which is why mesh
            // numbers above 0xFF are refused.
            if (mesh->position >= match->MeshCount() || m > 0xFF) return false;
            mesh->paletteBase = match->Meshes()[mesh->position]->paletteBase;
        }
    }
    return true;
}

// Checks the header, sizes and allocates the one block from the totals, dispatches the chunks and
// hands over the finished model with one reference. It is meant to run once per reader, since
// m_sectionsSeen is not reset. Failures before the allocation just return null; later ones go
// through Destroy.
CModelData* CModelReader::Run(IMemoryAllocator* allocator) {
    std::uint8_t header[24];
    if (m_in->Read(header, 0, 24) != 24 || LoadU32(header) != kTagModelFile) return nullptr;
    const std::uint32_t version = LoadU32(header + 4);
    const std::uint32_t headerSize = LoadU32(header + 12);
    const std::uint32_t chunkCount = LoadU32(header + 20);
    if (version < kModelVersionFirst || version > kModelVersionLast || headerSize < 24 || chunkCount == 0) {
        return nullptr;
    }
    // A longer header is allowed and its extra bytes are skipped. The totals chunk has to follow
    // directly, because no memory exists for other chunks before it.
    if (headerSize > 24 && m_in->Skip(headerSize - 24) != headerSize - 24) return nullptr;
    std::uint8_t chunk[12];
    if (m_in->Read(chunk, 0, 12) != 12 || LoadU32(chunk) != kTagModelTotals) return nullptr;
    std::uint8_t totals[192] = {};
    const std::uint32_t bodyBytes = TotalsBodyBytes(LoadU32(chunk + 4));
    if (m_in->Read(totals, 0, bodyBytes) != bodyBytes) return nullptr;
    std::uint64_t size = ((sizeof(CModelData) + 15) & ~15ull) + kFixedSlack;
    for (std::uint32_t k = 0; k < kTotCount; ++k) {
        m_total[k] = m_left[k] = LoadU32(totals + 4 * k);
        size += kTotalBytes[k] * m_total[k];
    }
    // An upper bound, as each skeleton may pose up to the largest count: 2 skeletons with a
    // largest count of 100 reserve 200 joints, even if one of them is shorter.
    size += std::uint64_t{m_total[kTotSkeletons]} * m_total[kTotLargestJoints] * sizeof(S_MODEL_JOINT);
    // The value pool rounds to 16 bytes and may align each value to 16.
    size += 16;
    if (size > kModelSizeCeiling) return nullptr;
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    // The zero fill is relied on: the section readers leave counts unset until records are
    // complete, and ReadCollision does not clear its table's count.
    void* block = allocator->AllocAlignedZeroed(size, 16, S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    m_model = new (block) CModelData();
    m_model->m_refCount = 1;
    m_model->m_allocator = allocator;
    // The records start behind the model object, rounded up to 16, and m_back starts at the end of
    // the block. The size computed above includes the same rounded object size.
    m_front = static_cast<std::uint8_t*>(block) + ((sizeof(CModelData) + 15) & ~std::size_t{15});
    m_back = static_cast<std::uint8_t*>(block) + size;
    bool ok = true;
    // chunkCount includes the totals chunk already read, so the loop starts at 1.
    for (std::uint32_t c = 1; c < chunkCount && ok; ++c) {
        m_chunk.m_left = 12;
        if (m_in->Read(chunk, 0, 12) != 12) {
            ok = false;
            break;
        }
        const std::uint32_t tag = LoadU32(chunk), chunkVersion = LoadU32(chunk + 4), chunkSize = LoadU32(chunk + 8);
        // A chunk's size includes its 12-byte head, so a smaller one would wrap the subtraction
        // below.
        if (chunkSize < 12) {
            ok = false;
            break;
        }
        m_chunk.m_left = chunkSize - 12;
        switch (tag) {
        case kTagSkeleton: ok = ReadSkeleton(); break;
        case kTagMatrices: ok = ReadMatrices(); break;
        case kTagGeometry: ok = ReadGeometry(chunkVersion); break;
        case kTagCollision: ok = ReadCollision(); break;
        case kTagExtra:
        case kTagHair:
        case kTagNuno:
        case kTagNuns:
        case kTagNunv: ok = ReadContainer(tag, chunkVersion); break;
        default: break;
        }
        // Moves to the next chunk head wherever the reader stopped. Unknown tags are passed over
        // by the same step, since they have consumed nothing.
        ok = ok && Skip(m_chunk.m_left);
    }
    if (ok) ok = Finish();
    if (!ok) {
        // Works on a model in any state of loading: its pointers and counts were zero at the start
        // and grew record by record.
        m_model->Destroy();
        return nullptr;
    }
    return m_model;
}

// The reader and the default callback live on the stack for the length of this call. A null
// callback selects the default one, and a null allocator the system's.
CModelData* CModelData::CreateModelData(IInputStream* stream, CDX11GraphicsDevice* device,
                                        IMemoryAllocator* allocator, ICreateModelDataCallBack* callback) {
    if (!stream) return nullptr;
    CCreateModelDataCallBack fallback;
    CModelReader reader(stream, device, callback ? callback : &fallback);
    return reader.Run(allocator);
}

} // namespace fzgl
