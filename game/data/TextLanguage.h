#pragma once
// The text language as the text stores read it when they load: 0 English, 1 French,
// 2 German, 3 Italian, 4 Korean, 5 Spanish, 6 Traditional Chinese.
#include <cstdint>

std::uint32_t GetLoadTextLanguage();
// English, French, German, Italian and Spanish: the languages with text-word tables,
// English captions and the second battle talk tables.
bool IsLatinScriptLanguage();
// The same of a language number: 0, 1, 2, 3 and 5.
bool IsLatinScriptLanguage(std::uint32_t language);
