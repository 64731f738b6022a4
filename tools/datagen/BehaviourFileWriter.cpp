#include "tools/datagen/BehaviourFileWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/AlgbWriter.h"

#include <fstream>
#include <sstream>

namespace datagen {

namespace {

constexpr std::uint32_t kFirstBehaviourFileId = 4388;
// The indices the AI loads for every battle beside those its unit types name.
constexpr std::uint32_t kFixedIndices[] = {240, 241, 242, 243, 245};

} // namespace

bool WriteBehaviourFiles(const std::string& sourceFolder, EntrySink& sink) {
    for (const std::uint32_t index : kFixedIndices) {
        const std::string path = sourceFolder + "/behaviour/" + std::to_string(index) + ".txt";
        std::ifstream in(path, std::ios::binary);
        if (!in) return sink.Fail(path + ": cannot be read");
        std::ostringstream text;
        text << in.rdbuf();
        fixtures::AlgbWriter file;
        std::string error;
        if (!fixtures::ParseAlgbText(text.str(), file, error)) return sink.Fail(path + ": " + error);
        if (!sink.PutRaw(Writer::BehaviourFiles, kFirstBehaviourFileId + index, file.Build())) return false;
    }
    return true;
}

} // namespace datagen
