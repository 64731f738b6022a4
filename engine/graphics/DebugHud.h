#pragma once
// The head-up display: one object keeping a ring of pages that input can toggle and
// flip, drawn by the device's statistics pass as a header line and the current page.
// Every read or change of the page list, the current page, the enabled flag or the
// three references runs under the system resource lock (recursive).
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDebugTextWriter;
class CDX11GraphicsDevice;
class CHeadUpDisplay;
class IMemoryAllocator;

// The input snapshot that drives the HUD; its owner fills it each frame. Triggers are 1
// on the frame they fire.
class CHeadUpDisplayInput : public CSafeResource {
public:
    std::uint32_t m_eventCount = 0;
    std::uint32_t m_state = 0; // bits 0 and 2 both set: the HUD takes the input
    std::uint8_t m_toggle = 0, m_nextPage = 0, m_previousPage = 0;
};

class CHeadUpDisplayResource : public CSafeResource {
public:
    // page, writer, input, argA, argB
    using DrawFunction = bool (*)(CHeadUpDisplayResource* page, CDebugTextWriter* writer, CResource* input,
                                  CResource* argA, CResource* argB);

    // Registers with the existing HUD; a page made before any HUD stays unlisted. A page
    // drawn from another thread should unregister in its own destructor, while its
    // virtual answers still stand.
    CHeadUpDisplayResource();
    ~CHeadUpDisplayResource() override;
    virtual const char* GetName(std::uint32_t color) = 0;
    virtual CDX11GraphicsDevice* GetDevice() = 0;
    virtual bool WantsArgB() { return false; }
    virtual bool WantsInput() { return false; }
    virtual bool WantsArgA() { return false; }

    CHeadUpDisplayResource* m_nextPage = nullptr;
    DrawFunction m_draw = nullptr;
};

class CHeadUpDisplay final : public CSafeResource {
public:
    using Printer = bool (*)(CHeadUpDisplay* hud, CDebugTextWriter* writer, CResource* input, CResource* argA,
                             CResource* argB);

    // The single HUD, created with one reference when there is none; null on failure.
    static CHeadUpDisplay* GetOrCreate(IMemoryAllocator* allocator);
    // The single HUD or null, without a reference.
    static CHeadUpDisplay* Get();
    void Destroy() override;

    void AttachDevice(CDX11GraphicsDevice* device);
    void SetInput(CHeadUpDisplayInput* input);
    void SetArgA(CResource* argA);
    void SetArgB(CResource* argB);
    void SetEnabled(bool on);
    bool IsEnabled();
    CHeadUpDisplayResource* GetCurrentPage();
    CDX11GraphicsDevice* GetDevice();
    CHeadUpDisplayInput* GetInput();
    CResource* GetArgA();
    CResource* GetArgB();
    void RegisterPage(CHeadUpDisplayResource* page);
    void SetCurrentPage(CHeadUpDisplayResource* page);
    void UnregisterPage(CHeadUpDisplayResource* page);
    bool CurrentWantsInput();
    bool CurrentWantsArgA();
    bool CurrentWantsArgB();
    std::uint32_t PageCount();
    bool Draw(CDebugTextWriter* writer);

    // The header and the current page; input toggles and flips pages.
    static bool DefaultPrinter(CHeadUpDisplay* hud, CDebugTextWriter* writer, CResource* input, CResource* argA,
                               CResource* argB);

    IMemoryAllocator* m_allocator = nullptr;
    CHeadUpDisplayResource* m_pages = nullptr;
    CHeadUpDisplayResource* m_current = nullptr;
    std::uint16_t m_pageCount = 0;
    std::uint8_t m_enabled = 0;
    CHeadUpDisplayInput* m_input = nullptr;
    CResource* m_argA = nullptr;
    CResource* m_argB = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    Printer m_printer = nullptr;

private:
    bool CurrentWants(bool (CHeadUpDisplayResource::*question)());
};

} // namespace fzgl
