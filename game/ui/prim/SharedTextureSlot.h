#pragma once
// A program-wide slot several screens share for one archive texture: the screens'
// loading jobs fill it on the reading thread while the main thread waits, the main
// thread empties it. A load fills only an empty slot, so loading twice reads once.
#include "game/ui/prim/Prim.h"

#include <atomic>
#include <cstdint>

class SharedTextureSlot {
public:
    // Reads the file when the slot is empty; true when the slot then holds a texture.
    bool Load(std::uint32_t fileId);
    // Takes a texture made elsewhere into an empty slot; false (the texture left to the
    // caller) when the slot already holds one.
    bool Adopt(TextureList* texture);
    // Drops the slot's reference (the texture goes with its last one) and empties it.
    void Release();
    TextureList* Get() const { return m_texture.load(std::memory_order_acquire); }

private:
    std::atomic<TextureList*> m_texture{nullptr};
};
