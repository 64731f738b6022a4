#pragma once
// The markers the screens' small records start from and are reset to: none for an
// index, an id, a unit slot, a 16-bit id and a kind byte, an unset float and amount,
// and the whole scale.
#include <cstdint>

namespace Ui {

constexpr std::int32_t kNoIndex = -1;
constexpr std::uint32_t kNoUnitSlot = 536;
constexpr std::uint16_t kNoId16 = 0xFFFF;
constexpr std::uint8_t kNoKind = 255;
constexpr float kUnsetFloat = -1.0f;
constexpr std::int32_t kUnsetAmount = 0x7FFFFFFF;
constexpr float kWholeScale = 1.0f;

} // namespace Ui
