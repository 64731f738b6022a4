#pragma once
// Declares a fixed table that adds nothing to the template: the singleton class and
// its name. Tables with members or overrides of their own are written out by hand
// in the same shape.
#include "game/data/DataTable.h"
#include "game/data/Singleton.h"

#define OVT_FIX_TABLE(Class, Record, MaxRecords, MaxIds)                                   \
    class Class final : public IAllDataBase<Record, MaxRecords, MaxIds>, public ISingleton<Class> { \
    public:                                                                                 \
        const char* GetName() const override { return #Class; }                            \
    }
