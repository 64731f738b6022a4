#pragma once
// The application's start-up and teardown as tables of named steps, run in order.
// A step with no function is passed over (the real tables have none). Tests put
// tables of recording steps in place of the real ones.
#include <cstdint>

struct AppStep {
    const char* name;
    bool (*run)();      // null: passed over
    bool testsQuit;     // after the step, a set quit flag ends the list with false
};

struct AppStepList {
    const AppStep* steps;
    std::uint32_t count;
};

enum class AppStepListId : std::uint32_t {
    Init,              // CMain::Init
    InitSubsystems,    // its subsystem start-up
    CreateSingletons,  // its singletons
    Term,              // CMain::Term
    DestroySingletons,
    TermSubsystems,
    Count
};

const AppStepList& DefaultAppSteps(AppStepListId id);
const AppStepList& CurrentAppSteps(AppStepListId id);
// Null restores the default table.
void SetAppSteps(AppStepListId id, const AppStepList* list);

// Runs the table: false at the first step that fails, or after a (quit-testing)
// step that finds the quit flag set. Teardown steps always answer true.
bool RunAppSteps(AppStepListId id);
