/*
 * Each Put method first claims its id and only then stores the bytes, so a refused claim leaves
 * the archive untouched. Both the double-claim check and the completeness check read the claims
 * map, not the archive. CheckComplete belongs after the last Put: the first unclaimed id it meets
 * is recorded as a failure, and that blocks every later claim.
 */
#include "tools/datagen/EntrySink.h"

namespace datagen {

// Returns false so that a caller can return the result directly. The message must not be empty,
// because Ok() judges failure by the stored text alone.
bool EntrySink::Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
}

bool EntrySink::Claim(Writer writer, std::uint32_t id) {
    if (!Ok()) return false;
    Writer owner{};
    if (!PlannedWriter(id, &owner) || owner != writer)
        return Fail("entry " + std::to_string(id) + " is not planned for the " + WriterName(writer));
    const auto [it, fresh] = claims_.emplace(id, writer);
    if (!fresh)
        return Fail("entry " + std::to_string(id) + " claimed twice (" + WriterName(it->second) + ", then " +
                    WriterName(writer) + ")");
    return true;
}

bool EntrySink::PutRaw(Writer writer, std::uint32_t id, std::vector<std::uint8_t> bytes) {
    if (!Claim(writer, id)) return false;
    archive_.SetRaw(id, std::move(bytes));
    return true;
}

bool EntrySink::PutStored(Writer writer, std::uint32_t id, std::vector<std::uint8_t> stored, std::uint32_t size) {
    if (!Claim(writer, id)) return false;
    archive_.SetStored(id, std::move(stored), size);
    return true;
}

bool EntrySink::PutCompressed(Writer writer, std::uint32_t id, std::vector<std::uint8_t> bytes) {
    if (!Claim(writer, id)) return false;
    archive_.SetCompressed(id, std::move(bytes), kEntryChunkSize);
    return true;
}

bool EntrySink::CheckComplete() {
    if (!Ok()) return false;
    for (const IdRange& range : kIdPlan) {
        for (std::uint32_t id = range.first; id <= range.last; ++id) {
            if (claims_.count(id) == 0) return Fail("entry " + std::to_string(id) + " was never written");
        }
    }
    return true;
}

} // namespace datagen
