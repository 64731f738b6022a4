#pragma once
// Save-file requests: the save-data job fills a request, this part copies it into the
// one request state and runs it on worker 4 ("ThreadRequest"), and the job polls the
// state once per step until the request is done. One request at a time.
#include <atomic>
#include <cstdint>

enum SaveDataRequestKind : std::uint32_t {
    kSaveDataWrite = 0,       // SAVEDATA.BIN from the buffer, then the key map
    kSaveDataRead = 1,        // SAVEDATA.BIN into the buffer, then the key map
    kSaveDataWriteAgain = 2,  // as kSaveDataWrite
    kSaveDataReadAgain = 3,   // as kSaveDataRead
    kSaveDataNothing = 4,     // done at once with result 0
    kSaveDataNothingToo = 5,  // done at once with result 0
    kSaveDataMeasure = 6,     // the size of SAVEDATA.BIN, nothing read
};

enum SaveDataResult : std::uint32_t {
    kSaveResultNone = 0,
    kSaveResultSuccess = 1,
    kSaveResultWriteFailed = 3,
    kSaveResultNoFile = 5,
    kSaveResultReadFailed = 7,
    kSaveResultUnreadable = 8, // the file is there but could not be read: not damage
};

struct SaveDataRequest {
    std::uint32_t kind;
    std::uint32_t subKind; // non-zero: done at once, nothing touched
    void* buffer;
    std::uint64_t size;    // bytes to write, or the buffer's capacity for a read
    const char* path;      // may be null; kept, never used on this platform
};

constexpr std::uint32_t kSaveRequestPathChars = 1024;

struct SaveDataIoState {
    // Set by the poster; cleared by worker 4 (release) once it no longer touches the
    // buffer. The fields below are the worker's until then.
    std::atomic<bool> busy{false};
    // Set when a request is taken; cleared by the done test, which answers true once.
    std::atomic<bool> ready{false};
    std::uint32_t kind = 0xFFFFFFFFu;
    std::uint32_t subKind = 0xFFFFFFFFu;
    void* buffer = nullptr;
    // After a read or a measure: the file's size.
    std::uint64_t size = 0;
    char path[kSaveRequestPathChars] = {};
    std::atomic<std::uint32_t> result{kSaveResultNone};
};

SaveDataIoState* GetSaveDataIoState();
void InitSaveDataIoState(SaveDataIoState* state);

// Refused (false, state untouched) while a request is in flight. A request worker 4
// does not accept is finished at once as a failure, so no one waits for it forever.
bool PostSaveDataRequest(SaveDataIoState* state, const SaveDataRequest* request);
bool SubmitSaveDataRequest(const SaveDataRequest* request);

// True once per finished request.
bool IsSaveDataRequestDone();
// Blocks until worker 4 has nothing left to run (a request in flight has finished).
void WaitSaveDataWorkerIdle();
// Returns once `state` has no request in flight: asleep until its worker goes idle,
// then once a millisecond while something else still holds it busy.
void WaitSaveDataRequestFinished(const SaveDataIoState* state);
bool TakeSaveDataRequestDone(SaveDataIoState* state);
std::uint32_t GetSaveDataRequestKind();
// 0 success, 2 no save file, 5 a save file that cannot be read, 12 anything else.
std::uint32_t GetSaveDataRequestError();
std::uint32_t GetSaveDataRequestResult(const SaveDataIoState* state);

// The work of one request; worker 4 runs it through RunSaveDataRequest.
void RunSaveDataRequest(void* state);
void SaveDataWorker(SaveDataIoState* state);
