// Stand-in until the engine file system lands: no file system can be started, so
// a system created with file-system flags fails cleanly. Delete this file when the
// real FsGetWorkSize/FsCreate/FsDestroy arrive.
#include "engine/core/FsHooks.h"

namespace fzgl {

std::uint64_t FsGetWorkSize(const FsConfig*) { return 256; }

std::int32_t FsCreate(FsContext** outContext, const FsConfig*, void*, std::uint64_t) {
    if (outContext) *outContext = nullptr;
    return -1;
}

void* FsDestroy(FsContext*) { return nullptr; }

} // namespace fzgl
