/*
 * Stands in for a dialog with two flags; Close also clears the answer, so read it first.
 */
#include "source/system/SystemDialog.h"

SystemDialog& SystemDialog::Instance() {
    static SystemDialog dialog;
    return dialog;
}

void SystemDialog::Show(const char*, std::uint32_t) {
    m_open = 1;
    m_answer = 0;
}

bool SystemDialog::IsOpen() {
    m_open = 0;
    m_answer = 1;
    return false;
}

void SystemDialog::Close() {
    m_open = 0;
    m_answer = 0;
}
