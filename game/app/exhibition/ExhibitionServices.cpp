/*
 * Shares one service table across the program through a plain pointer.
 */
#include "game/app/exhibition/ExhibitionServices.h"

namespace {
const SExhibitionServices* g_exhibitionServices = nullptr;
} // namespace

// Stores no copy, so the table must outlive its installation; null uninstalls it.
void SetExhibitionServices(const SExhibitionServices* services) { g_exhibitionServices = services; }
const SExhibitionServices* GetExhibitionServices() { return g_exhibitionServices; }
