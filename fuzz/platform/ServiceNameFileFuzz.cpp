// The platform service's achievement file over arbitrary bytes: whatever the bytes,
// the set holds only plain names within its capacity, each once.
#include "fuzz/FuzzTarget.h"

#include "platform/PlatformServiceNameSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Refills one static set from each input, then reads it back through Count and At, aborting on the
// first name that breaks a rule. The set outlives the call, so it has to be cleared before
// parsing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::ServiceNameSet names;
    names.Clear();
    plat::ParseServiceNameFile(reinterpret_cast<const char*>(data), size, names);
    if (names.Count() < 0 || names.Count() > plat::ServiceNameSet::kCapacity) std::abort();
    for (int i = 0; i < names.Count(); ++i) {
        const char* name = names.At(i);
        const std::size_t len = std::strlen(name);
        if (len == 0 || len > plat::ServiceNameSet::kMaxName) std::abort();
        for (std::size_t c = 0; c < len; ++c)
            if (static_cast<unsigned char>(name[c]) <= 0x20 || static_cast<unsigned char>(name[c]) >= 0x7F) std::abort();
        // Comparing with the earlier names only is enough to meet each pair once.
        for (int j = 0; j < i; ++j)
            if (std::strcmp(names.At(j), name) == 0) std::abort();
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    std::string file;
    for (int i = 0; i < 50; ++i) {
        char line[32];
        // Even numbers end in a bare line feed and odd ones in a carriage return and line feed, so
        // both endings are seeded.
        std::snprintf(line, sizeof(line), "eTROPHY_ID_%04d%s", i, i % 2 ? "\r\n" : "\n");
        file += line;
    }
    seeds.emplace_back(file.begin(), file.end());
    // The last name has no newline after it.
    const std::string damaged = "eTROPHY_ID_0001\n\x01\xff bad line\n" + std::string(100, 'x') + "\neTROPHY_ID_0002";
    seeds.emplace_back(damaged.begin(), damaged.end());
}
