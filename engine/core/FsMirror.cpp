#include "engine/core/FsMirror.h"

#include "engine/core/FsInternal.h"

namespace fzgl {

struct FsMirrorCache {
    FsContext* owner;
    bool enabled;
};

std::uint64_t FsMirrorWorkSize(std::int32_t) { return sizeof(FsMirrorCache); }
void FsMirrorConstruct(FsMirrorCache* m, FsContext* owner) {
    m->owner = owner;
    m->enabled = false;
}
bool FsMirrorInit(FsMirrorCache*, std::int32_t, void*, std::uint64_t) { return false; }
void FsMirrorTerminate(FsMirrorCache* m) { m->enabled = false; }
bool FsMirrorIsReady(FsMirrorCache*) { return false; }
FsDevice* FsMirrorHolds(FsMirrorCache*, FsRequest*) { return nullptr; }
void FsMirrorSequentialKey(FsMirrorCache*, std::uint64_t*, std::uint64_t*) {}
std::int64_t FsMirrorReadStep(FsMirrorCache*, FsRequest*, std::uint64_t) { return 0; }
void FsMirrorRecord(FsMirrorCache*, FsRequest*, std::uint64_t, const void*, std::uint64_t, bool) {}
void FsMirrorWaitCopy(FsMirrorCache*, FsRequest*) {}
void FsMirrorStep(FsMirrorCache*, FsDevice*) {}
void FsMirrorDropFile(FsMirrorCache*, FsMountEntry*, const char16_t*) {}
void FsMirrorDropMount(FsMirrorCache*, const char16_t*) {}

} // namespace fzgl
