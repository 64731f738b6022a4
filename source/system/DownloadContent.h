#pragma once
// The platform side of downloadable content: the DLC job runs it on its own thread and
// polls it from the main thread. On this platform the one real operation registers
// the known packages of the folder "DLC" with the DLC manager, one after the other.
#include <atomic>
#include <cstddef>
#include <cstdint>

class IDownloadContentBase {
public:
    virtual ~IDownloadContentBase() = default;
    virtual bool Initialize() = 0;
    virtual bool Terminate() = 0;
    virtual bool IsBusy() = 0;
    virtual bool Run(std::uint32_t argument) = 0;
    virtual void Cancel() = 0;
};

// Opens and registers one package ("<directory>/<name>.bin"), creating the DLC
// manager first when needed; its answer is not used. The DLC job hands the manager's.
using DlcPackageOpener = bool (*)(void* context, const char* directory, const char* packageName);

constexpr std::uint32_t kDlcPackageCount = 13;
// The package names in registration order.
const char* GetDlcPackageName(std::uint32_t row);

class CForWinDownloadContent final : public IDownloadContentBase {
public:
    // From SystemHeap (16-byte aligned, locked); null when the heap has no room.
    static CForWinDownloadContent* Create(DlcPackageOpener opener, void* context);
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    CForWinDownloadContent(DlcPackageOpener opener, void* context) : m_opener(opener), m_context(context) {}

    bool Initialize() override { return true; }
    bool Terminate() override { return true; }
    // The job's own thread state tells when Run has finished.
    bool IsBusy() override { return false; }
    bool Run(std::uint32_t argument) override;
    // Any thread; Run stops before its next package. A cancel made before Run starts
    // is forgotten by it.
    void Cancel() override { m_cancelRequested.store(true, std::memory_order_release); }

    // False when cancelled before the last package; true after all of them.
    bool RegisterDlcPackages();

private:
    DlcPackageOpener m_opener;
    void* m_context;
    std::atomic<bool> m_cancelRequested{false};
};
