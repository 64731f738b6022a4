/*
 * Fills a fixed set of square BC5 textures with one image per placed model at each load.
 * CreateSlots must run first, since it makes both the slots and the default context; LoadBytes
 * then ranks the users, LoadSlotImage picks a slot for each, and UploadImage checks the file and
 * copies one mip level. A load sets inUse flags but clears none, so a slot stays taken until
 * ReleaseSlotImage or DestroySlot gives it back.
 */
#include "game/stage/StageTexturePool.h"
#include "game/stage/StageFileBytes.h"

#include "engine/core/Resource.h"
#include "engine/graphics/BufferLock.h"
#include "engine/graphics/G1tFile.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuContext.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageRecordStream.h"
#include "source/system/GraphicsLock.h"
#include "source/system/SystemHeap.h"
#include "source/system/TexturePackView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kPoolPackageBase = 566;
constexpr float kEqualDiagonals = 1.1920929e-5f;

// Reads little-endian byte by byte, so p needs no alignment. The top byte is widened to unsigned
// first, because shifting 128 or more left by 24 would overflow an int.
std::uint32_t PoolWordU32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

CStageTexturePool::~CStageTexturePool() {
    ReleaseAll();
    for (StageTextureSlot& slot : m_slots) DestroySlot(slot);
}

// Releases in order of dependence: the context points at the descriptor, and what the descriptor
// copies is kept alive by the texture. The slot ends up empty with size 0, so a second call does
// nothing.
void CStageTexturePool::DestroySlot(StageTextureSlot& slot) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (slot.context != nullptr) fzgl::ReleaseRefLocked(slot.context);
    if (slot.descriptor != nullptr && device != nullptr) device->FreeDeviceBlock(slot.descriptor);
    if (slot.texture != nullptr) fzgl::ReleaseRefLocked(slot.texture);
    slot = StageTextureSlot{};
}

// Afterwards either all three parts exist or none does. The size is kept in both cases, so a slot
// that failed still tells which range it belongs to.
void CStageTexturePool::CreateSlot(StageTextureSlot& slot, std::uint32_t size) {
    DestroySlot(slot);
    slot.size = size;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    LockGraphics();
    slot.texture = device->CreateShaderTexture(size, size, 1, kFormat, 0);
    slot.descriptor = static_cast<fzgl::S_TEXTURE_BINDING*>(device->AllocateBindingRecord());
    slot.context = device->CreateTexContext(1);
    UnlockGraphics();
    if (slot.texture == nullptr || slot.descriptor == nullptr || slot.context == nullptr) {
        DestroySlot(slot);
        slot.size = size;
        return;
    }
    // The copy holds no references of its own: the slot's texture keeps them.
    fzgl::CopyBindingRecord(slot.texture->m_binding, *slot.descriptor);
    // The context binds the slot's own record, so the slot shows a new image as soon as the
    // texture is filled, without touching the context.
    slot.context->m_slots[0] = slot.descriptor;
}

void CStageTexturePool::CreateSlots() {
    std::uint32_t size = 512;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        // The halving points must match kRangeEnds, or FindFreeSlot would search the wrong sizes:
        // 192 slots of 512, 512 of 256, 1024 of 128, 1024 of 64 and 2048 of 32, 4800 together.
        if (i == 192 || i == 704 || i == 1728 || i == 2752) size /= 2;
        CreateSlot(m_slots[i], size);
    }
    if (m_default == nullptr) {
        if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) {
            LockGraphics();
            m_default = device->CreateTexContext(1);
            UnlockGraphics();
        }
    }
}

void CStageTexturePool::ReleaseAll() {
    if (m_default != nullptr) fzgl::ReleaseRefLocked(m_default);
    m_default = nullptr;
    for (StageTextureSlot& slot : m_slots) DestroySlot(slot);
}

// Users hold the context, not the view, so a change here also reaches models that were given the
// default earlier. Only the pointer is stored, and before CreateSlots the result is null.
fzgl::CDX11TexContext* CStageTexturePool::SetDefaultTexture(fzgl::S_TEXTURE_BINDING* view) {
    if (m_default != nullptr) m_default->m_slots[0] = view;
    return m_default;
}

StageTextureSlot* CStageTexturePool::FindFreeSlot(std::uint32_t size) {
    if (size < 32 || size > 512) return nullptr;
    // Level 0 is size 32 and level 4 is 512, counting against the order of the slots: 128 halves
    // twice, so level 2 searches slots 704 to 1727.
    std::uint32_t level = 0;
    for (std::uint32_t s = size; s > 32; s /= 2) ++level;
    for (std::uint32_t i = kRangeEnds[level + 1]; i < kRangeEnds[level]; ++i)
        if (m_slots[i].inUse == 0) return &m_slots[i];
    return nullptr;
}

bool CStageTexturePool::UploadImage(StageTextureSlot& slot, const std::uint8_t* file, std::uint64_t fileSize,
                                    std::uint32_t skip, std::uint32_t index) {
    TexturePackView view(file, fileSize);
    const std::uint8_t* entry0 = view.GetEntry(0);
    if (entry0 == nullptr || index >= view.GetTextureCount()) return false;
    // Bits 4 to 7 hold the level count, bits 16 to 19 and 20 to 23 the base-two logarithms of
    // width and height.
    const std::uint32_t h = PoolWordU32(entry0);
    const std::uint32_t width = 1u << ((h >> 16) & 15u), height = 1u << ((h >> 20) & 15u);
    if (width != height) return false;
    // A 1024 image with skip 1 gives 512 and fits only a slot of 512.
    const auto edge = static_cast<std::uint32_t>(static_cast<float>(width) / std::pow(2.0f, static_cast<float>(skip)));
    if (edge != slot.size || skip >= ((h >> 4) & 15u)) return false;
    // The image itself must be a 2D BC5 texture whose levels down to `skip` lie in the
    // file: the slot is filled from exactly one level's bytes.
    const std::uint8_t* entry = view.GetEntry(index);
    const std::uint8_t* pixels = view.GetEntryPixels(index);
    if (entry == nullptr || pixels == nullptr || slot.texture == nullptr) return false;
    const fzgl::S_G1T_SHAPE shape = fzgl::G1tShapeOf(PoolWordU32(entry));
    if (shape.kind != 0 || shape.code != kFormat || shape.log2Width != shape.log2Height ||
        (1u << shape.log2Width) != width || skip >= shape.mips)
        return false;
    const fzgl::S_TEXTURE_FORMAT& format = fzgl::GetTextureFormat(shape.code);
    // The levels lie one after another from the largest, so the wanted one starts after the summed
    // file sizes of those skipped.
    std::uint64_t offset = 0;
    for (std::uint32_t level = 0; level < skip; ++level)
        offset += fzgl::G1tImageSize(std::max(width >> level, 1u), std::max(width >> level, 1u), format.bits,
                                     format.block).fileBytes;
    const fzgl::S_G1T_IMAGE image = fzgl::G1tImageSize(edge, edge, format.bits, format.block);
    const std::uint64_t available = static_cast<std::uint64_t>(file + fileSize - pixels);
    // The offset is tested first because the subtraction is unsigned and would wrap. File and
    // device sizes must agree since the bytes go to the device unconverted.
    if (offset > available || image.fileBytes > available - offset || image.fileBytes != image.deviceBytes)
        return false;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    plat::GpuResource* resource = slot.texture->m_binding.m_resource;
    if (device == nullptr || resource == nullptr) return false;
    {
        fzgl::CDeviceContextLock lock(device);
        device->m_deviceContext->UpdateSubresource(resource, 0, nullptr, pixels + offset, image.rowPitch,
                                                   static_cast<std::uint32_t>(image.deviceBytes));
    }
    // Set only after the copy, so an image that fails leaves the slot free for the next.
    slot.inUse = 1;
    return true;
}

fzgl::CDX11TexContext* CStageTexturePool::LoadSlotImage(const std::uint8_t* file, std::uint64_t fileSize) {
    TexturePackView view(file, fileSize);
    const std::uint8_t* entry = view.GetEntry(0);
    if (entry == nullptr) return nullptr;
    const std::uint32_t h = PoolWordU32(entry);
    std::uint32_t size = 1u << ((h >> 16) & 15u);
    const std::uint32_t levels = (h >> 4) & 15u;
    std::uint32_t skip = 0;
    StageTextureSlot* slot = FindFreeSlot(size);
    // Sizes above 512 find no slot and simply halve on: a 2048 image reaches 512 at skip 2,
    // provided it has at least three levels. An image with a single level has no fallback.
    for (std::uint32_t k = 1; slot == nullptr && k < levels; ++k) {
        size /= 2;
        skip = k;
        slot = FindFreeSlot(size);
    }
    if (slot == nullptr) return nullptr;
    return UploadImage(*slot, file, fileSize, skip, 0) ? slot->context : nullptr;
}

bool CStageTexturePool::Load(std::uint32_t stageId, StageTexturePoolUser* users, std::uint32_t userCount) {
    return ParseStageFile(GetStageFileId(static_cast<std::int32_t>(stageId), kPoolPackageBase),
                          [&](std::uint8_t* bytes, std::uint32_t size) { return LoadBytes(bytes, size, users, userCount); });
}

bool CStageTexturePool::LoadBytes(std::uint8_t* bytes, std::uint64_t size, StageTexturePoolUser* users,
                                  std::uint32_t userCount) {
    if (bytes == nullptr) return false;
    CPackedContainer package;
    (void)package.Attach(0, bytes, size);
    const std::uint32_t n = std::min(package.GetCountHeld(), kSlots);
    StageTexturePoolUser** list = nullptr;
    if (userCount > 0) {
        list = static_cast<StageTexturePoolUser**>(SystemHeapAllocAligned(16, sizeof(void*) * std::uint64_t{userCount}));
        if (list == nullptr) return false;
    }
    std::uint32_t listed = 0;
    for (std::uint32_t i = 0; i < userCount; ++i) {
        StageTexturePoolUser& user = users[i];
        // Such a user keeps whatever context it already has.
        if (user.poolTextureIndex < 0) continue;
        if (static_cast<std::uint32_t>(user.poolTextureIndex) < n) list[listed++] = &user;
        else user.poolTexture = m_default;
    }
    // Largest first; within 1.1920929e-5 of each other the larger image number first.
    std::stable_sort(list, list + listed, [](const StageTexturePoolUser* a, const StageTexturePoolUser* b) {
        if (std::fabs(a->diagonal - b->diagonal) > kEqualDiagonals) return a->diagonal > b->diagonal;
        return a->poolTextureIndex > b->poolTextureIndex;
    });
    for (std::uint32_t i = 0; i < listed; ++i) {
        // Users that name the same image each take a slot of their own.
        const auto item = static_cast<std::uint32_t>(list[i]->poolTextureIndex);
        fzgl::CDX11TexContext* context = LoadSlotImage(package.GetItem(item), package.GetItemSize(item));
        list[i]->poolTexture = context != nullptr ? context : m_default;
    }
    if (list != nullptr) SystemHeapFree(list);
    return true;
}

std::uint32_t CStageTexturePool::CountSlotsInUse() const {
    std::uint32_t n = 0;
    for (const StageTextureSlot& slot : m_slots) n += slot.inUse;
    return n;
}

std::uint32_t CStageTexturePool::CountCreatedSlots() const {
    std::uint32_t n = 0;
    for (const StageTextureSlot& slot : m_slots) n += slot.texture != nullptr ? 1 : 0;
    return n;
}
