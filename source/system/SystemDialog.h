#pragma once
// The platform's system message dialog as the start-up and save screens use it: show
// a message, poll until it is closed, read the answer. This platform shows nothing:
// the first poll closes the dialog with the answer yes.
#include <cstdint>

class SystemDialog {
public:
    enum Kind : std::uint32_t { kMessage = 0, kYesNo = 2 };

    static SystemDialog& Instance();

    void Show(const char* message, std::uint32_t kind);
    // Closes the dialog with the answer yes and answers false.
    bool IsOpen();
    std::uint8_t GetAnswer() const { return m_answer; }
    void Close();

private:
    std::uint8_t m_open = 0;
    std::uint8_t m_answer = 0; // 1 yes, 0 no
};
