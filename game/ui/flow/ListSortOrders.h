#pragma once
// The sort orders and value mappers the collection, quest, mail and exchange lists
// share. So far only the graphics settings' resolution mapper.
#include <cstdint>

// A resolution setting 0..6 as it stands; anything else as the largest resolution that
// fits the desktop.
std::uint32_t ResolutionSettingToIndex(std::int32_t setting);
