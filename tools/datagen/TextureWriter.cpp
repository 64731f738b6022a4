#include "tools/datagen/TextureWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tTextures.h"

namespace datagen {

bool WriteTestTextures(EntrySink& sink) {
    fixtures::G1tFile file;
    file.textures = {fixtures::TestAtlasTexture(6, 6), fixtures::TestAtlasTexture(8, 6),
                     fixtures::TestAtlasTexture(0, 5)};
    return sink.PutRaw(Writer::Textures, kTestAtlasId, fixtures::WriteG1t(file));
}

} // namespace datagen
