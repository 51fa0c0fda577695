// "game.cfg": the whole settings reading over arbitrary text, plus a few checks of what it
// must always hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/game_config.h"

// Loads the text into a new store, fills the global settings from it and checks their ranges, then
// looks up each known key in that same store.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CONFIG_STORE store;
    InitConfigStore(store);
    AddConfigText(store, std::vector<uint8_t>(data, data + size));
    ReadGameConfigFrom(store);
    const GAME_CONFIG_VALUES& c = GAME_CONFIG;
    for (const int32_t terrain : c.shoreTerrain)
        if (terrain < 0 || terrain > 5) __builtin_trap();
    if (c.commandLogMode < COMMAND_LOG_NONE || c.commandLogMode > COMMAND_LOG_REPLAY_AND_RECORD) __builtin_trap();
    if (c.splitThreads && !c.separateGraphicsThread) __builtin_trap();
    if (c.mapFile.length > 255 || c.loadSave.length > 255) __builtin_trap();
    for (const GAME_CONFIG_KEY& key : GetGameConfigKeys()) {
        const int64_t found = FindConfigKey(store, key.key);
        if (found > static_cast<int64_t>(size)) __builtin_trap();
        // ReadConfigLine takes no position: it depends on the successful FindConfigKey just before
        // it, so the two must stay paired.
        if (found >= 0 && ReadConfigLine(store) != (store.valueLength > 0)) __builtin_trap();
        // Checked for keys not found too; a length of 255 puts the terminator at index 255.
        if (store.valueLength < 0 || store.valueLength > 255 || store.value[store.valueLength] != '\0') __builtin_trap();
    }
    FreeConfigStore(store);
    return 0;
}
