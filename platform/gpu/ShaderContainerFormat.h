#pragma once
// Layout constants shared by the container writer and reader. Offsets inside a chunk
// count from the first byte after the chunk's 8-byte header.
#include <cstdint>

namespace plat::shader_container {

constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

constexpr std::uint32_t kMagic = FourCc('D', 'X', 'B', 'C');
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kChecksumOffset = 4;
constexpr std::uint32_t kChecksummedFrom = 20;  // the checksum covers every byte after itself
constexpr std::uint32_t kHeaderSize = 32;       // magic, checksum, version, size, chunk count
constexpr std::uint32_t kMaxChunks = 64;

constexpr std::uint32_t kChunkResources = FourCc('R', 'D', 'E', 'F');
constexpr std::uint32_t kChunkInputs = FourCc('I', 'S', 'G', 'N');
constexpr std::uint32_t kChunkOutputs = FourCc('O', 'S', 'G', 'N');
constexpr std::uint32_t kChunkOutputsWithStream = FourCc('O', 'S', 'G', '5');
constexpr std::uint32_t kChunkPatchConstants = FourCc('P', 'C', 'S', 'G');
constexpr std::uint32_t kChunkStatistics = FourCc('S', 'T', 'A', 'T');
constexpr std::uint32_t kChunkProgram = FourCc('S', 'H', 'E', 'X');
// Private chunks: what the GL backend runs in place of the bytecode.
constexpr std::uint32_t kChunkSpirv = FourCc('O', 'S', 'P', 'V');
constexpr std::uint32_t kChunkGlsl = FourCc('O', 'G', 'L', 'S');
constexpr std::uint32_t kChunkSamplerPairs = FourCc('O', 'T', 'S', 'P');
constexpr std::uint32_t kChunkOutputNames = FourCc('O', 'S', 'O', 'N');
constexpr std::uint32_t kChunkStoragePairs = FourCc('O', 'S', 'B', 'P');

// Resource chunk: 28-byte header, then the shader model 5 extension.
constexpr std::uint32_t kRdefHeaderSize = 60;
constexpr std::uint32_t kRdefExtensionMagic = FourCc('R', 'D', '1', '1');
constexpr std::uint32_t kRdefBufferSize = 24;
constexpr std::uint32_t kRdefBindingSize = 32;
constexpr std::uint32_t kRdefVariableSize = 40;
constexpr std::uint32_t kRdefTypeSize = 36;
constexpr std::uint32_t kRdefMemberSize = 12;
constexpr std::uint32_t kRdefInterfaceSlotSize = 12;
constexpr std::uint32_t kNoTextureSlot = 0xFFFFFFFFu;

// Program types of the resource chunk, by engine stage.
constexpr std::uint16_t kRdefProgramType[6] = {0xFFFF, 0x4853, 0x4453, 0x4753, 0xFFFE, 0x4353};
// Program types of the program chunk's version token, by engine stage.
constexpr std::uint32_t kProgramType[6] = {1, 3, 4, 2, 0, 5};

constexpr std::uint32_t kSignatureHeaderSize = 8;
constexpr std::uint32_t kSignatureElementSize = 24;
constexpr std::uint32_t kSignatureStreamElementSize = 28;

// Program chunk tokens.
constexpr std::uint32_t kOpcodeDclResource = 0x58;
constexpr std::uint32_t kOpcodeDclConstantBuffer = 0x59;
constexpr std::uint32_t kOpcodeDclSampler = 0x5A;
constexpr std::uint32_t kOpcodeCustomData = 0x35;
constexpr std::uint32_t kOpcodeRet = 0x3E;
constexpr std::uint32_t kOperandConstantBuffer = 0x00208E46;  // 4 components, xyzw, 2D immediate index
constexpr std::uint32_t kOperandSampler = 0x00106000;         // no components, 1D immediate index
constexpr std::uint32_t kOperandResource = 0x00107000;

constexpr std::uint32_t kPrivateRecordSize = 16;
constexpr std::uint32_t kStoragePairRecordSize = 8;
constexpr std::uint32_t kSpirvMagic = 0x07230203;

}  // namespace plat::shader_container
