#pragma once
// The text of a world-map message: its game-text row with what it names formatted in
// (a member's family name, a location's name, a battle's name, a location's notice).
#include <cstdint>

struct SWorldMapMessage;

constexpr std::uint32_t kWorldMapMessageBytes = 512;
// The start question's text, which its yes/no window answers.
constexpr std::int32_t kWorldMapStartQuestionRow = 3104;

// Answers the bytes written; a missing row or name leaves an empty text or name.
std::uint32_t FormatWorldMapMessage(const SWorldMapMessage& message, char* out, std::uint32_t capacity);
