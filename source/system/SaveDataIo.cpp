/*
 * Carries one save-file request at a time from the posting thread to worker 4 and its outcome
 * back, through a single shared state. Posting copies the request, raises busy and then ready, and
 * queues the work; the worker does the file access, stores a result and drops busy last. The
 * poller waits for busy to clear, takes ready once, and only then reads the result or the size.
 * Requests with nothing to do skip the worker and are ready at once.
 */
#include "source/system/SaveDataIo.h"

#include "source/system/KeyMapStore.h"
#include "source/system/SaveFile.h"
#include "source/system/WorkerThreadMgr.h"
#include "platform/Thread.h"

namespace {

constexpr std::uint32_t kSaveWorkerId = 4;

void ReadSaveDataFile(SaveDataIoState* state, const char* folder) {
    char path[kSavePathChars];
    // Null means the folder did not fit; an empty folder is valid and names a file in the current
    // directory.
    if (!folder || !FormSaveFilePath(path, sizeof path, folder, kSaveDataFileName)) {
        state->result.store(kSaveResultReadFailed, std::memory_order_relaxed);
        return;
    }
    const bool measureOnly = state->kind == kSaveDataMeasure;
    // Starts as the posted size, so a file that cannot be opened leaves that number in place. With
    // a 4096-byte buffer, a missing file leaves 4096, while a 5000-byte file reports 5000 together
    // with a failed read.
    std::uint64_t fileSize = state->size;
    const SaveFileRead status = measureOnly ? MeasureSaveFile(path, &fileSize)
                                            : ReadWholeSaveFile(path, state->buffer, state->size, &fileSize);
    state->size = fileSize;
    // Relaxed order is enough: the release store that clears busy publishes this result and the
    // size.
    state->result.store(status == SaveFileRead::Ok           ? kSaveResultSuccess
                        : status == SaveFileRead::Missing    ? kSaveResultNoFile
                        : status == SaveFileRead::Unreadable ? kSaveResultUnreadable
                                                             : kSaveResultReadFailed,
                        std::memory_order_relaxed);
}

void WriteSaveDataFile(SaveDataIoState* state, const char* folder) {
    // An empty write fails quietly here, without the quit request that a folder too long for the
    // path causes below.
    if (!state->buffer || state->size == 0) {
        state->result.store(kSaveResultWriteFailed, std::memory_order_relaxed);
        return;
    }
    if (!folder) { // the save folder does not fit: no file of it can be created
        ReportSaveFileOpenFailure();
        state->result.store(kSaveResultWriteFailed, std::memory_order_relaxed);
        return;
    }
    const bool written = WriteSaveFile(folder, kSaveDataFileName, state->buffer, state->size);
    state->result.store(written ? kSaveResultSuccess : kSaveResultWriteFailed, std::memory_order_relaxed);
}

} // namespace

SaveDataIoState* GetSaveDataIoState() {
    static SaveDataIoState state;
    return &state;
}

// Overwrites every field without looking at busy, so it must not run while a request is in flight.
void InitSaveDataIoState(SaveDataIoState* state) {
    state->busy.store(false);
    state->ready.store(false);
    state->kind = 0xFFFFFFFFu;
    state->subKind = 0xFFFFFFFFu;
    state->buffer = nullptr;
    state->size = 0;
    state->path[0] = '\0';
    state->result.store(kSaveResultNone);
}

bool PostSaveDataRequest(SaveDataIoState* state, const SaveDataRequest* request) {
    // The acquire pairs with the worker's release, so its last writes are finished before the
    // fields are reused. The test and the later store of busy are separate steps, so only one
    // thread may post at a time.
    if (!state || !request || state->busy.load(std::memory_order_acquire)) return false;
    state->result.store(kSaveResultNone, std::memory_order_relaxed);
    state->kind = request->kind;
    // The result stays 0 on this path, which GetSaveDataRequestError turns into 12.
    if (request->kind == kSaveDataNothing || request->kind == kSaveDataNothingToo) {
        state->ready.store(true, std::memory_order_release);
        return true;
    }
    state->subKind = request->subKind;
    if (request->subKind != 0) {
        state->ready.store(true, std::memory_order_release);
        return true;
    }
    state->buffer = request->buffer;
    state->size = request->size;
    std::uint32_t length = 0;
    if (request->path) {
        // Copies at most 1023 characters, keeping the last place for the terminator; a longer path
        // is cut.
        while (length + 1 < kSaveRequestPathChars && request->path[length]) {
            state->path[length] = request->path[length];
            ++length;
        }
    }
    state->path[length] = '\0';
    // busy before ready: a poll in between must not see a finished request.
    state->busy.store(true, std::memory_order_release);
    state->ready.store(true, std::memory_order_release);
    if (SubmitWorkerRequest(kSaveWorkerId, &RunSaveDataRequest, "ThreadRequest", state)) return true;
    // Nothing will run it: finish it now as a failure (result 0: error 12).
    state->busy.store(false, std::memory_order_release);
    // Ready stays set, unlike after the refusal at the top, so the next done test still answers
    // true once.
    return false;
}

bool SubmitSaveDataRequest(const SaveDataRequest* request) { return PostSaveDataRequest(GetSaveDataIoState(), request); }

bool TakeSaveDataRequestDone(SaveDataIoState* state) {
    // Busy must be tested first, since ready is already up while the worker runs. The exchange
    // reads and clears in one step, so two pollers cannot both take the same completion.
    if (state->busy.load(std::memory_order_acquire)) return false;
    return state->ready.exchange(false, std::memory_order_acq_rel);
}

bool IsSaveDataRequestDone() {
    (void)WaitWorkerIdle(kSaveWorkerId, false); // the worker's own view; the flags decide
    return TakeSaveDataRequestDone(GetSaveDataIoState());
}

void WaitSaveDataWorkerIdle() { (void)WaitWorkerIdle(kSaveWorkerId, true); }

void WaitSaveDataRequestFinished(const SaveDataIoState* state) {
    while (state != nullptr && state->busy.load(std::memory_order_acquire)) {
        WaitSaveDataWorkerIdle();
        if (state->busy.load(std::memory_order_acquire)) plat::SleepMs(1);
    }
}

std::uint32_t GetSaveDataRequestKind() { return GetSaveDataIoState()->kind; }

std::uint32_t GetSaveDataRequestResult(const SaveDataIoState* state) {
    return state->result.load(std::memory_order_relaxed);
}

std::uint32_t GetSaveDataRequestError() {
    // Results 0, 3 and 7 all end up as 12.
    switch (GetSaveDataRequestResult(GetSaveDataIoState())) {
    case kSaveResultSuccess: return 0;
    case kSaveResultNoFile: return 2;
    case kSaveResultUnreadable: return 5;
    default: return 12;
    }
}

void RunSaveDataRequest(void* state) {
    if (state) SaveDataWorker(static_cast<SaveDataIoState*>(state));
}

void SaveDataWorker(SaveDataIoState* state) {
    // Must start empty, because GetSaveFolderPath appends to the text already there.
    char folderText[kSavePathChars] = {};
    const char* folder = GetSaveFolderPath(state, folderText, sizeof folderText);
    IKeyMapStore* keyMap = state->subKind == 0 ? GetKeyMapStore() : nullptr;
    switch (state->kind) {
    case kSaveDataRead:
    case kSaveDataReadAgain:
        ReadSaveDataFile(state, folder);
        // Also without a save: a fresh save that follows writes the map that is live.
        if (keyMap && folder) keyMap->ReadKeyMapFile(folder);
        break;
    case kSaveDataMeasure:
        ReadSaveDataFile(state, folder);
        break;
    case kSaveDataWrite:
    case kSaveDataWriteAgain:
        WriteSaveDataFile(state, folder);
        // The key map is written even when the save itself failed; the stored result speaks for
        // SAVEDATA.BIN alone.
        if (keyMap && folder) keyMap->WriteKeyMapFile(folder);
        break;
    default:
        break;
    }
    // Has to be the last access to the state: from here on the poster may reuse the buffer and
    // fill in a new request. An unknown kind also gets here, so its waiters are released with
    // result 0.
    state->busy.store(false, std::memory_order_release);
}
