/*
 * Extends a shader with the constants and resources described by a block inside its shader file.
 * Setup checks the block against the image bounds, adds the constants the existing chain lacks,
 * writes their defaults and allocates one memory block for all of it. The resource setters then
 * store bindings by key or name, and Apply moves those that fit the current pass into the pending
 * textures before the base class runs. Setup has to succeed first, because the later methods read
 * resource entries without repeating its checks.
 */
#include "engine/shader/GeneralShader.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathScalar.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/TextureArray.h"

#include <cstring>

namespace fzgl {

namespace {

// Within the header, the version text is at byte 4, the constant and resource counts at 8 and 12,
// and their table offsets, relative to the block, at 20 and 24.
constexpr std::uint32_t kBlockHeaderBytes = 28;
// Flags, type and count come first; the name offset is at byte 16 and the defaults offset at 32,
// both relative to the entry.
constexpr std::uint32_t kConstantEntryBytes = 36;
// Flags at byte 0, two keys at 4 and 8, a further flag byte at 20, the slot at 24 and the name
// offset at 28.
constexpr std::uint32_t kResourceEntryBytes = 32;
constexpr std::uint32_t kIgnoreEntry = 0x8;
constexpr std::uint32_t kBindFixedSlot = 0x100;
constexpr std::uint32_t kNeverBind = 0x200;
constexpr std::uint64_t Round16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Assembled byte by byte, so the data needs no alignment and reads the same on a host of either
// byte order.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
float LeFloat(const std::uint8_t* p) {
    const std::uint32_t bits = Le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The image a block lies in; every read is checked against it first.
struct S_IMAGE {
    const std::uint8_t* bytes;
    std::uint64_t size;

    // Subtracting instead of adding avoids wraparound. For size 100, 8 bytes at 96 fail because
    // only 4 remain, and an offset past the end fails the first test.
    bool Holds(std::uint64_t at, std::uint64_t length) const { return at <= size && length <= size - at; }
    // Does no check itself; Holds must have covered these four bytes.
    std::uint32_t U32(std::uint64_t at) const { return Le32(bytes + at); }
    // A zero-terminated name at `at`, wholly inside.
    bool Text(std::uint64_t at) const {
        return at < size && std::memchr(bytes + at, 0, static_cast<std::size_t>(size - at)) != nullptr;
    }
};

// The block of a used version, or 0.
std::uint32_t UsedBlock(const CShaderFile* file) {
    // A missing block, a truncated header and a version other than "4000" or "5000" all give 0,
    // which Setup treats as nothing to add and not as an error.
    if (!file) return 0;
    const std::uint32_t at = file->GetInitialValues();
    const S_IMAGE image{file->Image(), file->ImageSize()};
    if (!at || !image.Holds(at, kBlockHeaderBytes)) return 0;
    const std::uint8_t* v = image.bytes + at + 4;
    const bool used = v[0] == '4' || v[0] == '5';
    return used && v[1] == '0' && v[2] == '0' && v[3] == '0' ? at : 0;
}

// Storage a constant needs beside its slot, before rounding.
std::uint64_t StorageBytes(std::int32_t type, std::uint32_t count) {
    // A count of 0 means a single value, which fits the slot unless it is a matrix. Int and bool
    // arrays of up to 4 fit too, while other arrays need storage even for one element.
    if (count == 0) return type == kShaderMatrix ? 64 : 0;
    if ((type == kShaderInt || type == kShaderBool) && count <= 4) return 0;
    return std::uint64_t{ShaderElementSize(type)} * count;
}

// Bytes of default data a constant reads.
std::uint64_t DefaultBytes(std::int32_t type, std::uint32_t count) {
    // Ints and bools are stored as one 4-byte float each. A single matrix has just 16 bytes, one
    // row that WriteDefault repeats, whereas matrix arrays store whole matrices.
    if (count == 0) {
        if (type == kShaderInt || type == kShaderBool) return 4;
        return type == kShaderMatrix ? 16 : ShaderElementSize(type);
    }
    if (type == kShaderInt || type == kShaderBool) return 4ull * count;
    return std::uint64_t{ShaderElementSize(type)} * count;
}

// One constant entry as read, when it is one to add.
struct S_CONSTANT_ENTRY {
    std::uint32_t flags;
    std::int32_t type;
    std::uint32_t count;
    // Points into the file image, as do the defaults, so the image must stay in memory while the
    // descriptors use the name.
    const char* name;
    const std::uint8_t* defaults; // null: none
};

// A skipped entry is passed over; a damaged one makes Setup fail.
enum class E_ENTRY { kSkip, kAdd, kDamaged };

// The caller must have checked that the offset table lies in the image. Entry offsets count from
// the table, but name and defaults offsets count from the entry. The output is complete only for
// kAdd.
E_ENTRY ReadConstantEntry(const S_IMAGE& image, std::uint64_t table, std::uint32_t i, S_CONSTANT_ENTRY* out) {
    const std::uint32_t offset = image.U32(table + 4ull * i);
    if (offset == 0) return E_ENTRY::kSkip;
    const std::uint64_t at = table + offset;
    if (!image.Holds(at, kConstantEntryBytes)) return E_ENTRY::kDamaged;
    const std::uint8_t* e = image.bytes + at;
    out->flags = Le32(e);
    // Tested before the name and defaults, so an ignored entry cannot fail the setup through them.
    if (out->flags & kIgnoreEntry) return E_ENTRY::kSkip;
    out->type = static_cast<std::int32_t>(Le32(e + 4));
    out->count = Le32(e + 8);
    // The name table keeps 16 bits of the length and the set knows seven types.
    if (out->type < kShaderFloat || out->type > kShaderMatrix || out->count > 0xFFFF) return E_ENTRY::kSkip;
    const std::uint64_t name = at + Le32(e + 16);
    if (!image.Text(name)) return E_ENTRY::kDamaged;
    out->name = reinterpret_cast<const char*>(image.bytes + name);
    const std::uint32_t defaults = Le32(e + 32);
    out->defaults = nullptr;
    if (defaults) {
        // Checked here for the full length, since WriteDefault reads without bounds.
        if (!image.Holds(at + defaults, DefaultBytes(out->type, out->count))) return E_ENTRY::kDamaged;
        out->defaults = image.bytes + at + defaults;
    }
    return E_ENTRY::kAdd;
}

// The flag bits exclude stages, so a set bit clears its stage. Flags of 0 give 0x3F, all six
// stages; flags of 0x11 drop stages 0 and 2 and give 0x3A.
std::uint8_t StageMask(std::uint32_t flags) {
    static constexpr std::uint32_t kFlagBit[6] = {0, 1, 4, 5, 6, 7};
    std::uint8_t mask = 0;
    for (std::uint32_t s = 0; s < 6; ++s) {
        if (!((flags >> kFlagBit[s]) & 1u)) mask |= static_cast<std::uint8_t>(1u << s);
    }
    return mask;
}

// The entry must have defaults. Larger values go to the storage bound to the constant, so that
// binding has to be made first.
void WriteDefault(CShaderConstantSet* set, std::uint32_t index, const S_CONSTANT_ENTRY& c) {
    const std::uint8_t* d = c.defaults;
    if (c.count == 0) {
        float v[4] = {};
        // Reads as many floats as the type has: 3 for a float3, 1 for an int, 4 for a matrix.
        for (std::uint32_t k = 0; k < DefaultBytes(c.type, 0) / 4; ++k) v[k] = LeFloat(d + 4 * k);
        switch (c.type) {
        case kShaderFloat: SetShaderParamFloat(set, index, v[0]); break;
        case kShaderFloat2: SetShaderParamFloat2(set, index, v); break;
        case kShaderFloat3: SetShaderParamFloat3(set, index, v); break;
        case kShaderFloat4: SetConstantVectorCached(set, index, v); break;
        case kShaderInt: SetShaderParamInt(set, index, FloatToInt32Clamped(v[0])); break;
        case kShaderBool: SetShaderParamBool(set, index, static_cast<std::uint32_t>(FloatToInt32Clamped(v[0]))); break;
        default: {
            Matrix44 m;
            // The four floats become each of the four rows.
            for (auto& row : m.m) std::memcpy(row, v, sizeof v);
            SetShaderParamMatrix(set, index, m);
        }
        }
        return;
    }
    const std::uint32_t floats = ShaderElementSize(c.type) / 4;
    for (std::uint32_t i = 0; i < c.count; ++i) {
        if (c.type == kShaderInt || c.type == kShaderBool) {
            const std::int32_t v = FloatToInt32Clamped(LeFloat(d + 4ull * i));
            if (c.type == kShaderInt) {
                SetShaderParamIntArray(set, index, i, 1, &v);
            } else {
                const auto b = static_cast<std::uint32_t>(v);
                SetShaderParamBoolArray(set, index, i, 1, &b);
            }
            continue;
        }
        float e[16];
        // Elements lie tightly packed: for matrices, element 1 starts at float 16, which is byte
        // 64. A matrix also fills e completely.
        for (std::uint32_t k = 0; k < floats; ++k) e[k] = LeFloat(d + 4ull * (i * floats + k));
        switch (c.type) {
        case kShaderFloat: SetShaderParamFloatArray(set, index, i, 1, e); break;
        case kShaderFloat2: SetShaderParamFloat2Array(set, index, i, 1, e); break;
        case kShaderFloat3: SetShaderParamFloat3Array(set, index, i, 1, e); break;
        case kShaderFloat4: SetShaderParamVectorArray(set, index, i, 1, e); break;
        default: {
            Matrix44 m;
            std::memcpy(&m, e, sizeof m);
            SetShaderParamMatrixArray(set, index, i, 1, &m);
        }
        }
    }
}

} // namespace

CGeneralShader::~CGeneralShader() {
    // The resource arrays lie inside this block, so without it there is nothing to release.
    if (!m_generalBlock) return;
    for (std::uint32_t i = 0; i < m_resourceCount; ++i) {
        if (m_resourceObjects[i]) ReleaseRefLocked(m_resourceObjects[i]);
        m_resourceObjects[i] = nullptr;
    }
    // The state manager must not keep binding a set that is about to be freed.
    if (m_stateManager && m_stateManager->GetCurrentShader() == this) m_stateManager->SetCurrentShader(nullptr);
    // A nonzero count means the set was built inside the block; the pointer is dropped before that
    // memory goes. In a block made for resources alone the set lies elsewhere and is left in
    // place.
    if (m_constantSet && m_generalLink.node.count) m_constantSet = nullptr;
    m_allocator->Free(m_generalBlock);
    m_generalBlock = nullptr;
}

// Returns true when the file has no usable block, and false for no file, damaged data or a failed
// allocation. Bounds are checked before the allocation, so damaged data is refused before a block
// exists.
bool CGeneralShader::Setup() {
    if (!m_shaderFile) return false;
    const std::uint32_t block = UsedBlock(m_shaderFile);
    if (!block) return true;
    const S_IMAGE image{m_shaderFile->Image(), m_shaderFile->ImageSize()};
    const std::uint32_t constants = image.U32(block + 8);
    const std::uint32_t resources = image.U32(block + 12);
    const std::uint64_t constantTable = std::uint64_t{block} + image.U32(block + 20);
    const std::uint64_t resourceTable = std::uint64_t{block} + image.U32(block + 24);
    // Widened products keep huge counts from wrapping past the check.
    if (!image.Holds(constantTable, 4ull * constants) || !image.Holds(resourceTable, 4ull * resources)) return false;
    // Validates the resource entries once, names included, for the sake of ResourceEntry, Apply
    // and FindResource. An offset of 0 marks an empty place.
    for (std::uint32_t i = 0; i < resources; ++i) {
        const std::uint32_t offset = image.U32(resourceTable + 4ull * i);
        if (!offset) continue;
        const std::uint64_t at = resourceTable + offset;
        if (!image.Holds(at, kResourceEntryBytes) || !image.Text(at + image.U32(at + 28))) return false;
    }

    // Which entries are added, and what storage they need.
    const CShaderConstantTable* chain = m_constantSet ? m_constantSet->m_table : nullptr;
    std::uint32_t added = 0;
    std::uint64_t storage = 0;
    for (std::uint32_t i = 0; i < constants; ++i) {
        S_CONSTANT_ENTRY c;
        const E_ENTRY kind = ReadConstantEntry(image, constantTable, i, &c);
        if (kind == E_ENTRY::kDamaged) return false;
        // A constant the chain already has keeps its existing index and gets no default from this
        // block.
        if (kind == E_ENTRY::kSkip || CShaderConstantTable::FindIndex(chain, c.name) != ~0u) continue;
        ++added;
        // Rounded one by one, exactly as storageAt advances below, so the parts add up to this
        // total and stay 16-byte aligned.
        storage += Round16(StorageBytes(c.type, c.count));
    }
    // Linked without descriptors at first: the set's size depends on the total count, and the
    // descriptors' memory comes from the block sized with it.
    m_generalLink.Link(chain, nullptr, added);
    m_resourceTable = static_cast<std::uint32_t>(resourceTable);

    if (added) {
        const std::uint64_t names = Round16(std::uint64_t{added} * sizeof(S_SHADER_CONSTANT_DESC));
        const std::uint64_t setBytes = Round16(ShaderConstantSetBytes(m_generalLink.node.Total()));
        const std::uint64_t arrays = Round16(8ull * resources);
        // One block holds, in order, descriptors, constant set, value storage, object pointers and
        // binding pointers. With 3 resources each pointer array takes 24 bytes, rounded to 32.
        const std::uint64_t total = names + setBytes + storage + 2 * arrays;
        // Zeroing makes the resource pointers start as null, which Hold and the destructor count
        // on.
        auto* bytes = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(total, 16, S_ALLOC_INFO{6, 0, 0}));
        if (!bytes) return false;
        m_generalBlock = bytes;
        auto* descriptors = reinterpret_cast<S_SHADER_CONSTANT_DESC*>(bytes);
        std::uint8_t* next = bytes + names + setBytes;
        std::uint8_t* storageAt = next;
        m_resourceObjects = reinterpret_cast<CResource**>(storageAt + storage);
        m_resourceData = reinterpret_cast<const S_TEXTURE_BINDING**>(storageAt + storage + arrays);
        m_resourceCount = resources;

        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < constants; ++i) {
            S_CONSTANT_ENTRY c;
            // The same two tests as in the counting loop; a difference would overrun the
            // descriptors or shift the indices.
            if (ReadConstantEntry(image, constantTable, i, &c) != E_ENTRY::kAdd) continue;
            if (CShaderConstantTable::FindIndex(chain, c.name) != ~0u) continue;
            descriptors[n++] = S_SHADER_CONSTANT_DESC{c.name, StageMask(c.flags), static_cast<std::uint8_t>(c.type),
                                                      static_cast<std::uint16_t>(c.count), 0};
        }
        m_generalLink.node.descriptors = descriptors;
        // Follows the filling of the descriptors and replaces the set whose table was read into
        // `chain` above.
        m_constantSet = CShaderConstantSet::Attach(bytes + names, &m_generalLink.node);

        n = 0;
        for (std::uint32_t i = 0; i < constants; ++i) {
            S_CONSTANT_ENTRY c;
            if (ReadConstantEntry(image, constantTable, i, &c) != E_ENTRY::kAdd) continue;
            if (CShaderConstantTable::FindIndex(chain, c.name) != ~0u) continue;
            // Entry n here is descriptor n of the previous loop, so both have to skip the same
            // entries.
            const std::uint32_t index = m_generalLink.node.first + n++;
            const std::uint64_t need = StorageBytes(c.type, c.count);
            if (need) {
                // Storage is bound before the default is written, so that large values have
                // somewhere to go.
                m_constantSet->BindExternalStatic(index, storageAt, static_cast<std::uint32_t>(need));
                storageAt += Round16(need);
            }
            if (c.defaults) WriteDefault(m_constantSet, index, c);
        }
    } else if (resources) {
        // No new constants, so the existing set stays and the block holds just the two pointer
        // arrays.
        const std::uint64_t arrays = Round16(8ull * resources);
        auto* bytes = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(2 * arrays, 16, S_ALLOC_INFO{6, 0, 0}));
        if (!bytes) return false;
        m_generalBlock = bytes;
        m_resourceObjects = reinterpret_cast<CResource**>(bytes);
        m_resourceData = reinterpret_cast<const S_TEXTURE_BINDING**>(bytes + arrays);
        m_resourceCount = resources;
    }

    m_highestFixedSlot = 0;
    for (std::uint32_t i = 0; i < m_resourceCount; ++i) {
        const std::uint32_t at = ResourceEntry(i);
        if (!at) continue;
        const auto slot = static_cast<std::int32_t>(image.U32(at + 24));
        // Keeps one past the highest slot below 16: slots 5, 2 and 20 leave 6. Negative slots fail
        // the second comparison.
        if (slot < 16 && slot >= static_cast<std::int32_t>(m_highestFixedSlot)) m_highestFixedSlot = static_cast<std::uint32_t>(slot) + 1;
    }
    return true;
}

// Returns the entry's offset in the image, or 0 for an empty place. `i` must be below the resource
// count.
std::uint32_t CGeneralShader::ResourceEntry(std::uint32_t i) const {
    const std::uint32_t offset = m_shaderFile->U32(m_resourceTable + 4 * i);
    return offset ? m_resourceTable + offset : 0;
}

void CGeneralShader::Apply() {
    const std::uint8_t* image = m_shaderFile ? m_shaderFile->Image() : nullptr;
    // Outside a pass the pass number is -1, which tests bit 31.
    const std::uint32_t passBit = 1u << (static_cast<std::uint32_t>(m_currentPass) & 31);
    for (std::uint32_t i = 0; i < m_resourceCount; ++i) {
        const std::uint32_t at = ResourceEntry(i);
        if (!at) continue;
        const std::uint8_t* e = image + at;
        const std::uint32_t flags = Le32(e);
        const auto key = static_cast<std::int32_t>(Le32(e + 4));
        const auto slot = static_cast<std::int32_t>(Le32(e + 24));
        // Drops entries not meant for this pass; pass 2, for example, tests bit 4.
        if (!(flags & passBit) || (e[20] & 0x30) || (flags & kNeverBind)) continue;
        // An entry with a fixed slot takes part only with its bind flag, and key 0 names nothing
        // to bind.
        if ((slot >= 0 && !(flags & kBindFixedSlot)) || key == 0) continue;
        // A negative key or one past the bank names no sampler.
        if (key < 0) continue;
        const std::uint32_t place = SamplerPlace(static_cast<std::uint32_t>(key));
        if (place >= kSamplerBankEntries) continue;
        // The key leads through the sampler bank to the texture slot. A stored null is passed on
        // too, which clears the pending texture.
        const std::uint32_t textureSlot = m_samplerBlock.banks[0][place].textureSlot;
        if (textureSlot < kShaderTextureSlots) m_pendingTextures[textureSlot] = m_resourceData[i];
    }
    // Runs last, once the pending textures are filled.
    CShader::Apply();
}

// The binding is a plain pointer; the reference on `object` keeps it valid.
void CGeneralShader::Hold(std::uint32_t i, const S_TEXTURE_BINDING* data, CResource* object) {
    m_resourceData[i] = data;
    ReplaceOwner(&m_resourceObjects[i], object);
}

// Goes through the whole list, since several entries can share a key and either of an entry's two
// keys may match.
void CGeneralShader::SetResource(std::uint32_t key, const S_TEXTURE_BINDING* data, CResource* object) {
    for (std::uint32_t i = 0; i < m_resourceCount; ++i) {
        const std::uint32_t at = ResourceEntry(i);
        if (!at) continue;
        if (m_shaderFile->U32(at + 4) == key || m_shaderFile->U32(at + 8) == key) Hold(i, data, object);
    }
}

// Gives the first match, or -1 for a null or unknown name. The comparison relies on Setup having
// found each name's terminator.
std::int32_t CGeneralShader::FindResource(const char* name) const {
    if (!name) return -1;
    for (std::uint32_t i = 0; i < m_resourceCount; ++i) {
        const std::uint32_t at = ResourceEntry(i);
        if (!at) continue;
        const char* own = reinterpret_cast<const char*>(m_shaderFile->Image() + at + m_shaderFile->U32(at + 28));
        if (std::strcmp(own, name) == 0) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// A null texture clears the binding and still returns true; false means the name is unknown.
bool CGeneralShader::SetResourceByName(const char* name, CDX11Texture* texture) {
    const std::int32_t i = FindResource(name);
    if (i < 0) return false;
    Hold(static_cast<std::uint32_t>(i), texture ? &texture->m_binding : nullptr, texture);
    return true;
}

bool CGeneralShader::SetResourceByName(const char* name, CTextureArray* textures, std::int32_t index) {
    const std::int32_t i = FindResource(name);
    if (i < 0) return false;
    CDX11Texture* texture = textures ? textures->Get(index) : nullptr;
    // The array is held as owner, not the texture taken from it. If that texture is missing, the
    // binding is null but the array stays referenced.
    Hold(static_cast<std::uint32_t>(i), texture ? &texture->m_binding : nullptr, textures);
    return true;
}

} // namespace fzgl
