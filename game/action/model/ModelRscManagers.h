#pragma once
// The model and texture resource managers: six of each, one per resource kind
// (family, arms, weapon, item, monster, billboard). A model manager builds every model
// of its kind inside one shared memory of a fixed size, so a stage's model memory is
// bounded by its budget; texture contexts live in the graphics device's memory.
#include "engine/core/MemoryHeap.h"
#include "game/action/model/RscList.h"

#include <cstdint>

namespace fzgl {
class CModelData;
class CDX11TexContext;
class CMotionData2;
class CScene;
class IMemoryAllocator;
} // namespace fzgl

enum VESK_MODEL_RSC_ID : std::int32_t {};
enum VESK_TEXTURE_RSC_ID : std::int32_t {};

struct CVeskModelRscReadSet;
struct CVeskTextureRscReadSet;

template <class TData, class TReadSet>
struct CVeskRscDataTmpl {
    TData* data = nullptr;
    TReadSet* readSet = nullptr;
    // 0 in use, -1 free.
    std::int32_t readKind = -1;
};
using CVeskModelRscData = CVeskRscDataTmpl<fzgl::CModelData, CVeskModelRscReadSet>;
using CVeskTextureRscData = CVeskRscDataTmpl<fzgl::CDX11TexContext, CVeskTextureRscReadSet>;

// The engine readers over bytes in memory; null when the reader refuses them.
fzgl::CModelData* CreateModelDataFromMemory(const void* data, std::uint32_t size, fzgl::IMemoryAllocator* allocator);
// Every texture and mip level of a texture file, as one context with one reference
// owned by the caller; null without a device, for no bytes or bytes that are no
// texture file. The screens' texture lists are these contexts too.
fzgl::CDX11TexContext* CreateTexContextFromMemory(const void* data, std::uint64_t size);
fzgl::CMotionData2* CreateMotionFromMemory(const void* data, std::uint32_t size, fzgl::IMemoryAllocator* allocator);

// The scene whose shader slots built models are bound to (the view manager's scene);
// while none is set, binding waits.
void SetModelShaderScene(fzgl::CScene* scene);
fzgl::CScene* GetModelShaderScene();

class CVeskModelRscMgrBase : public CVeskRscListTmpl<CVeskModelRscData, VESK_MODEL_RSC_ID> {
public:
    ~CVeskModelRscMgrBase() override { Terminate(); }

    CVeskModelRscData* Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t readKind) override;
    void Destroy(CVeskModelRscData* record, std::int32_t id) override;
    // The kind's shared memory size and set-up.
    virtual void Setup(std::uint32_t modelCount, std::uint32_t readSetCount, const void* streamSet) = 0;
    // Binds every built, unbound model; false when a binding failed (not retried).
    virtual bool ResolveShaders();
    virtual fzgl::CModelData* FindModel(std::int32_t id) const;
    void Terminate();

    std::uint64_t GetSharedMemorySize() const { return m_sharedSize; }
    std::uint32_t GetModelCount() const { return m_modelCount; }
    std::uint32_t CountFreeRecords() const;
    fzgl::IMemoryAllocator* GetSharedAllocator() { return m_block != nullptr ? &m_allocator : nullptr; }

protected:
    void SetupShared(std::uint32_t modelCount, std::uint32_t readSetCount, std::uint64_t sharedBytes);
    CVeskModelRscData* TakeRecord();
    void DestroyRecord(CVeskModelRscData* record);

    void* m_block = nullptr;
    CVeskModelRscData* m_records = nullptr;
    std::uint32_t m_recordCount = 0;
    fzgl::CMemoryAllocator m_allocator;
    std::uint64_t m_sharedSize = 0;
    std::uint32_t m_modelCount = 0;
};

// Bit 1 of the action state flags: non-combat scenes (towns and camp).
class CVeskFamilyModelRscMgr;
class CVeskArmsModelRscMgr : public CVeskModelRscMgrBase {
public:
    void Setup(std::uint32_t modelCount, std::uint32_t, const void*) override { SetupShared(modelCount, 0, 262144); }
};
class CVeskWeaponModelRscMgr : public CVeskModelRscMgrBase {
public:
    void Setup(std::uint32_t modelCount, std::uint32_t readSets, const void*) override {
        SetupShared(modelCount, readSets, 131072);
    }
};
class CVeskItemModelRscMgr : public CVeskModelRscMgrBase {
public:
    void Setup(std::uint32_t modelCount, std::uint32_t, const void*) override { SetupShared(modelCount, 0, 51200); }
};
class CVeskMonsterModelRscMgr : public CVeskModelRscMgrBase {
public:
    void Setup(std::uint32_t modelCount, std::uint32_t readSets, const void*) override {
        SetupShared(modelCount, readSets, 512000);
    }
};

// Three copies of each billboard model, one per render buffer: a resource takes three
// records, so the manager holds at most a third of its model count.
class CVeskBillboardModelRscMgr : public CVeskModelRscMgrBase {
public:
    static constexpr std::uint32_t kCopies = 3;
    CVeskModelRscData* Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t readKind) override;
    void Destroy(CVeskModelRscData* record, std::int32_t id) override;
    void Setup(std::uint32_t modelCount, std::uint32_t readSets, const void*) override;
    bool ResolveShaders() override;
    fzgl::CModelData* FindModel(std::int32_t id) const override { return FindModelCopy(id, 0); }
    fzgl::CModelData* FindModelCopy(std::int32_t id, std::uint32_t copy) const;
};

class CVeskTextureRscMgrBase : public CVeskRscListTmpl<CVeskTextureRscData, VESK_TEXTURE_RSC_ID> {
public:
    ~CVeskTextureRscMgrBase() override { Terminate(); }
    CVeskTextureRscData* Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t readKind) override;
    void Destroy(CVeskTextureRscData* record, std::int32_t id) override;
    void Setup(std::uint32_t textureCount, std::uint32_t readSetCount);
    void Terminate();
    fzgl::CDX11TexContext* FindTexture(std::int32_t id) const;

private:
    CVeskTextureRscData* m_records = nullptr;
    std::uint32_t m_recordCount = 0;
};
class CVeskFamilyTextureRscMgr : public CVeskTextureRscMgrBase {};
class CVeskArmsTextureRscMgr : public CVeskTextureRscMgrBase {};
class CVeskWeaponTextureRscMgr : public CVeskTextureRscMgrBase {};
class CVeskItemTextureRscMgr : public CVeskTextureRscMgrBase {};
class CVeskMonsterTextureRscMgr : public CVeskTextureRscMgrBase {};
class CVeskBillboardTextureRscMgr : public CVeskTextureRscMgrBase {};
