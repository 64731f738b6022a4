#pragma once
// One view's actor list as the recording benchmarks draw it: begun, `count` objects added
// in two depth buckets, built, and drawn by the list drawer through the shader table into
// what is bound; true when every object was listed.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/Shader.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/PrimSetDisplayList.h"
#include "game/action/model/PrimSetListDrawer.h"
#include "game/action/model/SceneCoordinatorCloth.h"

#include <cstdint>

namespace benchshader {

inline bool DrawActorList(CPrimSetDisplayList& list, CVeskMainModelObject* objects, std::uint32_t count,
                          fzgl::CDX11GraphicsDevice* gfx, fzgl::CShader** shaders) {
    if (!list.Begin()) return false;
    for (std::uint32_t c = 0; c < count; ++c) {
        if (!list.Add(&objects[c], c & 1, CPrimSetDisplayList::kSplit, 0, 0, nullptr)) return false;
    }
    list.Build(false);
    SPrimSetScene scene;
    scene.context = gfx;
    scene.shaders = shaders;
    scene.noColourChange = true;
    SPrimSetDrawWork work;
    DrawPrimitiveSetList(scene, list.GetOpaqueTotal(), list.GetEntries(), work, false);
    if (scene.current) scene.current->End();
    return list.GetOpaqueTotal() == count;
}

} // namespace benchshader
