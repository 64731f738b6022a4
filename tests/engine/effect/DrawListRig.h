#pragma once
// A primitive recorder and a small draw list over an identity view: what the tests of
// the kinds that draw through callbacks record single nodes into.
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/math/MathMatrix.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace effecttest {

struct DrawListRig {
    explicit DrawListRig(std::uint32_t vertexCapacity = 64) : vertices(vertexCapacity + 1), entries(9) {
        fzgl::InitEffectPrimitiveRecorder(&recorder);
        std::memset(static_cast<void*>(&list), 0, sizeof(list));
        list.vertices = vertices.data();
        list.vertexCapacity = vertexCapacity;
        list.entries = entries.data();
        list.entryCapacity = 8;
        fzgl::InstallPrimitiveFillTables(&list.view);
        Matrix44 view;
        Matrix44Identity(&view);
        fzgl::SetViewLightingBlock(&list.view, view);
    }
    // Records one node (the item a cull registered) with the user value `key`.
    void RecordNode(std::uint8_t* node, void* key = reinterpret_cast<void*>(0x1234)) {
        fzgl::S_EFFECT_NODE n{node, key, nullptr, 0.5f};
        list.frontCount = list.backCount = 0;
        fzgl::RecordEffectPrimitives(&recorder, &n, &list, list.entryCapacity);
    }
    fzgl::EffectPrimitiveRecorder recorder;
    fzgl::S_EFFECT_DRAW_LIST list;
    std::vector<fzgl::S_EFFECT_VERTEX> vertices;
    std::vector<fzgl::S_EFFECT_DRAW_ENTRY> entries;
};

} // namespace effecttest
