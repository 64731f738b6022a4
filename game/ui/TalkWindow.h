#pragma once
// The talk window: one message typed out a few characters per step, with a flag that
// the whole text is on screen (callers wait for it before they ask a question).
#include <cstdint>

class CTalkWindow {
public:
    static constexpr std::uint32_t kCapacity = 512;
    static constexpr std::uint32_t kCharactersPerStep = 2;

    void Reset();
    void ShowMessage(const char* text);
    void Update();
    void Draw();
    void Close() { m_open = false; }
    void Teardown() { Reset(); }

    bool IsOpen() const { return m_open; }
    bool IsWholeTextShown() const { return m_open && m_shownBytes >= m_length; }
    const char* GetText() const { return m_text; }
    std::uint32_t GetShownBytes() const { return m_shownBytes; }

private:
    char m_text[kCapacity] = {};
    std::uint32_t m_length = 0;
    std::uint32_t m_shownBytes = 0;
    std::uint32_t m_shownCharacters = 0;
    bool m_open = false;
};
