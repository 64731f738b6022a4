#pragma once
#include <cstdint>

// The locale of the language setting: its name is recorded for whoever asks, and the
// process code page follows it. The C library's locale is left alone, so numbers are
// formatted the same way in every language.

// By the setting Language.
void ApplyLocale();
// Languages 0-6 set the locale and code page; any other value changes nothing.
void ApplyLocaleFor(std::uint32_t language);
// The last locale name applied; empty before the first.
const char* GetAppliedLocale();
