// The family units that scripts spawn, gathered once from every script in use so the
// battle can prepare their types before the first script runs.
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/data/Archive.h"

const std::uint32_t* CGossipEventMgr::CollectScriptUnitNumbers() {
    if (m_scriptUnitCount != 0) return m_scriptUnits;
    IEventScriptServices& services = Services();
    std::uint32_t scripts[kScripts];
    const std::uint32_t listed = services.ListEventScriptsInUse(scripts, kScripts);
    std::int32_t main = 0, partner = 11;
    if (!GetMainCharacterNumber(&main, &partner)) partner = 11;
    // A buffer of its own: the running script's commands stay as they are.
    std::uint8_t* buffer = m_collectBytes;
    for (std::uint32_t n = 0; n < listed && n < kScripts && m_scriptUnitCount < kScriptUnits; ++n) {
        const std::uint32_t scriptNo = scripts[n];
        if (scriptNo >= kScripts || scriptNo >= m_container.GetCountHeld()) continue;
        const std::uint32_t size = m_container.GetItemSize(scriptNo);
        if (size == 0 || size > sizeof m_collectBytes) continue;
        const std::uint8_t* item = m_container.GetItem(scriptNo);
        if (item != nullptr) {
            for (std::uint32_t i = 0; i < size; ++i) buffer[i] = item[i];
        } else if (m_container.ReadItem(scriptNo, buffer, size) == nullptr) {
            continue;
        }
        const std::uint32_t count = size / EventCommand::kStoredSize;
        CArchive ar;
        if (!ar.Open(ArchiveMode::Read, count * EventCommand::kStoredSize, buffer)) continue;
        for (std::uint32_t i = 0; i < count; ++i) {
            EventCommand command;
            ResetEventCommand(command);
            SerializeEventCommand(command, ar);
            std::uint32_t number = 0xFFFFFFFFu;
            switch (command.GetOpcode()) {
            case 1: number = command.operands[0]; break;
            case 32:
            case 77: number = static_cast<std::uint32_t>(partner); break;
            case 75:
                if (command.operands[0] == 0) number = command.operands[1];
                break;
            default: break;
            }
            if (number >= 100 || m_scriptUnitCount >= kScriptUnits) continue;
            bool known = false;
            for (std::uint32_t k = 0; k < m_scriptUnitCount; ++k) known = known || m_scriptUnits[k] == number;
            if (!known) m_scriptUnits[m_scriptUnitCount++] = number;
        }
        ar.Close();
    }
    // Only an idle interpreter is reset: a running script keeps going.
    if (m_runState == kIdle) ResetRunState();
    return m_scriptUnits;
}
