/*
 * Runs the data writers over one shared EntrySink, then puts the result on disk.
 * GenerateDefaultData owns the sink and hands it to BuildDefaultData, which calls the writers in a
 * fixed order and stops at the first that returns false. The output folder comes into play only
 * after that whole chain has succeeded. The movie, music and play-through files follow last,
 * written straight into the folder rather than through the sink.
 */
#include "tools/datagen/DefaultData.h"

#include "tools/datagen/BehaviourFileWriter.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/datagen/MonsterModel.h"
#include "tools/datagen/DecalFileData.h"
#include "tools/datagen/DeferredRendererFiles.h"
#include "tools/datagen/PostEffectPackages.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/datagen/MotionCartridges.h"
#include "tools/datagen/MotionPacks.h"
#include "tools/datagen/PlayThroughWriter.h"
#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FixTableWriter.h"
#include "tools/datagen/MovieFileWriter.h"
#include "tools/datagen/MoviePictureWriter.h"
#include "tools/datagen/ManualPageWriter.h"
#include "tools/datagen/OpeningPictureWriter.h"
#include "tools/datagen/MusicFileWriter.h"
#include "tools/datagen/NameListWriter.h"
#include "tools/datagen/NameCandidateWriter.h"
#include "tools/datagen/ParameterWriter.h"
#include "tools/datagen/PersonalDataWriter.h"
#include "tools/datagen/OceanData.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/datagen/SkyData.h"
#include "tools/datagen/StageEnvironmentData.h"
#include "tools/datagen/StageMapFiles.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageAreas.h"
#include "tools/datagen/SoundBankWriter.h"
#include "tools/datagen/VoiceBankWriter.h"
#include "tools/datagen/StreamVoiceWriter.h"
#include "tools/datagen/TestBattleWriter.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/datagen/TextSetWriter.h"
#include "tools/datagen/TextureWriter.h"
#include "tools/datagen/UiShaderWriter.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/HudSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/ScenarioPictureWriter.h"
#include "tools/datagen/SkillSheetWriter.h"
#include "tools/datagen/TitleScreenWriter.h"
#include "tools/datagen/EventScriptData.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/DirectorTables.h"
#include "tools/datagen/LightPresetFile.h"

namespace datagen {

namespace {

// The depth-copy pixel program; a build without the shader tools writes a program of
// no instructions instead, which its reader refuses.
bool WriteDepthProgram(EntrySink& sink) {
    // The lookup gives null when the build carries no such program, so the pointer is tested
    // before its bytes and size are read.
    if (const S_EMBEDDED_FILE* program = FindDataGenProgram("DepthCopy.ps.cso")) {
        return sink.PutRaw(Writer::DepthProgram, 0,
                           std::vector<std::uint8_t>(program->bytes, program->bytes + program->size));
    }
    // Sixteen zero bytes still fill the entry, so a build without the program can go on through
    // the remaining writers to the completeness check.
    return sink.PutRaw(Writer::DepthProgram, 0, std::vector<std::uint8_t>(16, 0));
}

} // namespace

bool BuildDefaultData(const std::string& sourceFolder, EntrySink& sink) {
    // WriteFixTables fills this in and WriteTextSet takes it by value, so the fix tables have to
    // come first; swapped, the text set would be written for 0 allies.
    std::uint32_t allyCount = 0;
    // The && chain runs strictly left to right and skips everything after the first false, so the
    // sink's error is that of the writer that failed. A new writer goes in before CheckComplete,
    // which has to stay last: earlier, it would count the entries of later writers as missing.
    // Writers without the sourceFolder argument are given no source path.
    return WriteDepthProgram(sink) && WriteFixTables(sourceFolder, sink, &allyCount) &&
           WriteTextSet(sourceFolder, allyCount, sink) && WriteParameterBlocks(sourceFolder, sink) &&
           WriteCommonSoundBank(sink) && WriteEffectSoundBanks(sink) && WriteSoundTables(sink) && WriteStreamedVoices(sink) && WriteVoiceBanks(sink) && WriteTestTextures(sink) && WriteOverlayTextures(sink) &&
           WriteMoviePictures(sink) && WriteMotionCartridges(sink) && WriteMotionPacks(sink) && WriteShaderLibraries(sink) && WriteDeferredRendererFiles(sink) && WriteDecalFile(sourceFolder, sink) && WritePostEffectPackages(sink) && WriteCharacterModels(sink) && WriteMonsterModels(sink) && WriteActorModels(sink) && WriteDirectorActorData(sink) && WriteDirectorTables(sink) &&
           WriteTestBattle(sourceFolder, sink) && WriteStageAreas(sourceFolder, sink) && WriteStageTerrains(sourceFolder, sink) && WriteStageModels(sink) && WriteStageObjects(sourceFolder, sink) && WriteUiShaders(sink) &&
           WriteCommonSheets(sourceFolder, sink) && WriteHudSheets(sourceFolder, sink) && WriteFontPages(sink) &&
           WriteTitleScreen(sink) && WriteOpeningPictures(sink) && WriteSkillSheets(sourceFolder, sink) &&
           WriteMenuSheets(sourceFolder, sink) && WriteScenarioPictures(sourceFolder, sink) && WriteBehaviourFiles(sourceFolder, sink) &&
           WriteStageMaps(sink) && WriteEventScripts(sink) && WriteLightPresetFile(sink) &&
           WriteNameLists(sourceFolder, sink) && WriteNameCandidates(sink) && WriteManualPages(sink) &&
           WritePersonalData(sourceFolder, sink) && WriteEffectFiles(sourceFolder, sink) &&
           WriteSkyData(sink) && WriteOceanData(sink) && WriteCommonEnvironmentPackage(sink) &&
           sink.CheckComplete();
}

bool GenerateDefaultData(const std::string& sourceFolder, const std::string& outFolder, std::string& error) {
    EntrySink sink;
    if (!BuildDefaultData(sourceFolder, sink)) {
        // The writers report through the sink, which dies with this function, so its message is
        // copied out for the caller.
        error = sink.Error();
        return false;
    }
    // Up to here the output folder is untouched: BuildDefaultData is never given its path, so a
    // failure above leaves existing files there as they were.
    if (!sink.Archive().Write(outFolder)) {
        error = "cannot write the archive into " + outFolder;
        return false;
    }
    // These writers take the folder and the error string directly, so their failures need no
    // copying from the sink. They run in order and stop at the first failure, with the archive
    // already written by then.
    return WriteMovieFiles(outFolder, error) && WriteMusicFiles(outFolder, error) &&
           WritePlayThroughScript(outFolder, error);
}

} // namespace datagen
