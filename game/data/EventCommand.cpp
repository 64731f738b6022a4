/*
 * Empties an event command, so that GetOpcode reads 0xFFFF, and passes it through an archive,
 * operands first.
 */
#include "game/data/EventCommand.h"

#include "game/data/Archive.h"

void ResetEventCommand(EventCommand& command) {
    for (std::uint32_t& operand : command.operands) operand = 0;
    for (std::uint16_t& word : command.words) word = 0xFFFF;
}

void SerializeEventCommand(EventCommand& command, CArchive& ar) {
    SerializeFields(ar, command.operands, command.words);
}
