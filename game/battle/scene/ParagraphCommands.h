#pragma once
// Paragraph commands: a stream of opcodes with fixed-length operands, executed one
// command at a time. Every operand is checked; a bad operand, a refused unit or a
// missing service makes the command do nothing while the stream still advances by the
// command's length.
#include <cstddef>
#include <cstdint>

struct SParagraphCameraPath;

// Stores playerIndex in *scratch, executes the command and answers the next one. An
// opcode that names no command does nothing and answers cmd itself.
std::int32_t* ExecuteEventCommand(std::uint32_t* scratch, std::int32_t* cmd, std::uint32_t playerIndex);
// The end of play, in its fixed order (the battle decided, groups stopped, targets
// dropped, talks flushed, conditions cleared, banners gone, input set).
void EndBattlePlay(bool keepInputOff);
// A message of the Korean and Traditional Chinese texts: the name stands for the
// text's first "%s", the rest is copied as it stands, so a text with more directives
// never reads past its one argument. Always terminated within capacity.
void FormatSubjectMessage(char* out, std::size_t capacity, const char* text, const char* name);
// View 0's fly-through along the request's path, colour preset 10, the view not
// kept; false when the camera cannot set it up.
bool StartParagraphCameraPath(const SParagraphCameraPath& request);
