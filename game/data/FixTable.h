#pragma once
// Declares a fixed table that adds nothing to the template: the singleton class and
// its name. Tables with members or overrides of their own are written out by hand
// in the same shape, their instance declared extern before them (see IAllDataBase).
#include "game/data/DataTable.h"
#include "game/main/Singleton.h"

#define OVT_FIX_TABLE(Class, Record, MaxRecords, MaxIds)                                   \
    extern template class IAllDataBase<Record, std::int32_t, MaxRecords, MaxIds>;           \
    class Class final : public IAllDataBase<Record, std::int32_t, MaxRecords, MaxIds>, public ISingleton<Class> { \
    public:                                                                                 \
        /* The table's own Exists(id), not the singleton's Exists(). */                    \
        using IAllDataBase<Record, std::int32_t, MaxRecords, MaxIds>::Exists;              \
        const char* GetName() const override { return #Class; }                            \
    }
