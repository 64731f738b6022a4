/*
 * Builds one contiguous byte image that element code can run on without loading an effect.
 * MakeElement works out the offsets, sizes the buffer once, then fills in links, attributes,
 * template and program. The image keeps offsets rather than pointers, so its accessors still work
 * after a copy or move, but a pointer they returned ends when the buffer is resized.
 */
#pragma once
// A particle element record built in memory: header and standard tail, then the
// template particle (its draw record), then the attribute program. Every attribute is
// absent until placed.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementRecord.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace elementtest {

constexpr std::uint32_t kRecordBytes = 600;

struct ElementImage {
    std::vector<std::uint8_t> bytes;
    std::uint32_t particleSize = 0;
    std::uint32_t templateAt = kRecordBytes;
    std::uint32_t programAt = 0;

    std::uint8_t* Element() { return bytes.data(); }
    std::uint8_t* Template() { return bytes.data() + templateAt; }
    std::uint8_t* Program() { return bytes.data() + programAt; }
};

// gap bytes of the template are left out after `split`.
inline ElementImage MakeElement(std::int32_t kind, std::uint32_t particleSize,
                                const std::vector<std::pair<std::uint32_t, std::int32_t>>& attributes,
                                const std::vector<std::pair<std::uint16_t, std::uint16_t>>& program,
                                std::int32_t split = 0x7FFFFFFF, std::int32_t gap = 0) {
    ElementImage image;
    image.particleSize = particleSize;
    const std::uint32_t templateBytes = particleSize - static_cast<std::uint32_t>(gap);
    // The program starts at the next multiple of 4: 130 stored template bytes take up 132, which
    // puts it at 732.
    image.programAt = image.templateAt + ((templateBytes + 3u) & ~3u);
    image.bytes.assign(image.programAt + 4 + 4 * program.size(), 0);
    std::uint8_t* e = image.bytes.data();
    fzgl::SetEffectU32(e, kRecordBytes);
    fzgl::SetEffectU32(e + fzgl::element::kKind, static_cast<std::uint32_t>(kind));
    // Links count from the link field itself, not from the start of the element, hence the
    // subtraction.
    fzgl::SetEffectU32(e + fzgl::element::kDrawRecordLink, image.templateAt - fzgl::element::kDrawRecordLink);
    fzgl::SetEffectU32(e + fzgl::element::kProgramLink, image.programAt - fzgl::element::kProgramLink);
    // All ones marks an absent attribute. This must run before the placed offsets are written, or
    // it would wipe them.
    for (std::uint32_t a = 0; a < fzgl::element::kAttributeCount; ++a)
        fzgl::SetEffectU32(e + fzgl::element::kAttributeOffsets + 4 * a, 0xFFFFFFFFu);
    for (const auto& [id, offset] : attributes)
        fzgl::SetEffectU32(e + fzgl::element::kAttributeOffsets + 4 * id, static_cast<std::uint32_t>(offset));
    fzgl::SetEffectU32(e + fzgl::element::kAttributeSplit, static_cast<std::uint32_t>(split));
    fzgl::SetEffectU32(e + fzgl::element::kAttributeShift, static_cast<std::uint32_t>(gap));
    // The template states the full particle size even when gap shortens its stored bytes.
    fzgl::SetEffectU32(image.Template(), particleSize);
    fzgl::SetEffectU32(image.Program(), static_cast<std::uint32_t>(program.size()));
    for (std::size_t i = 0; i < program.size(); ++i) {
        fzgl::SetEffectU16(image.Program() + 4 + 4 * i, program[i].first);
        fzgl::SetEffectU16(image.Program() + 6 + 4 * i, program[i].second);
    }
    return image;
}

} // namespace elementtest
