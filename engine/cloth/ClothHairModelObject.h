#pragma once
// Model objects that carry cloth: each owns one cloth object set built from its model
// data and destroyed with it (different model data always means a new set), and the
// characters' object also owns its hair.
#include "engine/cloth/ClothObjectSet.h"
#include "engine/model/ExpressiveModelObject.h"
#include "engine/model/Hair.h"

#include <cstdint>
#include <type_traits>

namespace fzgl {

class CDX11GraphicsDevice;
class IMemoryAllocator;

template <class Base> class CClothModelObjectTemplate : public Base {
public:
    // True when a set now exists: the old one is destroyed first.
    bool CreateClothSet(IMemoryAllocator* allocator, std::uint32_t extraCapacity, bool doubleBuffered,
                        bool markBoneMaps) {
        DestroyClothSet();
        m_clothSet = CClothObjectSet::Create(this, this, allocator, extraCapacity, doubleBuffered, markBoneMaps);
        return m_clothSet != nullptr;
    }
    void DestroyClothSet() {
        CClothObjectSet::Destroy(m_clothSet);
        m_clothSet = nullptr;
    }
    // New model data: the set goes, the resources are set, a new set is built. The same
    // model data again keeps the set (and the resources).
    using Base::SetResources;
    void SetResources(IMemoryAllocator* allocator, CModelData* data, CResource* resource2, CResource* resource3,
                      CResource* resource4, std::uint32_t extraCapacity, bool doubleBuffered, bool markBoneMaps)
        requires(!std::is_base_of_v<CExpressiveModelObject, Base>)
    {
        if (!ChangesModel(data)) return;
        this->Base::SetResources(data, resource2, resource3, resource4);
        (void)CreateClothSet(allocator, extraCapacity, doubleBuffered, markBoneMaps);
    }
    void SetResources(IMemoryAllocator* allocator, CModelData* data, CResource* resource2, CResource* resource3,
                      CResource* resource4, CResource* expression, std::uint32_t extraCapacity, bool doubleBuffered,
                      bool markBoneMaps)
        requires(std::is_base_of_v<CExpressiveModelObject, Base>)
    {
        if (!ChangesModel(data)) return;
        this->Base::SetResources(data, resource2, resource3, resource4, expression);
        (void)CreateClothSet(allocator, extraCapacity, doubleBuffered, markBoneMaps);
    }
    void ReleaseResources() override {
        DestroyClothSet();
        Base::ReleaseResources();
    }
    CClothObjectSet* GetClothObjectSet() const { return m_clothSet; }

    CClothObjectSet* m_clothSet = nullptr;

private:
    // False when the object already holds this model data; else the old set is gone.
    bool ChangesModel(CModelData* data) {
        if (data == this->modelData && data != nullptr) return false;
        DestroyClothSet();
        return true;
    }
};

class CClothModelObject : public CClothModelObjectTemplate<CModelObject> {};
class CClothExpressiveModelObject : public CClothModelObjectTemplate<CExpressiveModelObject> {};

template <class Base> class CHairModelObjectTemplate : public Base {
public:
    // The object's own hair: one hair object per hair record of its model data, posed by
    // this object's joints (the hair's owner) and simulated from its own state. True when
    // one now exists; the old one is released first. A null allocator is the system's.
    bool CreateHair(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, std::uint32_t extraColliders,
                    bool buildExpansion) {
        ReleaseHair();
        m_hair = CHairManager::Create(device, this, allocator, extraColliders, buildExpansion);
        return m_hair != nullptr;
    }
    void ReleaseHair() {
        if (m_hair != nullptr) m_hair->Release();
        m_hair = nullptr;
    }
    CHairManager* GetHairObject() const { return m_hair; }
    // The hair goes before the cloth and the model data it reads.
    void ReleaseResources() override {
        ReleaseHair();
        Base::ReleaseResources();
    }

    CHairManager* m_hair = nullptr;
};

class CClothHairModelObject : public CHairModelObjectTemplate<CClothExpressiveModelObject> {
public:
    // Drops the link to another model object's skeleton (the object, the root matrix
    // it lent, the attach joint) and the cloth's driving pose with it.
    void UnlinkClothModelObject();
};

} // namespace fzgl
