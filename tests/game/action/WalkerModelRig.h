#pragma once
// The walking character's model and motions loaded for a model test: a null graphics
// device (with the engine system object it brings) and a heap of the test's own, both
// gone when the test ends, so the tests after it make their own system object.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/MotionData.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/WalkerRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class WalkerModelRig : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_unique<fixtures::NullGraphics>(32ull << 20);
        memory_.resize(16u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
        model_ = LoadModel(fixtures::WriteG1m(fixtures::WalkerModel()));
        motion_ = LoadMotion(fixtures::WalkerMotion());
        ASSERT_NE(model_, nullptr);
        ASSERT_NE(motion_, nullptr);
    }
    void TearDown() override {
        if (motion_ != nullptr) fzgl::ReleaseRefLocked(motion_);
        if (model_ != nullptr) fzgl::ReleaseRefLocked(model_);
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
        device_.reset();
    }
    fzgl::CModelData* LoadModel(const fixtures::Bytes& bytes) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CModelData::CreateModelData(&stream, device_->gfx, &heap_, nullptr);
    }
    fzgl::CMotionData2* LoadMotion(const fixtures::G2aMotion& motion) {
        const fixtures::Bytes bytes = fixtures::WriteG2a(motion);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CMotionData2::CreateFromStream(&stream, &heap_);
    }

    std::unique_ptr<fixtures::NullGraphics> device_;
    std::vector<std::uint8_t> memory_;
    fzgl::CSafeMemoryAllocator heap_;
    fzgl::CModelData* model_ = nullptr;
    fzgl::CMotionData2* motion_ = nullptr;
};
