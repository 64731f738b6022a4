#pragma once
// Straight strands that keep still on a GL device: the hair test model of the given
// strands without gravity, made into model data and a hair object on its attachment,
// and one step simulated and tessellated in a frame of its own, which leaves them where
// they are. Released object first, then the model, the simulator and the tessellator.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/model/HairSimulator.h"
#include "engine/model/HairTessellator.h"
#include "engine/model/ModelData.h"
#include "tests/engine/model/HairFixture.h"
#include "tools/fixtures/G1mWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace hairtest {

struct StillHairGl {
    fzgl::CHairSimulator* simulator = nullptr;
    fzgl::CHairTessellator* tessellator = nullptr;
    fzgl::CModelData* model = nullptr;
    fzgl::CHairObject* hair = nullptr;
    Attachment attachment;

    void Make(fzgl::CDX11GraphicsDevice* gfx, fzgl::IMemoryAllocator* allocator, const std::vector<Strand>& strands) {
        simulator = fzgl::CHairSimulator::Create(gfx, nullptr);
        tessellator = fzgl::CHairTessellator::Create(gfx, nullptr);
        ASSERT_TRUE(simulator && tessellator);
        Constants still;
        still.gravity = 0.0f;
        const fixtures::Bytes bytes = fixtures::WriteG1m(Model(strands, still));
        fzgl::CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
        model = fzgl::CModelData::CreateModelData(&stream, gfx, allocator, nullptr);
        ASSERT_NE(model, nullptr);
        hair = fzgl::CHairObject::Create(gfx, model, 0, &attachment, allocator, 0, false);
        ASSERT_NE(hair, nullptr);
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        hair->Simulate(gfx, 1.0f / 60.0f, simulator, tessellator, Vector4{0, 0, 0, 1});
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
    }
    void Release() {
        if (hair) hair->Release();
        if (model) fzgl::ReleaseRefLocked(model);
        if (simulator) simulator->Release();
        if (tessellator) tessellator->Release();
        hair = nullptr;
        model = nullptr;
        simulator = nullptr;
        tessellator = nullptr;
    }
};

} // namespace hairtest
