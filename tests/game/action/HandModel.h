#pragma once
// A model object over one mesh group built by hand, for the display lists' tests.
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "game/action/model/MainModelObject.h"
#include "tools/fixtures/HandMeshGroup.h"

#include <cstdint>
#include <vector>

// One model's mesh group built by hand: `opaque` opaque meshes then `translucent` ones,
// each with its shader slot.
struct HandModel {
    HandModel(std::vector<std::uint16_t> slots, std::uint32_t opaque, std::uint32_t cull = 0)
        : meshes(Meshes(slots, cull)), hand(meshes.data(), static_cast<std::uint32_t>(meshes.size()), opaque),
          groupPointer(hand.Group()), data(hand.Data()) {
        object.modelData = data;
    }
    ~HandModel() { object.modelData = nullptr; }
    const fzgl::S_MODEL_MESH* Mesh(std::size_t i) const { return &meshes[i]; }

    static std::vector<fzgl::S_MODEL_MESH> Meshes(const std::vector<std::uint16_t>& slots, std::uint32_t cull) {
        std::vector<fzgl::S_MODEL_MESH> built(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            built[i] = {};
            built[i].shaderIndex = slots[i];
            built[i].value = static_cast<std::uint8_t>(cull);
        }
        return built;
    }

    std::vector<fzgl::S_MODEL_MESH> meshes;
    fixtures::HandMeshGroup hand;
    fzgl::S_MODEL_MESH_GROUP* groupPointer = nullptr;
    fzgl::CModelData* data = nullptr;
    CVeskMainModelObject object;
};
