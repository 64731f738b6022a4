#pragma once
// The default data archive (LINKDATA.IDX and LINKDATA.BIN) written from the readable
// sources in tools/datagen/data: every entry the game's start-up reads. Equal sources
// give byte-identical files.
#include <string>

namespace datagen {

class EntrySink;

// Every writer in turn into the sink; false, with the reason in the sink, on a bad
// source, a clash of ids or a planned id left unwritten.
bool BuildDefaultData(const std::string& sourceFolder, EntrySink& sink);

// Builds and writes both files into the folder (which must exist).
bool GenerateDefaultData(const std::string& sourceFolder, const std::string& outFolder, std::string& error);

} // namespace datagen
