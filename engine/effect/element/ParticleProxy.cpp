/*
 * Gives the particles of an element proxies, moves them along and frees them.
 * SetElementParticleManager stores the manager and takes a table slot, and CreateParticleProxy
 * needs both before it makes a handle and keeps it in the particle's attribute 58.
 * UpdateParticleProxy then sends the particle's place to the proxy service, or frees the proxy
 * when the particle's state asks for it. A handle of zero means no proxy, which is what lets the
 * create, update and drop calls be repeated.
 */
#include "engine/effect/element/ParticleProxy.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ElementShared.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/element/ParticleManagerTable.h"
#include "engine/effect/element/ProxyShape.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"

#include <cstring>

namespace fzgl {

namespace {

namespace el = element;
constexpr std::uint32_t kProxyParamA = 424;
constexpr std::uint32_t kProxyParamB = 432;
constexpr std::uint32_t kProxyShape = 16; // the shape record inside a description
constexpr std::uint16_t kStateDropProxy = 0x20;
constexpr std::uint32_t kAttrWorld = 5, kAttrPosition = 6, kAttrHandle = 58, kAttrValueA = 59, kAttrValueB = 60;

IParticleManager* Manager(const std::uint8_t* element) {
    return ElementPointer<IParticleManager>(element, el::kParticleManager);
}
// Null when the element's particles don't carry the attribute, which shows as a negative offset.
std::uint8_t* Attr(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    const std::int32_t at = ElementAttributeOffset(element, id);
    return at < 0 ? nullptr : particle + at;
}

// Detach and free one handle, and zero it.
void FreeHandle(IParticleManager* manager, IParticleProxyService* service, std::uint8_t* handleAt) {
    // The handle is detached while it still names a proxy, then freed, and zeroed last so that a
    // later drop or release passes over it.
    const std::uint64_t handle = EffectU64(handleAt);
    manager->DetachProxy(handle);
    if (service) service->FreeProxy(handle);
    SetEffectU64(handleAt, 0);
}

} // namespace

void SetElementParticleManager(std::uint8_t* element, void* manager) {
    // Must run while the record still holds the old manager, because the handles are detached from
    // the manager found there.
    ReleaseParticleProxies(element, true);
    auto* next = static_cast<IParticleManager*>(manager);
    IParticleManager* old = Manager(element);
    // The new reference first: the same manager again must not reach zero between.
    if (next) next->AddRef();
    SetElementPointer(element, el::kParticleManager, next);
    if (old) old->Release();
    // An element whose kind has no proxy description keeps its manager but takes no slot.
    if (!next || !ElementOps(element).getProxyDesc(element)) return;
    CEffectParticleManagerTable* table = GetParticleManagerTable();
    // With no table, or a full one, the index becomes kNoParticleManager and CreateParticleProxy
    // makes nothing for this element.
    SetEffectU32(element + el::kManagerIndex, table ? RegisterParticleManager(table, element) : kNoParticleManager);
}

// Doesn't look at the slot index, so the answer is 1 even for an element that found the table
// full.
std::uint8_t ElementHasParticleManager(std::uint8_t* element) {
    return Manager(element) && ElementOps(element).getProxyDesc(element) ? 1 : 0;
}

std::uint32_t ElementProxyId(std::uint8_t* element) {
    const std::uint8_t* desc = ElementOps(element).getProxyDesc(element);
    return desc ? EffectU32(desc + 4) : 0xFFFFFFFFu;
}

void CreateParticleProxy(std::uint8_t* element, std::uint8_t* particle) {
    IParticleManager* manager = Manager(element);
    std::uint8_t* desc = manager ? ElementOps(element).getProxyDesc(element) : nullptr;
    std::uint8_t* handleAt = Attr(element, particle, kAttrHandle);
    if (!desc || !handleAt) return;
    // A full table left the element without an index: 0xFF in the state word would lead
    // the proxy's handle to slot 255, another element.
    const std::uint32_t index = EffectU32(element + el::kManagerIndex);
    if (index >= kParticleManagerSlots) return;
    // A particle that already has a proxy skips the making and only gets its place refreshed
    // below.
    if (EffectU64(handleAt) == 0) {
        IParticleProxyService* service = GetParticleProxyService();
        if (!service) return;
        SParticleLinks* links = ParticleLinks(particle);
        // The low byte keeps the state flags and the high byte takes the slot: state 0x0004 with
        // index 3 becomes 0x0304. The range test above keeps the index within 8 bits.
        links->state = static_cast<std::uint16_t>((links->state & 0xFFu) | (index << 8));
        const std::uint64_t handle = CreateProxyShapeProxy(desc + kProxyShape, index);
        if (handle == 0) return; // the thickness shape makes none
        service->RegisterProxy(handle, EffectU64(element + kProxyParamA), EffectU64(element + kProxyParamB), particle);
        SetEffectU64(handleAt, handle);
        // The two starting values are copied only when a proxy is made, so repeated calls leave
        // the particle's current values alone.
        if (std::uint8_t* a = Attr(element, particle, kAttrValueA)) std::memcpy(a, desc + 8, 4);
        if (std::uint8_t* b = Attr(element, particle, kAttrValueB)) std::memcpy(b, desc + 12, 4);
        manager->AttachProxy(handle);
    }
    // Places a new proxy at once. If the drop flag is already set, this call frees the proxy
    // again.
    UpdateParticleProxy(element, particle);
}

// Can be run on an element that is partly served: particles with a handle are only moved.
void CreateAllParticleProxies(std::uint8_t* element) {
    elementshared::ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) { CreateParticleProxy(element, particle); });
}

void UpdateParticleProxy(std::uint8_t* element, std::uint8_t* particle) {
    IParticleManager* manager = Manager(element);
    if (!manager) return;
    std::uint8_t* handleAt = Attr(element, particle, kAttrHandle);
    if (!handleAt || EffectU64(handleAt) == 0) return;
    IParticleProxyService* service = GetParticleProxyService();
    // Tested before the service, so a flagged particle loses its handle even when there is no
    // service to free it in.
    if (ParticleLinks(particle)->state & kStateDropProxy) {
        FreeHandle(manager, service, handleAt);
        return;
    }
    if (!service) return;
    const std::uint64_t handle = EffectU64(handleAt);
    const std::uint8_t* desc = ElementOps(element).getProxyDesc(element);
    // The world matrix is preferred; the plain position serves elements without that attribute, or
    // without a description.
    if (const std::uint8_t* world = Attr(element, particle, kAttrWorld); world && desc) {
        Matrix44 local, placed, at;
        std::memcpy(&placed, world, sizeof placed);
        GetProxyShapeLocalMatrix(desc + kProxyShape, &local);
        Matrix44Product(&at, &local, &placed); // the shape's place, then the particle's
        Quaternion q;
        // The rotation comes from the particle's matrix alone, while the position includes the
        // shape's offset. An unrotated, unscaled particle at (5,0,0) with a shape offset of
        // (0,1,0) sends (5,1,0).
        QuaternionFromMatrix(&q, &placed);
        service->SetProxyTransform(handle, at.m[3], &q.x);
    } else if (const std::uint8_t* position = Attr(element, particle, kAttrPosition)) {
        // On this path no rotation is sent and the shape's local offset isn't added.
        float p[4];
        std::memcpy(p, position, sizeof p);
        service->SetProxyPosition(handle, p);
    }
}

// Frees one particle's proxy whatever its state flags say. The element keeps its slot and manager,
// so CreateParticleProxy can make a new one.
void DropParticleProxy(std::uint8_t* element, std::uint8_t* particle) {
    IParticleManager* manager = Manager(element);
    std::uint8_t* handleAt = manager ? Attr(element, particle, kAttrHandle) : nullptr;
    if (handleAt && EffectU64(handleAt) != 0) FreeHandle(manager, GetParticleProxyService(), handleAt);
}

void ReleaseParticleProxies(std::uint8_t* element, bool unregister) {
    IParticleManager* manager = Manager(element);
    if (!manager || EffectU32(element + el::kManagerIndex) == kNoParticleManager) return;
    IParticleProxyService* service = GetParticleProxyService();
    // Attribute offsets belong to the element, so this one test lets the walk use Attr's result
    // without a null check.
    if (service && ElementAttributeOffset(element, kAttrHandle) >= 0)
        elementshared::ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
            std::uint8_t* handleAt = Attr(element, particle, kAttrHandle);
            if (EffectU64(handleAt) != 0) FreeHandle(manager, service, handleAt);
        });
    // The slot goes even without a service: a released element left in the table would
    // hold its slot for good.
    if (!unregister) return;
    if (CEffectParticleManagerTable* table = GetParticleManagerTable()) UnregisterParticleManager(table, element);
    // Marks the element as unregistered, so a second release returns at the top. A call with
    // unregister false leaves the index in place for further proxies.
    SetEffectU32(element + el::kManagerIndex, kNoParticleManager);
}

void ReleaseElementProxies(std::uint8_t* element) {
    // Comes first because it detaches the handles through the manager, which it leaves in the
    // record for the step below.
    ReleaseParticleProxies(element, true);
    // The element's reference on its manager goes with it.
    if (IParticleManager* manager = Manager(element)) {
        // Cleared before the release, so the record never points to a manager whose last reference
        // may be gone.
        SetElementPointer<IParticleManager>(element, el::kParticleManager, nullptr);
        manager->Release();
    }
}

} // namespace fzgl
