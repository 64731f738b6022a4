// ovt_shadertool: compiles one HLSL program into a shader container.
// Usage: ovt_shadertool [-I folder]... [-D name=value]... [--hull file.hs.hlsl]
//        [--glslang path] [--spirv-val path] [--spirv-cross path] -o out.cso file.xs.hlsl
#include "tools/shadertool/ShaderTool.h"

#include <cstdio>
#include <cstring>

// Returns 2 for a command line it cannot use, 1 for a failed compilation and 0 once the container
// is written, so a build can tell the cases apart.
int main(int argc, char** argv) {
    shadertool::ShaderToolOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that stands last has no value, fails every test below and is reported as
        // unknown. The same happens to a second source file.
        const bool hasValue = i + 1 < argc;
        // The increment consumes the value, so a value starting with a dash is not read as an
        // option.
        if (arg == "-o" && hasValue) options.output = argv[++i];
        else if (arg == "-I" && hasValue) options.includeFolders.push_back(argv[++i]);
        else if (arg == "-D" && hasValue) options.defines.push_back(argv[++i]);
        else if (arg == "--hull" && hasValue) options.hullSource = argv[++i];
        else if (arg == "--glslang" && hasValue) options.glslang = argv[++i];
        else if (arg == "--spirv-val" && hasValue) options.spirvVal = argv[++i];
        else if (arg == "--spirv-cross" && hasValue) options.spirvCross = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && options.source.empty()) options.source = arg;
        else {
            std::fprintf(stderr, "ovt_shadertool: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    // Checked after the loop because options and source may come in any order.
    if (options.source.empty() || options.output.empty()) {
        std::fprintf(stderr, "usage: ovt_shadertool [-I folder] [-D name=value] [--hull file.hs.hlsl] -o out.cso file.xs.hlsl\n");
        return 2;
    }
    const shadertool::ShaderToolResult result = shadertool::CompileShader(options);
    if (!result.ok) {
        std::fprintf(stderr, "ovt_shadertool: %s\n", result.message.c_str());
        return 1;
    }
    return 0;
}
