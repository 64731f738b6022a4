#pragma once
// The generated game text of every language, kept in memory and read in place by the
// text set's loader, for the GL tests that draw texts.
#include "game/data/GameTextSet.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextSetWriter.h"

#include <cstdint>
#include <vector>

namespace uigltest {

inline const fixtures::LinkDataWriter& GeneratedText() {
    static datagen::EntrySink sink;
    static const bool written = datagen::WriteTextSet(OVT_DATAGEN_SOURCES, 2, sink);
    (void)written;
    return sink.Archive();
}

inline bool LoadGeneratedTextContainer(CPackedContainer& container, std::uint32_t resourceId) {
    const std::vector<std::uint8_t>* bytes = GeneratedText().RawEntry(resourceId);
    if (!bytes || bytes->empty()) return false;
    container.Attach(0, const_cast<std::uint8_t*>(bytes->data()), bytes->size());
    return true;
}

} // namespace uigltest
