#include "game/data/DataTable.h"

// Tables read their own resources once the packed-container accessor is linked in;
// until then a resource never loads.
bool LoadTableFromResource(IAllDataPolymorphism& /*table*/, std::uint32_t /*resourceId*/) { return false; }
