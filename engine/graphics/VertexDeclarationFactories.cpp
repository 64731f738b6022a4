// The device's shared declarations and input-layout sets.
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/ShaderReflection.h"

#include <cstring>
#include <new>

namespace fzgl {

// Identical element lists share one object: the hash and count narrow the search and the byte
// compare decides. The caller owns one reference whether the object is found or built. Search and
// insertion happen under one hold of the lock, so two threads cannot both add the same list.
CDX11VertexDeclaration* CDX11GraphicsDevice::CreateVertexDeclaration(const S_VERTEX_ELEMENT* elements,
                                                                     std::uint32_t count) {
    // An empty list is accepted even with null elements; 33 elements are refused because
    // m_elements has room for 32.
    if (count > kMaxVertexElements || (count && !elements)) return nullptr;
    const std::uint32_t hash = HashVertexElements(elements, count);
    plat::Lock lock(m_declarationLock);
    for (CDX11VertexDeclaration* d = m_declarations; d; d = d->m_next) {
        // One at count 0 is on its way out: this reference keeps it (see ForgetVertexDeclaration).
        if (d->m_hash != hash || d->m_elementCount != count) continue;
        if (std::memcmp(d->m_elements, elements, sizeof(S_VERTEX_ELEMENT) * count) != 0) continue;
        // A result of 1 means the count was 0 and a destroy is under way. The revival recorded
        // here makes ForgetVertexDeclaration return false once, so the object stays listed.
        if (AddRefLocked(d) == 1) ++d->m_revivals;
        return d;
    }
    void* block = m_allocator->AllocAlignedZeroed(sizeof(CDX11VertexDeclaration), 16, {kGraphicsObjectTag, 0, 0});
    if (!block) return nullptr;
    auto* declaration = new (block) CDX11VertexDeclaration;
    declaration->m_hash = hash;
    declaration->m_elementCount = count;
    if (count) std::memcpy(declaration->m_elements, elements, sizeof(S_VERTEX_ELEMENT) * count);
    // Collects the distinct streams in order of first use: elements on streams 0, 0, 1, 0 give
    // m_streams {0, 1} and m_streamCount 2.
    for (std::uint32_t e = 0; e < count; ++e) {
        const auto stream = static_cast<std::uint8_t>(elements[e].stream);
        bool known = false;
        for (std::uint32_t k = 0; k < declaration->m_streamCount && !known; ++k) known = declaration->m_streams[k] == stream;
        if (!known) declaration->m_streams[declaration->m_streamCount++] = stream;
    }
    declaration->m_refCount = 1;
    declaration->m_next = m_declarations;
    m_declarations = declaration;
    return declaration;
}

CDX11VertexDeclaration* CDX11GraphicsDevice::ExtendVertexDeclaration(const CDX11VertexDeclaration* declaration,
                                                                     const S_VERTEX_ELEMENT* extra,
                                                                     std::uint32_t extraCount) {
    // The sum is taken in 64 bits, since 4 + 0xFFFFFFFF would wrap to 3 in 32 bits and pass the
    // test.
    if (!declaration || declaration->m_elementCount + std::uint64_t{extraCount} > kMaxVertexElements) return nullptr;
    S_VERTEX_ELEMENT all[kMaxVertexElements];
    const std::uint32_t count = declaration->GetElements(all);
    if (extraCount) std::memcpy(all + count, extra, sizeof(S_VERTEX_ELEMENT) * extraCount);
    return CreateVertexDeclaration(all, count + extraCount);
}

// True tells the caller that the object is out of the list and may be freed; false means it must
// be left alone.
bool CDX11GraphicsDevice::ForgetVertexDeclaration(CDX11VertexDeclaration* declaration) {
    plat::Lock lock(m_declarationLock);
    // A creator took it again between the last release and this point: it lives on,
    // or, released once more meanwhile, the other destroy frees it.
    if (declaration->m_revivals) {
        --declaration->m_revivals;
        return false;
    }
    // Walking the links rather than the nodes lets the head be removed in the same way as a later
    // node.
    for (CDX11VertexDeclaration** link = &m_declarations; *link; link = &(*link)->m_next) {
        if (*link == declaration) {
            *link = declaration->m_next;
            break;
        }
    }
    // Layout entries are keyed by the declaration's address, so one left behind could answer for a
    // new declaration placed there.
    for (CDX11InputLayoutSet* set = m_layoutSets; set; set = set->m_next) set->RemoveDeclaration(declaration);
    return true;
}

CDX11InputLayoutSet* CDX11GraphicsDevice::AcquireInputLayoutSet(const plat::ShaderReflection& reflection) {
    plat::Lock lock(m_declarationLock);
    for (CDX11InputLayoutSet* set = m_layoutSets; set; set = set->m_next) {
        if (set->MatchesSignature(reflection)) {
            if (AddRefLocked(set) == 1) ++set->m_revivals;
            return set;
        }
    }
    const std::uint64_t count = reflection.inputs.size();
    if (count > 0xFFFFu) return nullptr;
    // The records follow the object in the same block, from the next multiple of 16: a size of 100
    // would give 112. One allocation thus holds both, and m_inputs needs no free of its own.
    const std::uint64_t head = (sizeof(CDX11InputLayoutSet) + 15) & ~std::uint64_t{15};
    auto* block = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(
        head + sizeof(S_INPUT_SIGNATURE_RECORD) * (count ? count : 1), 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    auto* set = new (block) CDX11InputLayoutSet;
    set->m_refCount = 1;
    set->m_allocator = m_allocator;
    set->m_inputCount = static_cast<std::uint32_t>(count);
    set->m_inputs = reinterpret_cast<S_INPUT_SIGNATURE_RECORD*>(block + head);
    for (std::uint32_t i = 0; i < count; ++i) {
        const plat::ShaderSignatureElement& input = reflection.inputs[i];
        set->m_inputs[i] = InputRecordOf(input.semanticName.c_str(), input.semanticIndex, input.systemValue, input.reg,
                                         input.componentType, input.mask, input.readWriteMask);
    }
    set->m_next = m_layoutSets;
    m_layoutSets = set;
    return set;
}

// Works as ForgetVertexDeclaration does: a recorded revival uses up this destroy and keeps the set
// listed.
bool CDX11GraphicsDevice::ForgetInputLayoutSet(CDX11InputLayoutSet* set) {
    plat::Lock lock(m_declarationLock);
    if (set->m_revivals) {
        --set->m_revivals;
        return false;
    }
    for (CDX11InputLayoutSet** link = &m_layoutSets; *link; link = &(*link)->m_next) {
        if (*link == set) {
            *link = set->m_next;
            break;
        }
    }
    return true;
}

// The count drops under the lock that AcquireInputLayoutSet holds while it looks for a set to
// share.
void CDX11GraphicsDevice::ReleaseInputLayoutSet(CDX11InputLayoutSet* set) {
    plat::Lock lock(m_declarationLock);
    ReleaseRefLocked(set);
}

} // namespace fzgl
