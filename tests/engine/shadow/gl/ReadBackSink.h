#pragma once
// What a read-back of a render target writes, kept as bytes.
#include "engine/graphics/GfxOutputStream.h"

#include <cstdint>
#include <vector>

namespace shadowgltest {

struct ReadBackSink : fzgl::IGfxOutputStream {
    bool Write(const void* bytes, std::uint64_t size) override {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        data.insert(data.end(), b, b + size);
        return true;
    }
    std::vector<std::uint8_t> data;
};

}  // namespace shadowgltest
