#pragma once
// Collects the entries of the archive under the id plan: a claim outside the writer's
// ids, or of an id already claimed, fails and names both writers; the first failure
// is kept and every later claim fails too.
#include "tools/datagen/IdPlan.h"
#include "tools/fixtures/LinkDataWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

// Chunk size of compressed entries: the smallest the reader accepts, so that even the
// small default tables span several chunks.
constexpr std::uint32_t kEntryChunkSize = 0x10000;

class EntrySink {
public:
    bool PutRaw(Writer writer, std::uint32_t id, std::vector<std::uint8_t> bytes);
    bool PutCompressed(Writer writer, std::uint32_t id, std::vector<std::uint8_t> bytes);
    // An entry compressed before (BuildChunkedZlib with kEntryChunkSize) of `size` bytes.
    bool PutStored(Writer writer, std::uint32_t id, std::vector<std::uint8_t> stored, std::uint32_t size);
    // Records a failure of a writer (a bad source); the sink stays failed.
    bool Fail(const std::string& message);

    // True when nothing failed and every planned id holds an entry.
    bool CheckComplete();

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const fixtures::LinkDataWriter& Archive() const { return archive_; }

private:
    bool Claim(Writer writer, std::uint32_t id);

    fixtures::LinkDataWriter archive_;
    std::map<std::uint32_t, Writer> claims_;
    std::string error_;
};

} // namespace datagen
