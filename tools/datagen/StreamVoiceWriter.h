#pragma once
// The streamed voice archives (entries 6788 and 6789): packed containers whose items
// are whole stream images the sound library's readers play from memory.
namespace datagen {

class EntrySink;

bool WriteStreamedVoices(EntrySink& sink);

} // namespace datagen
