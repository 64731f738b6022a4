/*
 * Feeds generated file bytes through an in-memory stream into the model and motion loaders, which
 * get the fixture's own heap. SetUp notes the device's live object count and TearDown checks that
 * count and the heap, so a test must release what it loaded before this TearDown runs. A derived
 * fixture therefore calls this SetUp first and this TearDown last.
 */
#pragma once
// A graphics device over the null backend and a heap of its own for each model test:
// a refused file must leave both exactly as they were.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/MotionData.h"
#include "platform/gpu/GpuDevice.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <vector>

// One device, built on the first call, serves all tests of the process, so leftovers are judged
// against a baseline taken per test and not against zero.
inline fixtures::NullGraphics& ModelTestDevice() {
    static fixtures::NullGraphics device(64ull << 20);
    return device;
}

class ModelRig : public ::testing::Test {
protected:
    void SetUp() override {
        memory_.resize(64u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
        liveBefore_ = ModelTestDevice().gpu->LiveObjects();
    }
    void TearDown() override {
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
        EXPECT_EQ(ModelTestDevice().gpu->LiveObjects(), liveBefore_);
    }

    fzgl::CModelData* Load(const fixtures::Bytes& bytes) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CModelData::CreateModelData(&stream, ModelTestDevice().gfx, &heap_, nullptr);
    }
    fzgl::CModelData* Load(const fixtures::G1mModel& model) { return Load(fixtures::WriteG1m(model)); }

    fzgl::CMotionData2* LoadMotion(const fixtures::Bytes& bytes) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CMotionData2::CreateFromStream(&stream, &heap_);
    }
    fzgl::CMotionData2* LoadMotion(const fixtures::G2aMotion& motion) { return LoadMotion(fixtures::WriteG2a(motion)); }

    std::vector<std::uint8_t> memory_;
    fzgl::CSafeMemoryAllocator heap_;
    int liveBefore_ = 0;
};
