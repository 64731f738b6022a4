#pragma once
// Builds "_S2G" "3000" shader library files from programs and a small readable
// description. One statement a line; '#' starts a comment; numbers are decimal or 0x hex.
//
//   library <name>                      the library's name
//   version <3000 | 5300>               the file's version (default "3000"; "5300" the same layout)
//   globals <name> <name> ...           global constant i is the i-th name (mask bit i)
//   passes <n>                          passes of every combination (default 1)
//   technique <12 numbers>              one technique record; likewise:
//   variant1 <n> | skinning <4> | colorsource <2> | texturestage <10> | variant5 <n>
//   parameters <bytes>                  size of every parameter block
//   block <u32> ...                     one parameter block, little-endian words
//   pass vs=<program> ps=<program> [hs= ds= gs= cs=] [tex=<name>:<codeA>:<codeB> ...]
//   binding <0-4>                       binding table A .. E is the last pass's textures
//   accessory <creator> <flags> [<key>=<value> ...]
//   embedded <hex bytes>                the entry's embedded data (appended to)
//   initial <version>                   the initial-value block's version (default "4000")
//   constant <name> <type> <count> <flags> [<default> ...]   one named constant of the block
//   resource <name> <key> <second key> <slot> <flags> [<byte 20>]   one named resource
//
// Pass lines are every combination's passes in row-major order (technique, variant 1,
// skinning, colour source, texture stage, variant 5, parameter block, pass); their
// count must be the product. A program is named once per stage and kept once. A
// pass's textures become its sampler table: texture and sampler slots are the bind
// points of the pass's programs' reflection. The global mask has bit i set when any
// program's constant buffers name global i.
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace shaderlib {

// A program's shader container by its name and stage (0 vertex .. 5 compute); empty
// when it cannot be had.
using ProgramSource = std::function<fixtures::Bytes(const std::string& name, std::uint32_t stage)>;

// Compiles `<folder>/<name>` (an HLSL file) with the shader tool, intermediates in
// `workFolder`.
ProgramSource CompileFromFolder(const std::string& folder, const std::string& workFolder);

struct BuildResult {
    bool ok = false;
    std::string message; // why it failed, with the line number
    fixtures::Bytes file;
};

BuildResult BuildShaderLibrary(const std::string& description, const ProgramSource& programs);

} // namespace shaderlib
