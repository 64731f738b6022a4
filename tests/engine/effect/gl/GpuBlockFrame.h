#pragma once
// What the GPU particle tests on the OpenGL backend share: a frame recorded around the
// effect block's buffer (bound as the programs' first view) and replayed, and a buffer
// read back as words or floats.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/HairCommands.h"
#include "engine/graphics/ReplayState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gpublockframe {

template <typename Record>
void RecordBlockFrame(fzgl::CDX11GraphicsDevice* gfx, fzgl::CDX11Buffer* block, Record record) {
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    fzgl::hair::PutBufferView(gfx, 5, 0, block);
    record();
    fzgl::hair::PutBufferView(gfx, 5, 0, nullptr);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

template <typename T>
std::vector<T> ReadBack(fzgl::CDX11Buffer* buffer) {
    void* data = nullptr;
    const std::uint32_t size = buffer->Lock(&data, 0, 0, 0);
    std::vector<T> out(size / sizeof(T));
    if (data) std::memcpy(out.data(), data, out.size() * sizeof(T));
    buffer->Unlock();
    return out;
}

} // namespace gpublockframe
