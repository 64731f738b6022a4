#pragma once
// A model record set up for instancing: one index stream, one instance stream of 48-byte
// records at slot 31, room for `capacity` instances; its contexts are made on the given
// device.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"

#include <cstdint>

struct InstancedModelRig {
    InstancedModelRig(fzgl::CDX11GraphicsDevice* device, std::uint16_t capacity, bool withIndexStream = true)
        : gfx(device) {
        const std::uint16_t indices[3] = {0, 1, 2};
        if (withIndexStream) indexBuffer.stream = gfx->CreateIndexStream(indices, sizeof indices, 1, 0);
        model->m_indexBufferCount = 1;
        model->m_indexBuffers = &indexBuffer;
        model->m_instanceStreamCount = 1;
        model->m_instanceStreams[0] = 31;
        model->m_instanceStrides[0] = 48;
        model->m_instanceCapacity = capacity;
    }
    ~InstancedModelRig() { fzgl::ReleaseRefLocked(model); }
    InstancedModelRig(const InstancedModelRig&) = delete;
    InstancedModelRig& operator=(const InstancedModelRig&) = delete;
    fzgl::CModelInstanceContext* Context(std::uint32_t extraCopies, std::uint32_t factorMinusOne = 0) {
        return fzgl::CModelInstanceContext::Create(gfx, model, 1, extraCopies, nullptr, factorMinusOne);
    }

    fzgl::CDX11GraphicsDevice* gfx;
    fzgl::S_MODEL_INDEX_BUFFER indexBuffer{0, nullptr};
    fzgl::CModelData* model = fzgl::CModelData::CreateEmpty(nullptr);
};
