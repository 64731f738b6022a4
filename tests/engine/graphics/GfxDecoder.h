#pragma once
// Walks recorded words command by command by their lengths, as replay steps through
// a segment; replay's tests reuse it to read what recording wrote.
#include "engine/graphics/GraphicsCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gfxtest {

struct DecodedCommand {
    std::uint32_t op;
    std::vector<std::uint32_t> words; // the command word and its operands
    std::uint32_t High() const { return words[0] >> 16; }
    std::uint64_t Operand64(std::size_t at) const { return fzgl::GfxGet64(&words[at]); }
};

inline std::vector<DecodedCommand> DecodeWords(const std::uint32_t* begin, const std::uint32_t* end) {
    std::vector<DecodedCommand> out;
    while (begin < end) {
        const std::uint32_t length = fzgl::GfxCommandLength(begin, static_cast<std::uint64_t>(end - begin));
        if (length == 0) {
            ADD_FAILURE() << "no whole command at word 0x" << std::hex << *begin;
            break;
        }
        out.push_back({fzgl::GfxOpOf(*begin), std::vector<std::uint32_t>(begin, begin + length)});
        begin += length;
    }
    return out;
}

inline std::vector<std::uint32_t> OpsOf(const std::vector<DecodedCommand>& commands) {
    std::vector<std::uint32_t> ops;
    for (const DecodedCommand& c : commands) ops.push_back(c.op);
    return ops;
}

} // namespace gfxtest
