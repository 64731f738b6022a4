#pragma once
// The game's registry over the scene's 138 named global slots. Game code registers a
// shader under a slot id (the table takes over the caller's reference), keeps the entry
// index, and binds the entry into the scene's slot when its pass begins; a mesh whose
// material names a slot then draws with whatever shader is bound there.
#include <cstdint>

namespace fzgl {
class CScene;
class CShader;
} // namespace fzgl

class CGlobalTextureTable {
public:
    static constexpr std::uint32_t kEntries = 256;
    // A registration that found every entry taken.
    static constexpr std::uint32_t kFull = kEntries;
    // A registration of no object.
    static constexpr std::uint32_t kNoObject = 0xFFFFFFFFu;
    static constexpr std::uint32_t kSlotCount = 138;
    // The slot id of an entry that has no slot.
    static constexpr std::uint32_t kNoSlot = kSlotCount;
    // Before Initialize every entry's slot id is this.
    static constexpr std::uint32_t kUninitialized = 0xFFFFFFFFu;

    CGlobalTextureTable();

    // Names the scene's 138 slots in order and empties every entry.
    void Initialize(fzgl::CScene* scene);
    // Unbinds every slot, gives back every registered object and forgets the scene.
    void Terminate();
    // The first free entry, kFull when none is free (the caller keeps its reference
    // then), kNoObject for a null object. Nothing is bound yet.
    std::uint32_t Register(std::uint32_t slotId, fzgl::CShader* object);
    // Unbinds the entry's slot and empties the entry; its object is released only when
    // asked. Entries past the table are ignored.
    void Unregister(std::uint32_t entry, bool release);
    // The entry's object into its slot of the scene (which takes its own reference).
    void Bind(std::uint32_t entry);
    fzgl::CShader* Get(std::uint32_t entry) const { return entry < kEntries ? m_objects[entry] : nullptr; }
    std::uint32_t GetSlotId(std::uint32_t entry) const { return entry < kEntries ? m_slotIds[entry] : kNoSlot; }
    // The entry registered under the slot id, kFull for none.
    std::uint32_t Find(std::uint32_t slotId) const;
    fzgl::CScene* GetScene() const { return m_scene; }
    // The objects by entry (the 257th entry, the override, stays empty).
    fzgl::CShader* const* GetShaders() const { return m_objects; }

    // The name of slot `slot` (0..137), null past them.
    static const char* SlotName(std::uint32_t slot);
    // The first slot of that name, kNoSlot for a name no slot has.
    static std::uint32_t FindSlot(const char* name);

private:
    void BindSlot(std::uint32_t slotId, fzgl::CShader* object);

    fzgl::CScene* m_scene = nullptr;
    std::uint32_t m_slotIds[kEntries];
    fzgl::CShader* m_objects[kEntries + 1] = {};
};
