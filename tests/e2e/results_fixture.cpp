// Writes the result lists of the e2e test "results" into a program folder: the player's
// "Users/Player/control.usr" with four own results (the first without a map text, then "Duel",
// "FourCorners" and one whose map text leads out of the player's folder) and "menu.ctl" with two
// best results.
//   e2e_results_fixture FOLDER
#include <cstdio>
#include <filesystem>

#include "data/catalogue.h"
#include "data/player_profile.h"
#include "engine/base/file_io.h"

namespace {

GAME_RESULT Result(const char* map, const char* time, int32_t score, bool won) {
    GAME_RESULT r;
    r.player = CMagicString("Player");
    r.map = CMagicString(map);
    r.file = CMagicString(*map ? "DUEL.KLC" : "");
    r.time = CMagicString(time);
    r.score = score;
    const struct {
        const char* name;
        int32_t colour, race;
        uint8_t won, ally;
    } lines[] = {{"Player", 0x000000C0, 2, uint8_t(won ? 1 : 0), 1}, {"East", 0x00C00000, 1, uint8_t(won ? 0 : 1), 0}};
    for (int p = 0; p < 2; ++p) {
        PLAYER_RESULT& line = r.players[p];
        line.name = CMagicString(lines[p].name);
        line.values[0] = lines[p].colour;
        line.values[1] = lines[p].race;
        line.won = lines[p].won;
        line.ally = lines[p].ally;
        line.values[6] = score / (p + 1);  // minerals received
    }
    return r;
}

bool Write(const std::filesystem::path& path, const kl::ByteWriter& out) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (kl::WriteFileReplacing(path, out.bytes().data(), out.size())) return true;
    std::fprintf(stderr, "e2e_results_fixture: cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_results_fixture FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    PLAYER_PROFILE profile;
    profile.playerName = CMagicString("Player");
    profile.settings.screenMode = 10240768;
    profile.ownResults.push_back(Result("", "0:3", 900, true));
    profile.ownResults.push_back(Result("Duel", "0:12", 500, true));
    profile.ownResults.push_back(Result("FourCorners", "1:5", 300, false));
    profile.ownResults.push_back(Result("../../escape", "0:1", 100, false));
    kl::ByteWriter own;
    profile.Write(own);
    profile.playerName = CMagicString();  // nothing saved through a platform

    CEditKLDoc document;
    document.bestResults[0] = Result("Duel", "0:20", 800, true);
    document.bestResults[1] = Result("FourCorners", "0:40", 700, true);
    kl::ByteWriter best;
    CEditKLDoc::WriteMenuCtlBytes(best, CMagicString("Player"), document.bestResults);
    return Write(folder / "Users" / "Player" / "control.usr", own) && Write(folder / "menu.ctl", best) ? 0 : 1;
}
