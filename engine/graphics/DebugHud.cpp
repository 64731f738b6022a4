// The head-up display's page ring, references and default printer.
#include "engine/graphics/DebugHud.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/DebugTextWriter.h"
#include "engine/graphics/GraphicsDevice.h"

#include <new>

namespace fzgl {
namespace {

// Keeps the single HUD and its list of pages, and prints a header line and the current page
// through a text writer. Pages enter the list from their constructor or SetCurrentPage and leave
// it from their destructor; the list ends in null, and flipping wraps it by hand. Draw passes the
// stored input and arguments to the printer, which first applies toggles and flips, then calls the
// page's draw function. The system resource lock is held throughout, so page callbacks run under
// it too.
CHeadUpDisplay* g_headUpDisplay = nullptr;

constexpr std::uint32_t kHudFrameColor = 0xAF2FAF2Fu;
// Marks the changing parts of the header, and is also the colour handed to a page's GetName.
constexpr std::uint32_t kHudValueColor = 0xAF5FAFAFu;
constexpr std::uint32_t kHudTag = 44;

// The resource lock of all reference counts; recursive, so pages may count under it.
class HudLock {
public:
    // The system pointer is kept, so Leave goes to the same object as Enter even if GetSystem
    // answers differently later. Without a system, nothing is locked.
    HudLock() : m_system(GetSystem()) {
        if (m_system) m_system->m_resourceLock.Enter();
    }
    ~HudLock() {
        if (m_system) m_system->m_resourceLock.Leave();
    }
    // A copy would call Leave a second time for one Enter.
    HudLock(const HudLock&) = delete;
    HudLock& operator=(const HudLock&) = delete;

private:
    CDX11System* m_system;
};

// Replaces a counted reference; the caller holds the lock. The new value is counted before the old
// one is released, so setting the same object again can't drop its count to zero in between. Null
// clears the field.
template <class T>
void HudSwap(T*& field, T* value) {
    if (value) AddRefLocked(value);
    T* old = field;
    field = value;
    if (old) ReleaseRefLocked(old);
}

} // namespace

// Only the base part of the page exists here, so registration just links the pointer and asks no
// virtual question.
CHeadUpDisplayResource::CHeadUpDisplayResource() {
    HudLock lock;
    if (g_headUpDisplay) g_headUpDisplay->RegisterPage(this);
}

// Harmless for a page that was never listed: the search finds no match and changes nothing.
CHeadUpDisplayResource::~CHeadUpDisplayResource() {
    HudLock lock;
    if (g_headUpDisplay) g_headUpDisplay->UnregisterPage(this);
}

// The check and the creation share one lock, so two threads can't each make a HUD. When one
// already exists, the allocator argument is ignored and no reference is added for the caller.
CHeadUpDisplay* CHeadUpDisplay::GetOrCreate(IMemoryAllocator* allocator) {
    HudLock lock;
    if (g_headUpDisplay) return g_headUpDisplay;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    void* memory = allocator->AllocZeroed(sizeof(CHeadUpDisplay), S_ALLOC_INFO{kHudTag, 0, 0});
    if (!memory) return nullptr;
    auto* hud = new (memory) CHeadUpDisplay();
    hud->m_refCount = 1;
    hud->m_allocator = allocator;
    hud->m_printer = &CHeadUpDisplay::DefaultPrinter;
    g_headUpDisplay = hud;
    return hud;
}

CHeadUpDisplay* CHeadUpDisplay::Get() {
    HudLock lock;
    return g_headUpDisplay;
}

void CHeadUpDisplay::Destroy() {
    // Copied out first, because the member is gone once the destructor has run and Free still
    // needs it.
    IMemoryAllocator* allocator = m_allocator;
    {
        HudLock lock;
        // The type is spelled out because it can't be deduced from nullptr.
        HudSwap<CHeadUpDisplayInput>(m_input, nullptr);
        HudSwap<CResource>(m_argA, nullptr);
        HudSwap<CResource>(m_argB, nullptr);
        // The pages outlive the HUD: they are only unlinked.
        for (CHeadUpDisplayResource* page = m_pages; page;) {
            CHeadUpDisplayResource* next = page->m_nextPage;
            page->m_nextPage = nullptr;
            page = next;
        }
        m_pages = m_current = nullptr;
        m_pageCount = 0;
        // Cleared under the lock before the memory goes, so Get stops answering this object and
        // later page destructors skip it.
        if (g_headUpDisplay == this) g_headUpDisplay = nullptr;
    }
    this->~CHeadUpDisplay();
    if (allocator) allocator->Free(this);
}

void CHeadUpDisplay::AttachDevice(CDX11GraphicsDevice* device) {
    HudLock lock;
    // The device's hold on the HUD is counted here for it.
    CDX11GraphicsDevice* previous = m_device;
    // A device that meanwhile holds another HUD keeps it.
    if (previous && previous->HeadUpDisplay() == this) previous->SetHeadUpDisplay(nullptr);
    m_device = device;
    if (device) {
        device->SetHeadUpDisplay(this);
        AddRefLocked(this);
    }
    // Comes last: with a null device this may be the final reference. Attaching the same device
    // again adds one and drops one, leaving the count unchanged.
    if (previous) ReleaseRefLocked(this);
}

void CHeadUpDisplay::SetInput(CHeadUpDisplayInput* input) {
    HudLock lock;
    HudSwap(m_input, input);
}
void CHeadUpDisplay::SetArgA(CResource* argA) {
    HudLock lock;
    HudSwap(m_argA, argA);
}
void CHeadUpDisplay::SetArgB(CResource* argB) {
    HudLock lock;
    HudSwap(m_argB, argB);
}
void CHeadUpDisplay::SetEnabled(bool on) {
    HudLock lock;
    m_enabled = on ? 1 : 0;
}
bool CHeadUpDisplay::IsEnabled() {
    HudLock lock;
    return m_enabled != 0;
}
CHeadUpDisplayResource* CHeadUpDisplay::GetCurrentPage() {
    HudLock lock;
    return m_current;
}
// Like the other getters, this adds no reference; the lock covers the read, not the later use of
// the pointer.
CDX11GraphicsDevice* CHeadUpDisplay::GetDevice() {
    HudLock lock;
    return m_device;
}
CHeadUpDisplayInput* CHeadUpDisplay::GetInput() {
    HudLock lock;
    return m_input;
}
CResource* CHeadUpDisplay::GetArgA() {
    HudLock lock;
    return m_argA;
}
CResource* CHeadUpDisplay::GetArgB() {
    HudLock lock;
    return m_argB;
}
std::uint32_t CHeadUpDisplay::PageCount() {
    HudLock lock;
    return m_pageCount;
}

// Appends at the tail, so pages flip in order of registration. Walking the address of each link
// lets an empty list need no special case. A page already listed returns early, since appending it
// again would cut off its successors and count it twice.
void CHeadUpDisplay::RegisterPage(CHeadUpDisplayResource* page) {
    if (!page) return;
    HudLock lock;
    CHeadUpDisplayResource** link = &m_pages;
    for (; *link; link = &(*link)->m_nextPage) {
        if (*link == page) {
            if (!m_current) m_current = page;
            return;
        }
    }
    *link = page;
    page->m_nextPage = nullptr;
    ++m_pageCount;
    if (!m_current) m_current = page;
}

void CHeadUpDisplay::SetCurrentPage(CHeadUpDisplayResource* page) {
    if (!page) return;
    HudLock lock;
    // Registering first keeps the rule that the current page is in the list; the backward search
    // in DefaultPrinter would run off the end otherwise.
    RegisterPage(page);
    m_current = page;
}

void CHeadUpDisplay::UnregisterPage(CHeadUpDisplayResource* page) {
    HudLock lock;
    for (CHeadUpDisplayResource** link = &m_pages; *link; link = &(*link)->m_nextPage) {
        if (*link != page) continue;
        *link = page->m_nextPage;
        if (m_current == page) {
            // The page is already unlinked here, so m_pages is null if it was the sole one. With
            // pages A, B, C and C current, removing C selects A, but the HUD stays off until
            // enabled again.
            m_current = page->m_nextPage ? page->m_nextPage : m_pages;
            m_enabled = 0;
        }
        page->m_nextPage = nullptr;
        --m_pageCount;
        return;
    }
}

// The tests run left to right, so the page's virtual is asked only when the HUD is on and the page
// has a draw function.
bool CHeadUpDisplay::CurrentWants(bool (CHeadUpDisplayResource::*question)()) {
    HudLock lock;
    return m_enabled && m_current && m_current->m_draw && (m_current->*question)();
}
bool CHeadUpDisplay::CurrentWantsInput() { return CurrentWants(&CHeadUpDisplayResource::WantsInput); }
bool CHeadUpDisplay::CurrentWantsArgA() { return CurrentWants(&CHeadUpDisplayResource::WantsArgA); }
bool CHeadUpDisplay::CurrentWantsArgB() { return CurrentWants(&CHeadUpDisplayResource::WantsArgB); }

bool CHeadUpDisplay::Draw(CDebugTextWriter* writer) {
    HudLock lock;
    return m_printer ? m_printer(this, writer, m_input, m_argA, m_argB) : false;
}

bool CHeadUpDisplay::DefaultPrinter(CHeadUpDisplay* hud, CDebugTextWriter* writer, CResource* input,
                                    CResource* argA, CResource* argB) {
    HudLock lock;
    const CHeadUpDisplayInput* in = hud->m_input;
    // Bits 0 and 2 must both be set: state 7 gives 5 and is taken, state 4 is not.
    const bool took = in && in->m_eventCount && (in->m_state & 5u) == 5u;
    if (took) {
        // The toggle comes before the flips, so a frame that switches the HUD on can also change
        // page, while one that switches it off can't.
        if (in->m_toggle == 1) hud->m_enabled ^= 1;
        if (hud->m_enabled && hud->m_current) {
            if (in->m_nextPage == 1) {
                hud->m_current = hud->m_current->m_nextPage ? hud->m_current->m_nextPage : hud->m_pages;
            } else if (in->m_previousPage == 1) {
                // The list links forward only, so the previous page is searched for from the head.
                // With A, B, C, going back from A walks to the tail C, and from C stops at B.
                CHeadUpDisplayResource* previous = hud->m_pages;
                if (previous == hud->m_current) {
                    while (previous->m_nextPage) previous = previous->m_nextPage;
                } else {
                    while (previous->m_nextPage != hud->m_current) previous = previous->m_nextPage;
                }
                hud->m_current = previous;
            }
        }
    }
    CHeadUpDisplayResource* page = hud->m_current;
    // A page belonging to another device is named in the header as OTHER but not drawn.
    const bool drawable = hud->m_enabled && page && page->m_draw && page->GetDevice() == hud->m_device;
    writer->SelectPixelShader2D(4);
    writer->SetColor(kHudFrameColor);
    // Three pages with a current page called Stats print as "-- FZGL HUD( 3)[Stats] --".
    writer->PutString("-- FZGL HUD(");
    writer->SetColor(kHudValueColor);
    writer->Printf("%2d", static_cast<int>(hud->m_pageCount));
    writer->SetColor(kHudFrameColor);
    writer->PutString(")[");
    writer->SetColor(kHudValueColor);
    if (drawable) {
        writer->Printf("%s", page->GetName(kHudValueColor));
    } else if (hud->m_enabled && page) {
        writer->Printf("%s(%s)", page->GetName(kHudValueColor), page->m_draw ? "OTHER" : "INVALID");
    } else {
        writer->PutString(hud->m_enabled ? "NO_ENTRY" : "DISABLE");
    }
    writer->SetColor(kHudFrameColor);
    writer->PutLine("] --");
    // The header has been printed by now, even for a disabled HUD.
    if (!drawable) return false;
    // On a frame whose input the HUD took, the page still draws but gets null for all three, so it
    // doesn't react to the same keys.
    if (took) return page->m_draw(page, writer, nullptr, nullptr, nullptr);
    return page->m_draw(page, writer, page->WantsInput() ? input : nullptr, page->WantsArgA() ? argA : nullptr,
                        page->WantsArgB() ? argB : nullptr);
}

} // namespace fzgl
