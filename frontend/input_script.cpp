/*
 * Reads a script of input steps and checks, one per line, into SCRIPT_STEP records, and writes a
 * record back as a line. ReadInputScript cuts the text into lines and hands each one that is
 * neither blank nor a comment to ReadStep, which finds the verb in a table and takes its arguments
 * from left to right through Arguments. Numbers, texts and names are checked here, so a mistake is
 * reported with its line before any step is handed over. The first bad line empties the whole
 * list. FormatScriptStep uses the same name tables in the other direction.
 */
#include "frontend/input_script.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <cstdio>

#include "engine/base/cp1251.h"

namespace {

struct VERB_NAME {
    const char* name;
    ScriptVerb verb;
};

// Used for reading and for writing. A new verb needs its entry here and a case in the switches of
// both ReadStep and FormatScriptStep. Names match exactly, capitals included.
constexpr VERB_NAME kVerbs[] = {
    {"wait-scene", ScriptVerb::kWaitScene}, {"expect-mode", ScriptVerb::kExpectMode},
    {"click", ScriptVerb::kClick},          {"dclick", ScriptVerb::kDoubleClick},
    {"hold", ScriptVerb::kHold},            {"release", ScriptVerb::kRelease},
    {"click-at", ScriptVerb::kClickAt},     {"right-click", ScriptVerb::kRightClick},
    {"drag", ScriptVerb::kDrag},            {"button", ScriptVerb::kButton},
    {"pick", ScriptVerb::kPick},            {"set-text", ScriptVerb::kSetText},
    {"type", ScriptVerb::kType},            {"key", ScriptVerb::kKey},
    {"expect", ScriptVerb::kExpect},        {"ticks", ScriptVerb::kTicks},
    {"shot", ScriptVerb::kShot},            {"quit", ScriptVerb::kQuit},
};

// The order must be that of the first ScriptExpectation values: ReadStep casts the index to the
// enum and FormatScriptStep casts it back.
constexpr const char* kExpectations[] = {"visible", "hidden", "enabled", "disabled"};

const char* VerbName(ScriptVerb verb) {
    for (const VERB_NAME& v : kVerbs)
        if (v.verb == verb) return v.name;
    return "?";
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Carriage returns go as well as blanks, so a script with CR LF line ends reads like one with LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Reads the arguments of one line from left to right.
class Arguments {
public:
    // Only a view is kept, so the text passed in must outlive the object and stay unchanged while
    // it is read.
    explicit Arguments(std::string_view rest) : rest_(rest) {}

    bool AtEnd() const { return Trim(rest_).empty(); }
    // Takes the characters up to the next blank and moves past them. At the end of the line the
    // word is empty, which Int treats as a missing number.
    std::string_view Word() {
        rest_ = Trim(rest_);
        size_t end = 0;
        while (end < rest_.size() && !IsBlank(rest_[end])) ++end;
        const std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }
    // The rest of the line, blanks inside kept.
    std::string_view Rest() {
        const std::string_view all = Trim(rest_);
        // Nothing is left after this, so a text can only be the last argument of a step.
        rest_ = {};
        return all;
    }
    // The whole word must be a decimal number within low to high: "12x" fails because the parse
    // stops before the x, and a number too big for int fails through ec. On failure out keeps its
    // value, but the word is used up.
    bool Int(int low, int high, int& out) {
        const std::string_view word = Word();
        if (word.empty()) return false;
        int value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high) return false;
        out = value;
        return true;
    }

private:
    std::string_view rest_;
};

// UTF-8 whose every character the game's code page has, without control characters.
bool IsGameText(std::string_view text) {
    // The decoder moves i forward itself, which is why the loop has no step of its own.
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = kl::DecodeUtf8(text, i);
        // A tab inside a text is refused as a control character, and so is a letter such as é,
        // which code page 1251 lacks.
        if (cp == 0xFFFFFFFF || cp < 0x20 || cp == 0x7F || kl::Cp1251FromCodePoint(cp) < 0) return false;
    }
    return true;
}

// On false, why holds the reason without the line number, which the caller adds. The step may then
// be partly filled and must be dropped.
bool ReadStep(std::string_view line, SCRIPT_STEP& step, std::string& why) {
    Arguments args(line);
    const std::string_view verb = args.Word();
    bool known = false;
    for (const VERB_NAME& v : kVerbs) {
        if (verb == v.name) {
            step.verb = v.verb;
            known = true;
        }
    }
    if (!known) {
        // Cut to 40 bytes so that a long line of rubbish does not fill the message.
        why = "no step \"" + std::string(verb.substr(0, 40)) + "\"";
        return false;
    }
    const int c = kScriptMaxCoordinate;
    auto id = [&] {
        if (args.Int(0, 65535, step.id)) return true;
        why = "an id 0-65535 is missing";
        return false;
    };
    // Reads X before Y; negative coordinates are allowed.
    auto point = [&](int& x, int& y) {
        if (args.Int(-c, c, x) && args.Int(-c, c, y)) return true;
        why = "a point X Y within +-" + std::to_string(c) + " is missing";
        return false;
    };
    // Takes the rest of the line, so blanks between words belong to the text. The limit counts
    // UTF-8 bytes, not characters.
    auto text = [&](bool may_be_empty) {
        const std::string_view rest = args.Rest();
        if ((!may_be_empty && rest.empty()) || rest.size() > kScriptMaxText) {
            why = "a text of 1-" + std::to_string(kScriptMaxText) + " bytes is missing";
            return false;
        }
        if (!IsGameText(rest)) {
            why = "the text is not UTF-8 the game can show";
            return false;
        }
        step.text = std::string(rest);
        return true;
    };
    switch (step.verb) {
        case ScriptVerb::kWaitScene:
            if (!args.Int(0, 99, step.number)) {
                why = "a scene 0-99 is missing";
                return false;
            }
            // Set first, then overwritten when a second argument follows: "wait-scene 3 20" waits
            // up to 20 seconds, "wait-scene 3" the default.
            step.seconds = kScriptDefaultWait;
            if (!args.AtEnd() && !args.Int(1, 3600, step.seconds)) {
                why = "the wait is 1-3600 seconds";
                return false;
            }
            break;
        case ScriptVerb::kExpectMode:
            if (!args.Int(0, 99, step.number)) {
                why = "a mode 0-99 is missing";
                return false;
            }
            break;
        case ScriptVerb::kClick:
            if (!id()) return false;
            // The point is optional but must be whole: "click 102" leaves at unset, "click 102 5
            // 7" sets it, and "click 102 5" is an error.
            if (!args.AtEnd()) {
                if (!point(step.x, step.y)) return false;
                step.at = true;
            }
            break;
        case ScriptVerb::kDoubleClick:
        case ScriptVerb::kHold:
            if (!id()) return false;
            break;
        case ScriptVerb::kRelease:
        case ScriptVerb::kClickAt:
        case ScriptVerb::kRightClick:
            if (!point(step.x, step.y)) return false;
            break;
        case ScriptVerb::kDrag:
            if (!point(step.x, step.y) || !point(step.x2, step.y2)) return false;
            break;
        case ScriptVerb::kButton:
            if (!args.Int(1, 100, step.number)) {
                why = "a button number 1-100 is missing";
                return false;
            }
            break;
        case ScriptVerb::kPick: {
            if (!id() || !text(false)) return false;
            // "#3" picks row 3 and drops the text. "#", "#0", "#3a" and "#3 a" are no row numbers
            // and stay as the text to look for. Rows count from 1, so a number above 0 is enough
            // to tell FormatScriptStep that a row is meant.
            if (step.text.size() > 1 && step.text[0] == '#') {
                int row = 0;
                Arguments number(std::string_view(step.text).substr(1));
                if (number.Int(1, 1000000, row) && number.AtEnd()) {
                    step.number = row;
                    // Cleared only now, because number reads from a view into this string.
                    step.text.clear();
                }
            }
            break;
        }
        case ScriptVerb::kSetText:
            // The text may be missing here: "set-text 12" is valid and stores an empty one.
            if (!id() || !text(true)) return false;
            break;
        case ScriptVerb::kType:
            if (!text(false)) return false;
            break;
        case ScriptVerb::kKey:
            // Read as a text rather than a word because SDL key names can contain blanks, such as
            // "Left Shift".
            if (!text(false)) return false;
            if (SDL_GetScancodeFromName(step.text.c_str()) == SDL_SCANCODE_UNKNOWN) {
                why = "no key named \"" + step.text.substr(0, 40) + "\"";
                return false;
            }
            break;
        case ScriptVerb::kExpect: {
            if (!id()) return false;
            // The rest of the line, so that "text=Start game" keeps its blank.
            const std::string_view what = args.Rest();
            bool found = false;
            for (int i = 0; i < 4; ++i) {
                if (what == kExpectations[i]) {
                    step.expectation = static_cast<ScriptExpectation>(i);
                    found = true;
                }
            }
            // Five is the length of "text=". Nothing after it means an empty text is expected.
            // Blanks at the end of the line are already trimmed, so an expected text cannot end in
            // one.
            if (!found && what.substr(0, 5) == "text=") {
                if (what.size() - 5 > kScriptMaxText || !IsGameText(what.substr(5))) {
                    why = "the expected text is not UTF-8 the game can show";
                    return false;
                }
                step.expectation = ScriptExpectation::kText;
                step.text = std::string(what.substr(5));
                found = true;
            }
            if (!found) {
                why = "expect what: visible, hidden, enabled, disabled or text=T";
                return false;
            }
            return true;
        }
        case ScriptVerb::kTicks:
            if (!args.Int(0, kScriptMaxTicks, step.number)) {
                why = "a tick count 0-" + std::to_string(kScriptMaxTicks) + " is missing";
                return false;
            }
            break;
        case ScriptVerb::kShot:
            step.text = std::string(args.Word());
            // A missing name arrives as an empty word and is refused here too.
            if (!IsPlainOutputName(step.text)) {
                why = "a shot takes a plain name (letters, digits, \"-\", \"_\", \".\")";
                step.text.clear();
                return false;
            }
            break;
        case ScriptVerb::kQuit:
            break;
    }
    // Catches what is left after steps with a fixed number of arguments, such as "quit now". Steps
    // that took the rest of the line have nothing left and pass.
    if (!args.AtEnd()) {
        why = "more arguments than the step takes";
        return false;
    }
    return true;
}

}  // namespace

// The allowed set has no path separator, and refusing a leading dot rules out "." and "..", so an
// accepted name is a single path part of at most 64 characters.
bool IsPlainOutputName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

// All or nothing: on false steps is empty and error says why; on true error is empty. A script of
// only blanks and comments is valid and gives no steps.
bool ReadInputScript(std::string_view utf8, std::vector<SCRIPT_STEP>& steps, std::string& error) {
    steps.clear();
    error.clear();
    if (utf8.size() > kScriptMaxBytes) {
        error = "the script is longer than " + std::to_string(kScriptMaxBytes) + " bytes";
        return false;
    }
    int number = 0;
    while (!utf8.empty()) {
        const size_t end = utf8.find('\n');
        // On a last line without a newline end is npos, and substr then takes everything that
        // remains.
        const std::string_view line = Trim(utf8.substr(0, end));
        utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number matches the line in a
        // text editor.
        ++number;
        // A "#" starts a comment only at the front of a line; further on it belongs to the step,
        // as in a pick by row.
        if (line.empty() || line.front() == '#') continue;
        // Tested after the skip, so comments do not count towards the limit, and a script of
        // exactly kScriptMaxSteps steps is accepted.
        if (steps.size() >= kScriptMaxSteps) {
            error = "line " + std::to_string(number) + ": more than " + std::to_string(kScriptMaxSteps) + " steps";
            steps.clear();
            return false;
        }
        SCRIPT_STEP step;
        step.line = number;
        std::string why;
        if (!ReadStep(line, step, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            steps.clear();
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

// Writes the values a step holds rather than the line it came from, so a wait that was left out
// appears as the default number of seconds.
std::string FormatScriptStep(const SCRIPT_STEP& s) {
    std::string line = VerbName(s.verb);
    auto add = [&](const std::string& part) { line += " " + part; };
    auto add_int = [&](int v) { add(std::to_string(v)); };
    switch (s.verb) {
        case ScriptVerb::kWaitScene:
            add_int(s.number);
            add_int(s.seconds);
            break;
        case ScriptVerb::kExpectMode:
        case ScriptVerb::kButton:
        case ScriptVerb::kTicks:
            add_int(s.number);
            break;
        case ScriptVerb::kClick:
            add_int(s.id);
            if (s.at) {
                add_int(s.x);
                add_int(s.y);
            }
            break;
        case ScriptVerb::kDoubleClick:
        case ScriptVerb::kHold:
            add_int(s.id);
            break;
        case ScriptVerb::kRelease:
        case ScriptVerb::kClickAt:
        case ScriptVerb::kRightClick:
            add_int(s.x);
            add_int(s.y);
            break;
        case ScriptVerb::kDrag:
            add_int(s.x);
            add_int(s.y);
            add_int(s.x2);
            add_int(s.y2);
            break;
        case ScriptVerb::kPick:
            add_int(s.id);
            // Undoes the "#" reading in ReadStep: a number above 0 is written as "#3", anything
            // else as the text.
            add(s.number > 0 ? "#" + std::to_string(s.number) : s.text);
            break;
        case ScriptVerb::kSetText:
            add_int(s.id);
            // Without this test an empty text would leave a blank at the end of the line.
            if (!s.text.empty()) add(s.text);
            break;
        case ScriptVerb::kType:
        case ScriptVerb::kKey:
        case ScriptVerb::kShot:
            add(s.text);
            break;
        case ScriptVerb::kExpect:
            add_int(s.id);
            // The text case is split off first because kExpectations has no entry for it to index.
            add(s.expectation == ScriptExpectation::kText ? "text=" + s.text
                                                          : kExpectations[static_cast<int>(s.expectation)]);
            break;
        case ScriptVerb::kQuit:
            break;
    }
    return line;
}
