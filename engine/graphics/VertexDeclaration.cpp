/*
 * Turns engine vertex elements into driver input layouts and caches the results. GetInputLayout
 * packs the per-stream flags into a slot number, tries a small hashed array, then falls back to
 * FindOrBuildLayout, which searches a list of declarations, each with its own list of slots, and
 * builds what is missing. The lists own the layouts, while the hashed array only borrows them.
 * Both know a declaration by its address, so RemoveDeclaration has to run before that address is
 * reused. The caches take no lock, so calls on one set must not overlap.
 */
#include "engine/graphics/VertexDeclaration.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/ObjectRelease.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/ShaderReflection.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// The row number is the usage value, so the order must not change. The two columns differ only for
// POSITION and DEPTH, whose second names are system-value semantics.
constexpr const char* kDeclSemantics[kNoVertexUsage][2] = {
    {"POSITION", "SV_Position"}, {"BLENDWEIGHT", "BLENDWEIGHT"}, {"BLENDINDICES", "BLENDINDICES"},
    {"NORMAL", "NORMAL"},        {"PSIZE", "PSIZE"},            {"TEXCOORD", "TEXCOORD"},
    {"TANGENT", "TANGENT"},      {"BINORMAL", "BINORMAL"},      {"TESSFACTOR", "TESSFACTOR"},
    {"POSITIONT", "POSITIONT"},  {"COLOR", "COLOR"},            {"FOG", "FOG"},
    {"DEPTH", "SV_Depth"},       {"SAMPLE", "SAMPLE"}};

using F = plat::GpuFormat;
// Indexed by the element's type value; the order is part of the declaration data's meaning.
constexpr F kDeclElementFormats[15] = {
    F::R32Float,     F::R32G32Float,        F::R32G32B32Float,    F::R32G32B32A32Float, F::R8G8Uint,
    F::R8G8B8A8Uint, F::R16G16Sint,         F::R16G16B16A16Sint,  F::R32G32Sint,        F::R32G32B32A32Sint,
    F::R16G16Float,  F::R16G16B16A16Float,  F::R10G10B10A2Unorm,  F::R8G8B8A8Unorm,     F::B8G8R8A8Unorm};

// The element's bytes as stored: two little-endian 16-bit values, then four bytes.
void DeclElementBytes(const S_VERTEX_ELEMENT& e, std::uint8_t out[8]) {
    // Going through an unsigned type keeps the shifts below free of sign bits. Offset 276 is
    // 0x0114 and is stored as 0x14, then 0x01.
    const auto stream = static_cast<std::uint16_t>(e.stream);
    const auto offset = static_cast<std::uint16_t>(e.offset);
    out[0] = static_cast<std::uint8_t>(stream & 0xFF);
    out[1] = static_cast<std::uint8_t>(stream >> 8);
    out[2] = static_cast<std::uint8_t>(offset & 0xFF);
    out[3] = static_cast<std::uint8_t>(offset >> 8);
    out[4] = e.type;
    out[5] = e.method;
    out[6] = e.usage;
    out[7] = e.usageIndex;
}

// Bit k holds the flag of the declaration's k-th stream, not of stream number k. With streams 0
// and 3 and flags 1 and 0, the result is 1. Flags of streams the declaration does not use are left
// out, so they cannot cause extra layouts.
std::uint32_t DeclSlotNumber(const CDX11VertexDeclaration& d, const std::uint32_t* perSlot) {
    std::uint32_t slot = 0;
    for (std::uint32_t k = 0; k < d.m_streamCount; ++k) slot |= (perSlot[d.m_streams[k]] & 1u) << k;
    return slot;
}

std::uint32_t DeclRecentIndex(const CDX11VertexDeclaration* declaration, std::uint32_t slot) {
    // Fibonacci hashing of the block address (16-byte aligned) and the slot number.
    const std::uint64_t key = (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(declaration)) >> 4) ^
                              (std::uint64_t{slot} << 40);
    // The product's top 8 bits are the best mixed ones. The mask works as a remainder only while
    // kRecentLayouts is a power of two, and more than 256 places could not be reached. Collisions
    // are harmless because GetInputLayout compares the full key.
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 56) & (CDX11InputLayoutSet::kRecentLayouts - 1);
}

// Releases the layouts along with the memory, so no borrowed pointer to them may be used
// afterwards.
void DeclFreeEntry(IMemoryAllocator* allocator, S_LAYOUT_ENTRY* entry) {
    for (S_LAYOUT_SLOT* s = entry->slots; s;) {
        S_LAYOUT_SLOT* next = s->next;
        if (s->layout) s->layout->Release();
        allocator->Free(s);
        s = next;
    }
    allocator->Free(entry);
}

} // namespace

// Sums each byte times a rising power of 31, wrapping at 32 bits. One element with stream 1 and
// all else zero gives 1 + 31 = 32. An empty list gives 0, and different lists can share a hash.
std::uint32_t HashVertexElements(const S_VERTEX_ELEMENT* elements, std::uint32_t count) {
    std::uint32_t hash = 0;
    std::uint32_t power = 1;
    for (std::uint32_t e = 0; e < count; ++e) {
        std::uint8_t bytes[8];
        DeclElementBytes(elements[e], bytes);
        for (std::uint32_t i = 0; i < 8; ++i) {
            // Bytes count as signed: 0xFF adds -1 times the power, not 255 times. Dropping the
            // int8 step would change the hash of declarations with bytes above 127.
            const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(bytes[i])));
            if (e == 0 && i == 0) hash += value; // the first byte counts once more
            power *= 31u;
            hash += value * power;
        }
    }
    return hash;
}

// The comparison is case-sensitive, and kNoVertexUsage means that no row matched. In column 0,
// "SV_Position" is therefore not found although "POSITION" is.
std::uint32_t UsageFromSemanticName(const char* name, std::uint32_t column) {
    for (std::uint32_t usage = 0; usage < kNoVertexUsage; ++usage) {
        if (std::strcmp(name, kDeclSemantics[usage][column & 1u]) == 0) return usage;
    }
    return kNoVertexUsage;
}

const char* VertexSemanticName(std::uint32_t usage, std::uint32_t column) {
    return usage < kNoVertexUsage ? kDeclSemantics[usage][column & 1u] : "";
}

plat::GpuFormat VertexElementFormat(std::uint32_t type) { return type < 15 ? kDeclElementFormats[type] : F::Unknown; }

// All eight bytes count, which is why InputRecordOf sets the last one to zero.
bool S_INPUT_SIGNATURE_RECORD::operator==(const S_INPUT_SIGNATURE_RECORD& other) const {
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

// Packs a signature element into bytes, so values above 255 lose their high bits. Names outside
// column 0 of the semantics table are stored as kNoVertexUsage, and FindOrBuildLayout later skips
// such inputs unless an element matches them.
S_INPUT_SIGNATURE_RECORD InputRecordOf(const char* semanticName, std::uint32_t semanticIndex,
                                       std::uint32_t systemValue, std::uint32_t reg, std::uint32_t componentType,
                                       std::uint32_t mask, std::uint32_t readWriteMask) {
    return {{static_cast<std::uint8_t>(UsageFromSemanticName(semanticName, 0)), static_cast<std::uint8_t>(semanticIndex),
             static_cast<std::uint8_t>(systemValue), static_cast<std::uint8_t>(reg),
             static_cast<std::uint8_t>(componentType), static_cast<std::uint8_t>(mask),
             static_cast<std::uint8_t>(readWriteMask), 0}};
}

// The caller must provide room for m_elementCount elements, as no capacity is passed in.
std::uint32_t CDX11VertexDeclaration::GetElements(S_VERTEX_ELEMENT* destination) const {
    std::memcpy(destination, m_elements, sizeof(S_VERTEX_ELEMENT) * m_elementCount);
    return m_elementCount;
}

void CDX11VertexDeclaration::Destroy() {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    // A false answer from the device ends the destruction here and leaves the object in place.
    // Without a device instance the object is returned directly.
    if (device && !device->ForgetVertexDeclaration(this)) return;
    ReturnObjectToDevice(this);
}

CDX11InputLayoutSet::~CDX11InputLayoutSet() {
    while (m_entries) {
        // Read before the entry is freed, since next lives inside it.
        S_LAYOUT_ENTRY* next = m_entries->next;
        DeclFreeEntry(m_allocator, m_entries);
        m_entries = next;
    }
}

void CDX11InputLayoutSet::Destroy() {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (device && !device->ForgetInputLayoutSet(this)) return;
    ReturnObjectToDevice(this);
}

// Compares the two signatures as unordered collections, so the inputs may be listed in any order.
bool CDX11InputLayoutSet::MatchesSignature(const plat::ShaderReflection& reflection) const {
    if (reflection.inputs.size() != m_inputCount) return false;
    // Marks records already paired, so duplicates need equally many partners. Stored A, A, B does
    // not match A, B, B: the second B finds no unused record.
    bool used[kMaxVertexElements * 2] = {};
    if (m_inputCount > sizeof(used)) return false;
    for (const plat::ShaderSignatureElement& input : reflection.inputs) {
        const S_INPUT_SIGNATURE_RECORD record =
            InputRecordOf(input.semanticName.c_str(), input.semanticIndex, input.systemValue, input.reg,
                          input.componentType, input.mask, input.readWriteMask);
        bool found = false;
        for (std::uint32_t i = 0; i < m_inputCount && !found; ++i) {
            if (!used[i] && m_inputs[i] == record) found = used[i] = true;
        }
        if (!found) return false;
    }
    return true;
}

// Returns a borrowed layout that the set keeps, or null on failure. A cached layout is returned
// without looking at shaderBytes, so the caller must pass a shader that fits this set's signature.
// perSlot must cover each stream number the declaration uses.
plat::GpuInputLayout* CDX11InputLayoutSet::GetInputLayout(const CDX11VertexDeclaration* declaration,
                                                          const std::uint32_t* perSlot, const void* shaderBytes,
                                                          std::size_t shaderSize) {
    if (!declaration) return nullptr;
    const std::uint32_t slotNumber = DeclSlotNumber(*declaration, perSlot);
    S_RECENT_LAYOUT& recent = m_recent[DeclRecentIndex(declaration, slotNumber)];
    if (recent.declaration == declaration && recent.slot == slotNumber && recent.layout) return recent.layout;
    plat::GpuInputLayout* layout = FindOrBuildLayout(declaration, slotNumber, perSlot, shaderBytes, shaderSize);
    // Failures are not remembered, so the next call tries again. An overwritten layout is not
    // lost, since the lists still hold it.
    if (layout) recent = {declaration, slotNumber, layout};
    return layout;
}

plat::GpuInputLayout* CDX11InputLayoutSet::FindOrBuildLayout(const CDX11VertexDeclaration* declaration,
                                                             std::uint32_t slotNumber, const std::uint32_t* perSlot,
                                                             const void* shaderBytes, std::size_t shaderSize) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device) return nullptr;
    S_LAYOUT_ENTRY* entry = m_entries;
    while (entry && entry->declaration != declaration) entry = entry->next;
    if (!entry) {
        entry = static_cast<S_LAYOUT_ENTRY*>(m_allocator->AllocZeroed(sizeof(S_LAYOUT_ENTRY), {kGraphicsObjectTag, 0, 0}));
        if (!entry) return nullptr;
        entry->declaration = declaration;
        // The entry is linked before a layout exists. If creation fails below, it stays without a
        // slot and the next call reuses it.
        entry->next = m_entries;
        m_entries = entry;
    }
    S_LAYOUT_SLOT* slot = entry->slots;
    while (slot && slot->slot != slotNumber) slot = slot->next;
    if (slot && slot->layout) return slot->layout;

    plat::GpuInputElement descs[kMaxVertexElements * 2];
    std::uint32_t count = 0;
    bool fed[kMaxVertexElements * 2] = {};
    const std::uint32_t inputs = m_inputCount < kMaxVertexElements * 2 ? m_inputCount : kMaxVertexElements * 2;
    // Each element describes at most one input, the first with its usage and usage index. Elements
    // the shader does not read are dropped.
    for (std::uint32_t e = 0; e < declaration->m_elementCount; ++e) {
        const S_VERTEX_ELEMENT& element = declaration->m_elements[e];
        for (std::uint32_t r = 0; r < inputs; ++r) {
            if (m_inputs[r].bytes[0] != element.usage || m_inputs[r].bytes[1] != element.usageIndex) continue;
            // A set flag means the stream advances per vertex. A clear one gives input class 1 and
            // step rate 1, which advances once per instance. The flag is looked up by stream
            // number here, unlike the packed bits of slotNumber.
            const bool perVertex = (perSlot[static_cast<std::uint8_t>(element.stream)] & 1u) != 0;
            descs[count++] = {VertexSemanticName(element.usage), element.usageIndex, VertexElementFormat(element.type),
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(element.stream)),
                              static_cast<std::uint32_t>(static_cast<std::uint16_t>(element.offset)),
                              perVertex ? 0u : 1u, perVertex ? 0u : 1u};
            fed[r] = true;
            break;
        }
    }
    // Inputs no element feeds read the first element's data.
    const std::uint32_t made = count;
    // The copy keeps the first element's format, stream, offset and step rate and changes only the
    // semantic. If only POSITION is declared, an unfed TEXCOORD input reads the position data.
    // With no matched element there is nothing to copy, so the loop does not run.
    for (std::uint32_t r = 0; made > 0 && r < inputs; ++r) {
        if (fed[r] || m_inputs[r].bytes[0] == kNoVertexUsage) continue;
        descs[count] = descs[0];
        descs[count].semanticName = VertexSemanticName(m_inputs[r].bytes[0]);
        descs[count].semanticIndex = m_inputs[r].bytes[1];
        ++count;
    }
    plat::GpuInputLayout* layout = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateInputLayout(descs, count, shaderBytes, shaderSize, &layout))) return nullptr;
    if (!slot) {
        slot = static_cast<S_LAYOUT_SLOT*>(m_allocator->AllocZeroed(sizeof(S_LAYOUT_SLOT), {kGraphicsObjectTag, 0, 0}));
        if (!slot) {
            // No list owns the layout yet, so it has to be released here or it would leak.
            layout->Release();
            return nullptr;
        }
        slot->slot = slotNumber;
        slot->next = entry->slots;
        entry->slots = slot;
    }
    slot->layout = layout;
    return layout;
}

// Drops everything cached for one declaration and reports whether the lists had an entry for it.
bool CDX11InputLayoutSet::RemoveDeclaration(const CDX11VertexDeclaration* declaration) {
    // Has to cover the whole array, because one declaration can hold several places under
    // different slot numbers. Left in, these pointers would dangle once DeclFreeEntry releases the
    // layouts.
    for (S_RECENT_LAYOUT& recent : m_recent) {
        if (recent.declaration == declaration) recent = {nullptr, 0, nullptr};
    }
    // Walking the links themselves lets the first entry be removed like any other. One match is
    // enough, as FindOrBuildLayout adds an entry only when none exists for the declaration.
    for (S_LAYOUT_ENTRY** link = &m_entries; *link; link = &(*link)->next) {
        if ((*link)->declaration != declaration) continue;
        S_LAYOUT_ENTRY* entry = *link;
        *link = entry->next;
        DeclFreeEntry(m_allocator, entry);
        return true;
    }
    return false;
}

} // namespace fzgl
