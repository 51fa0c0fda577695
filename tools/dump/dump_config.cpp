// Prints every setting of "game.cfg" as the game reads it, with where its value came from.
// Usage: dump_config FOLDER_OR_FILE (a folder means its "game.cfg").
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/game_config.h"
#include "engine/base/cp1251.h"

namespace {

// Loads the settings twice: ReadGameConfigFile fills the variables that the key table points to,
// and a separate CONFIG_STORE keeps the raw texts. main then walks the key table, asks
// GetGameConfigSource where each value came from and prints one line per key. FormatValue turns
// the value into text by the key's kind, and SwitchName finds the key behind a controlling flag.
// The game's own read has to come before the loop, because the values printed are the ones it left
// behind. Names and texts are CP1251 and pass through here on their way to the output.
std::string Utf8(std::string_view cp1251) { return kl::Cp1251ToUtf8(cp1251); }

// The kind decides which of the key's pointers is followed (number, flag, real or text), so a new
// kind needs its own case here or it prints "?". The two water kinds follow no key pointer: they
// read GAME_CONFIG, to show the wrap and work sizes beside the configured one.
std::string FormatValue(const GAME_CONFIG_KEY& key) {
    char buffer[96];
    switch (key.kind) {
        case ConfigKind::kTerrain:
            std::snprintf(buffer, sizeof buffer, "%d (", *key.number);
            return buffer + Utf8(GetTerrainName(*key.number)) + ")";
        case ConfigKind::kBool:
        case ConfigKind::kSetOnly:
            return *key.flag ? "on" : "off";
        case ConfigKind::kInt:
            return std::to_string(*key.number);
        case ConfigKind::kTenths:
            std::snprintf(buffer, sizeof buffer, "%.1f", *key.real);
            return buffer;
        case ConfigKind::kText:
            return "\"" + Utf8(key.text->view()) + "\"";
        case ConfigKind::kCommandLog: {
            static const char* const kModes[] = {"none", "record", "replay", "replay and record"};
            // The range test guards the name table: mode 2 prints "2 (replay)", mode 4 prints "4
            // (?)".
            const int32_t mode = *key.number;
            return std::to_string(mode) + " (" + (mode >= 0 && mode <= 3 ? kModes[mode] : "?") + ")";
        }
        case ConfigKind::kWaterWidth:
            std::snprintf(buffer, sizeof buffer, "%d (wrap %d, work %d)", GAME_CONFIG.waterAnimationWidth,
                          GAME_CONFIG.waterWrapWidth, GAME_CONFIG.waterWorkWidth);
            return buffer;
        case ConfigKind::kWaterHeight:
            std::snprintf(buffer, sizeof buffer, "%d (wrap %d, work %d)", GAME_CONFIG.waterAnimationHeight,
                          GAME_CONFIG.waterWrapHeight, GAME_CONFIG.waterWorkHeight);
            return buffer;
    }
    return "?";
}

// The name of the switch a key depends on.
std::string SwitchName(const bool* flag) {
    // Compares addresses, not values: the match is the key whose flag is the very variable that
    // readOnlyWhen points to.
    for (const GAME_CONFIG_KEY& key : GetGameConfigKeys())
        if (key.flag == flag) return Utf8(key.key);
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dump_config FOLDER_OR_FILE\n");
        return 2;
    }
    std::filesystem::path path = argv[1];
    std::error_code ec;
    // With the error_code overload a missing path counts as "not a folder" instead of throwing,
    // and is then tried as a file.
    if (std::filesystem::is_directory(path, ec)) path /= "game.cfg";
    const bool read = ReadGameConfigFile(path);
    std::printf("%s: %s\n", path.c_str(), read ? "read" : "not readable, every setting at its default");

    CONFIG_STORE store;  // for the raw texts of values the game did not take
    InitConfigStore(store);
    LoadConfigFile(store, path);
    const auto keys = GetGameConfigKeys();
    // Counts by index because GetGameConfigSource takes the key's position in this same table.
    for (size_t i = 0; i < keys.size(); ++i) {
        const GAME_CONFIG_KEY& key = keys[i];
        std::string source;
        switch (GetGameConfigSource(i)) {
            case ConfigSource::kFile:
                source = "file";
                break;
            case ConfigSource::kIgnored:
                source = "default, file value \"" + Utf8(ParseConfigValue(GetConfigValue(store, key.key)).view()) +
                         (key.kind == ConfigKind::kSetOnly ? "\" (the file can only switch it on)" : "\" matches nothing");
                break;
            case ConfigSource::kDefault:
                // A null readOnlyWhen means the key depends on no switch. The switch is named only
                // while it is off, since only then does it explain the default.
                source = key.readOnlyWhen && !*key.readOnlyWhen
                             ? "default, read only with \"" + SwitchName(key.readOnlyWhen) + "\" on"
                             : "default";
                break;
        }
        std::printf("%s = %s [%s]\n", Utf8(key.key).c_str(), FormatValue(key).c_str(), source.c_str());
    }
    FreeConfigStore(store);
    return 0;
}
