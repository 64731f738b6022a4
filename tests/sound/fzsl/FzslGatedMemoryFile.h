#pragma once
#include "platform/Thread.h"
#include "sound/fzsl/device/FzslStrFile.h"
#include "tools/fixtures/StreamAudioWriters.h"

#include <gtest/gtest.h>

#include <atomic>

namespace fzsl_test {

// A memory stream file whose first head look can be held until the test lets it go,
// so a start can be caught while the channel's thread is inside it.
class GatedMemoryFile : public fzsl::CFzslStrFile {
public:
    explicit GatedMemoryFile(fixtures::Bytes b) : bytes(std::move(b)) {
        EXPECT_EQ(OpenMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), 0);
    }
    ~GatedMemoryFile() override { Close(nullptr); }
    const std::uint8_t* GetMemoryPointer(std::uint64_t offset) const override {
        if (armed.exchange(false)) {
            entered.store(true);
            while (!open.load()) plat::YieldThread();
        }
        return fzsl::CFzslStrFile::GetMemoryPointer(offset);
    }
    void OnClosed() override { closed.fetch_add(1); }
    fixtures::Bytes bytes;
    mutable std::atomic<bool> armed{false}, entered{false}, open{false};
    std::atomic<int> closed{0};
};

} // namespace fzsl_test
