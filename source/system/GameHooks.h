#pragma once
// What the system layer needs of the game above it. The system layer may not include
// the game, so the program that links both installs these hooks before the process
// entry runs (program/OvtMain.cpp). A hook left null answers as if the game part it
// stands for did not exist yet.

struct GameHooks {
    bool (*initApplication)();       // start-up of the main application object
    void (*runFlows)();              // the game's whole run
    void (*termApplication)();       // its shutdown
    bool (*isQuitRequested)();       // the application's quit flag (any thread)
    void (*requestQuit)();           // sets it; it is never cleared
    bool (*isSaveDataJobBusy)();     // a save is being written
    bool (*loadBuiltinTextTables)(); // attaches the language's built-in system text
    const char* (*systemText)(int row);
};

void InstallGameHooks(const GameHooks& hooks);

bool IsGameQuitRequested();
void RequestGameQuit();
// The empty string for a row the game does not have (or no game text at all).
const char* GetGameSystemText(int row);
// Returns once no save is being written: leaving earlier could cut a save file short.
void WaitWhileSaveDataJobBusy();
const GameHooks& CurrentGameHooks();
