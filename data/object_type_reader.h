#pragma once
// Reading the object-type database from the "*.que" files of a folder: the counting pass,
// the allocation, and the reading pass that fills the types, their action sets, commands,
// effect records and the shared picture pool. Bad files never stop the loading: the records
// of a file from the first one that cannot be read are dropped with one "error.log" line,
// and a record that is whole but names something impossible is dropped alone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/object_type.h"

constexpr int kMaxQueFiles = 1000;
constexpr int kMaxQueFixUps = 10000;
constexpr int kMaxPhaseNotes = 500;

struct QUE_LOAD_OPTIONS {
    bool instantProduction = false;  // "Мгновенное производство"
    bool removeAggression = false;   // "Убрать агрессивность"
    bool editor = false;             // the editor keeps every type unaggressive
    // The previous run's archive numbers to the current ones (kSpriteGroupCount entries, -1
    // gone); null: the numbers stored in the files are the current ones.
    const int32_t* archiveRemap = nullptr;
    // Whether a file whose cached sprite numbers went stale may be rewritten; the loader also
    // checks that the folder is writable.
    bool allowFixUps = true;
    // Called before every 15th file (0, 15, 30 ...) with 15, 20, 25 ... while the start-up
    // screen shows the loading; empty: nothing shown.
    std::function<void(int)> progress;
};

// The options from the loaded "game.cfg" and the running program.
QUE_LOAD_OPTIONS QueOptionsFromConfig(bool editor);

// The "*.que" files of the folder (empty: the current one) in byte order of their names, at
// most kMaxQueFiles of them (a line in "error.log" names the first one left out).
std::vector<std::string> ListQueFiles(const char* folder);
// The sum of the type counts of the files; a count the file cannot hold counts 0.
int CountObjectTypes(const char* folder);
// Room for count types, none of them read yet.
void AllocateObjectTypes(OBJECT_TYPE_LIST& list, int count);
// Counts, allocates and reads every file of the folder.
void LoadObjectTypes(OBJECT_TYPE_LIST& list, const char* folder, const QUE_LOAD_OPTIONS& options);
// Reads one file (a name resolved through the platform) into the next free types. False when
// the file was missing or some of its records were dropped.
bool LoadQueFile(OBJECT_TYPE_LIST& list, const char* file_name, const QUE_LOAD_OPTIONS& options);
