#pragma once
// The one check of an effect data image, run once per file when it is loaded (by the
// data resource and by the stream path of effect object creation), never per object or
// clone. After it the image is trusted: every container offset lies inside it, every
// child is a particle effect whose block lies inside it, and every block passes its
// own verification (links typed by their family, inside the block).
#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kEffectContainerRecordBytes = 84;

// Never writes the image (records of a damaged file may overlap). False refuses the
// whole file.
bool VerifyEffectImage(const std::uint8_t* image, std::uint64_t size);

} // namespace fzgl
