#pragma once
// An empty texture list to put in the HUD's sheet handles: sprites then take their
// definitions' coordinates (with no texture), which shows which definition a piece chose.
#include "engine/graphics/TextureContext.h"
#include "game/ui/prim/Prim.h"

#include <new>

inline TextureList* EmptyHudSheet() {
    alignas(TextureList) static unsigned char storage[sizeof(TextureList)];
    static TextureList* empty = new (storage) TextureList();
    return empty;
}
