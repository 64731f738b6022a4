// The name checker's word-list loading over arbitrary bytes: the first byte picks the
// script, the bytes up to the next zero (at most 64) are a name, the rest is the list
// container. Whatever the container holds, the lists stay within their capacities and
// word lengths, and checking names reads nothing outside them.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"

#include "game/main/PackedContainer.h"
#include "game/ui/flow/NameChecker.h"
#include "source/system/Settings.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Builds a new checker for each input, loads it from a container attached to the remaining bytes,
// then runs its queries on whatever was taken, and destroys it. The language is set before the
// checker is created. The answers to the name queries are ignored: they run for their memory
// accesses, while the counts are checked and abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(4u << 20);
    if (size < 1) return 0;
    static const std::uint32_t kLanguages[] = {0, 4, 6};
    // The remainder is an index, not the language itself: a first byte of 5 gives index 2, so
    // language 6.
    SetTextLanguage(kLanguages[data[0] % 3]);
    std::size_t at = 1;
    std::string name;
    while (at < size && data[at] != 0 && name.size() < 64) name.push_back(static_cast<char>(data[at++]));
    // Steps over the zero that ended the name. A name stopped by the 64-byte limit loses the next
    // byte here instead, whatever it is.
    if (at < size) ++at;
    // The copy begins and ends with the container, so an address sanitizer also sees a read before
    // its first byte, which would otherwise land in the name.
    std::vector<std::uint8_t> rest(data + at, data + size);

    CUINameChecker* checker = CUINameChecker::Create();
    if (checker == nullptr) std::abort();
    checker->Clear();
    CPackedContainer container;
    container.Attach(0, rest.data(), rest.size());
    checker->LoadFromContainer(container);
    const CUINameChecker::List lists[] = {CUINameChecker::kExact, CUINameChecker::kPrefix, CUINameChecker::kContains};
    for (CUINameChecker::List list : lists)
        if (checker->Count(list) > checker->Capacity(list)) std::abort();
    checker->IsNameRejected(name.c_str());
    checker->IsSameName(name.c_str(), name.c_str());
    std::uint64_t codes[CUINameChecker::kMaxCodes];
    if (checker->Normalize(name.c_str(), codes) > CUINameChecker::kMaxCodes) std::abort();
    container.Release();
    CUINameChecker::Destroy();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const auto lists = [](std::uint8_t script, const char* name, std::vector<std::vector<const char*>> tables) {
        fixtures::PackedContainerWriter container(0);
        for (const auto& words : tables) {
            fixtures::XlTableBuilder table({fixtures::kXlString});
            for (const char* w : words) table.AddRow({fixtures::XlCell(w)});
            container.Add(table.Build());
        }
        const fixtures::Bytes bytes = container.Build();
        OvtFuzzInput input;
        input.reserve(1 + std::strlen(name) + 1 + bytes.size());
        input.push_back(script);
        // The zero is pushed before the loop ends, so an empty name still gets its terminator.
        for (const char* c = name;; ++c) {
            input.push_back(static_cast<std::uint8_t>(*c));
            if (*c == '\0') break;
        }
        input.insert(input.end(), bytes.begin(), bytes.end());
        return input;
    };
    seeds.push_back(lists(0, "Super-Hacker", {{"Admin", "Null"}, {"Unread"}, {"Game Master"}, {"Official"}, {"Hacker"}}));
    // The name is the first table's word with a space inside it, and the second table has no rows.
    seeds.push_back(lists(1, "\xB0\xFC \xB8\xAE", {{"\xB0\xFC\xB8\xAE"}, {}, {"abc"}, {"\xB0\xF8"}, {"\xC4\xA1"}}));
    seeds.push_back(lists(2, "", {{"x"}, {"y"}}));
}
