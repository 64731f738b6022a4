#pragma once
// An engine lock object: a counted owner of one re-entrant critical section. Users
// enter and leave the section directly.
#include "engine/core/Resource.h"
#include "platform/Sync.h"

namespace fzgl {

class CDX11CriticalSection final : public CSafeResource {
public:
    void Destroy() override;

    plat::CriticalSection m_section;
};

} // namespace fzgl
