#pragma once
// The step scripts that drive the real game (KL_SCRIPT): UTF-8 lines, one step a line, lines
// starting with "#" and empty lines ignored. The reader only reads: it checks every step's
// arguments against their ranges and refuses the whole script at the first bad line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ScriptVerb : uint8_t {
    kWaitScene,   // wait-scene N [S]: until scene N is current, at most S seconds (30)
    kExpectMode,  // expect-mode N: the game mode (5 while a recorded game replays)
    kClick,       // click ID [X Y]: the component's centre, or X Y inside it
    kDoubleClick, // dclick ID
    kHold,        // hold ID: pressed at the centre and kept down
    kRelease,     // release X Y: moved there with the button down, let go
    kClickAt,     // click-at X Y: a screen point
    kRightClick,  // right-click X Y
    kDrag,        // drag X1 Y1 X2 Y2: pressed, moved over several ticks, let go
    kButton,      // button N: the N-th visible child button of the top modal component
    kPick,        // pick ID TEXT|#N: a row of a list, tree or combo box by its start or number
    kSetText,     // set-text ID TEXT: clicked, emptied by keys, typed
    kType,        // type TEXT
    kKey,         // key NAME: an SDL key name, pressed for a tick
    kExpect,      // expect ID visible|hidden|enabled|disabled|text=T
    kTicks,       // ticks N: of the game object
    kShot,        // shot NAME: the shown frame as NAME.png
    kQuit,        // quit: the window is closed
};

enum class ScriptExpectation : uint8_t { kVisible, kHidden, kEnabled, kDisabled, kText };

struct SCRIPT_STEP {
    ScriptVerb verb = ScriptVerb::kQuit;
    int line = 0;          // in the file, from 1
    int id = 0;            // the component's
    int number = 0;        // scene, mode, button, ticks, row (#N, from 1; 0 picks by text)
    int seconds = 0;       // wait-scene's limit
    bool at = false;       // click ID X Y
    int x = 0, y = 0, x2 = 0, y2 = 0;
    ScriptExpectation expectation = ScriptExpectation::kVisible;
    std::string text;      // UTF-8: the row's start, the text to type, the key's name, the shot's name

    bool operator==(const SCRIPT_STEP&) const = default;
};

// Limits of a script and of its arguments.
constexpr size_t kScriptMaxBytes = 1 << 20;
constexpr size_t kScriptMaxSteps = 10000;
constexpr size_t kScriptMaxText = 1000;
constexpr int kScriptMaxCoordinate = 10000;
constexpr int kScriptMaxTicks = 10'000'000;
constexpr int kScriptDefaultWait = 30;

// The steps of a script; false with "line N: why" in `error` at the first bad line (a script too
// long, a step unknown, an argument missing, out of range, not UTF-8 or not a plain name).
bool ReadInputScript(std::string_view utf8, std::vector<SCRIPT_STEP>& steps, std::string& error);
// The step as a line the reader reads back to the same step (the line number aside).
std::string FormatScriptStep(const SCRIPT_STEP& step);
// A name a shot may take in the output folder: letters, digits, "-", "_" and ".", not starting
// with ".", at most 64 bytes.
bool IsPlainOutputName(std::string_view name);
