/*
 * Runs through a fixed table of package names and hands each, with the folder, to the opener
 * supplied at creation. The cancel flag is what a running loop shares with other threads: Cancel
 * sets it, and the loop reads it before each package.
 */
#include "source/system/DownloadContent.h"

#include "source/system/SystemHeap.h"

#include <new>

namespace {

constexpr char kDlcFolder[] = "DLC";

constexpr const char* kDlcPackageNames[kDlcPackageCount] = {
    "OVTMAP0000000001", "OVTMAP0000000002", "OVTWEAPON0000001", "OVTWEAPON0000002", "OVTWEAPON0000003",
    "OVTWEAPON0000004", "OVTWEAPON0000005", "OVTWEAPON0000006", "OVTWEAPON0000007", "OVTWEAPON0000008",
    "OVTWEAPON0000009", "OVTWEAPON0000010", "OVTWEAPON0000011",
};

} // namespace

const char* GetDlcPackageName(std::uint32_t row) { return row < kDlcPackageCount ? kDlcPackageNames[row] : nullptr; }

// As this operator is noexcept, a null from the heap makes the new expression yield null without
// running the constructor.
void* CForWinDownloadContent::operator new(std::size_t size) noexcept { return SystemHeap::Alloc(16, size, true); }

void CForWinDownloadContent::operator delete(void* block) noexcept { SystemHeap::Free(block, true); }

CForWinDownloadContent* CForWinDownloadContent::Create(DlcPackageOpener opener, void* context) {
    return new CForWinDownloadContent(opener, context);
}

bool CForWinDownloadContent::Run(std::uint32_t) { return RegisterDlcPackages(); }

bool CForWinDownloadContent::RegisterDlcPackages() {
    m_cancelRequested.store(false, std::memory_order_release);
    for (std::uint32_t row = 0; row < kDlcPackageCount; ++row) {
        if (m_cancelRequested.load(std::memory_order_acquire)) return false;
        // With the answer dropped, one package that fails to open does not stop the later ones.
        if (m_opener) (void)m_opener(m_context, kDlcFolder, kDlcPackageNames[row]);
    }
    return true;
}
