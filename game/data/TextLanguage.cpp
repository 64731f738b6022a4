#include "game/data/TextLanguage.h"

#include "source/system/Settings.h"

std::uint32_t GetLoadTextLanguage() { return GetTextLanguage(); }

bool IsLatinScriptLanguage() {
    const std::uint32_t language = GetLoadTextLanguage();
    return language <= 3 || language == 5;
}
