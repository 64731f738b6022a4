#pragma once
// The default event scripts (file 6983): script 0 is the test battle's intro, script 1
// a short scene the battle asks for held, script 2 a long one to skip, script 3 the
// town event the story plays before scenario 2's battle, which tells the town's news
// in two headlines.
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kEventScriptEntry = 6983;
inline constexpr std::uint32_t kIntroEventScript = 0;
inline constexpr std::uint32_t kHeldEventScript = 1;
inline constexpr std::uint32_t kSkippableEventScript = 2;
inline constexpr std::uint32_t kStoryGossipEventScript = 3;
// The town event shows battle messages 2 and 3 (game text rows 3403 and 3404).
inline constexpr std::int32_t kStoryGossipFirstMessage = 2;

std::vector<std::uint8_t> BuildDefaultEventScripts();
bool WriteEventScripts(EntrySink& sink);

} // namespace datagen
