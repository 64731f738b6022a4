#pragma once
// A GL frame test over the generated character: the replaying device at the test's
// size with the character, its walk and the flat standard shader loaded.
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/engine/model/gl/CharacterFrameRig.h"

namespace gltest {

class CharacterGlFrame : public ReplayGlFrame {
protected:
    CharacterGlFrame(std::uint32_t frameWidth, std::uint32_t frameHeight) {
        width = frameWidth;
        height = frameHeight;
    }

    // Derived set-ups return at once when this one skipped or failed.
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frameSet.Load(gfx, system->m_allocator, "FrameSkinned.vs.hlsl");
        if (HasFatalFailure()) return;
        shader = frameSet.shader;
        character = frameSet.character;
        walk = frameSet.walk;
    }

    void TearDown() override {
        frameSet.Release();
        ReplayGlFrame::TearDown();
    }

    bool IsReady() const { return !IsSkipped() && !HasFatalFailure(); }

    CharacterFrameSet frameSet;
    fzgl::CShader* shader = nullptr;
    fzgl::CModelData* character = nullptr;
    fzgl::CMotionData2* walk = nullptr;
};

} // namespace gltest
