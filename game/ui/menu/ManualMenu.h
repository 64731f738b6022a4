#pragma once
// The in-game manual: 43 full-screen page pictures in six chapters. The chapter menu
// lists the chapters and owns the page menu, which lists a chapter's pages and shows a
// decided page over the whole screen, leafing through all pages with left and right.
// One page picture at a time is read on the "BackRead" thread into the page menu's
// slot; the page menu never goes (clear or destruction) while that read can still
// store into it. Both are plain members of their owner, built in place and destroyed
// without freeing: they take only list elements and value records from the pools.
#include "game/ui/prim/Prim.h"
#include "game/ui/window/MenuWindow.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CMenuManualSub : public CMenuWindow {
public:
    enum ViewerState : std::int32_t {
        kNoState = -1,
        kPageList = 0,
        kLoading = 1,
        kFadingIn = 2,
        kShowing = 3,
        kFadingOut = 4,
        kSwitching = 5,
    };
    static constexpr std::int32_t kPages = 43;
    static constexpr std::int32_t kChapters = 6;
    static constexpr std::int32_t kNoPage = -1;
    static constexpr std::uint32_t kFadeSteps = 17;
    static constexpr std::uint32_t kFirstPictureFile = 5723;
    static constexpr std::uint32_t kLanguageVariants = 7;
    static constexpr std::int32_t kLastFile = 7509; // first file id that cannot be a page

    CMenuManualSub() : CMenuWindow(16, 17) {}
    ~CMenuManualSub() override;
    CMenuManualSub(const CMenuManualSub&) = delete;
    CMenuManualSub& operator=(const CMenuManualSub&) = delete;

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;

    void LayoutForChapter();
    void SetState();
    // The decide callback: shows the page when the list is up and it has a picture.
    void OpenPage(std::int32_t page);

    // The picture a page shows (0 or less: none) and its archive file in the language
    // the text loaded in (-1 when the page cannot be shown).
    static std::int16_t PagePicture(std::int32_t page);
    static std::int32_t PageFile(std::int32_t page);

    TextureList* PageTexture() const { return pageTexture.load(std::memory_order_acquire); }

    std::int32_t chapter = -1;
    CPrimSprt pageSprite;
    CPrimQuad arrows[2];
    std::int32_t viewerState = kNoState;
    std::int32_t pendingState = kNoState;
    std::uint32_t stateCounter = 0;
    std::uint32_t arrowCounter = 0;
    std::int32_t currentPage = 0;
    std::int32_t requestedPage = kNoPage;
    // Written by the read job on the "BackRead" thread, used here only once the
    // scheduler reports the job finished.
    std::atomic<TextureList*> pageTexture{nullptr};

private:
    bool QueuePage(std::int32_t page);
    // Takes the read out of the scheduler, waiting for it while it runs, then lets the
    // picture go and forgets the loader's slot.
    void ReleasePage();
};

class CMenuManualMain : public CMenuWindow {
public:
    static constexpr std::uint32_t kNoMusic = 0xFFFFFFFFu;
    static constexpr std::uint32_t kManualMusic = 2;
    static constexpr float kMusicFade = 0.4975f;

    CMenuManualMain() : CMenuWindow(6, 7) {}

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void OnOpen() override;
    void OnClose() override;
    void BuildItems() override;
    void BindLines() override {}
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;

    void OnDecideRow(std::int32_t chapter);
    void OnSubMenuClosed();

    CMenuManualSub pages;
    std::uint32_t rememberedMusic = kNoMusic;
};

// What a buffer built to hold the manual's chapter menu (and its page menu) needs.
inline constexpr std::size_t kManualMenuBytes = sizeof(CMenuManualMain);
inline constexpr std::size_t kManualMenuAlign = alignof(CMenuManualMain);

// The background job that reads the page picture named by the loader's globals.
void LoadManualPicture();

// How the manual reads a page picture and asks for music: the archive and the music
// manager unless a test installs its own (null: back to those).
struct ManualServices {
    TextureList* (*loadPicture)(std::uint32_t fileId);
    std::uint32_t (*targetMusic)();
    void (*requestMusic)(std::uint32_t id, float fade, bool loop);
};
void SetManualServices(const ManualServices* services);
