/*
 * Plays a parsed script against the running game by pushing SDL events, so the game receives them
 * through its normal input path. Begin joins the game loop; from then on OnLoopPass starts the
 * current step or carries it on. RunStep answers waiting and checking steps itself, while Resolve
 * turns the others into a queue of small actions that RunActions works off over several passes.
 * StepDone logs a finished step and moves nothing itself; Fail records the first failure, saves a
 * last picture and ends the loop.
 */
#include "frontend/script_player.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/device/device.h"
#include "engine/device/frame_fit.h"
#include "engine/game/game.h"
#include "engine/game/scene.h"
#include "engine/gui/combo_box.h"
#include "engine/gui/component.h"
#include "engine/gui/list_base.h"
#include "engine/platform/main_window.h"
#include "engine/surface/colour.h"
#include "engine/surface/png_encode.h"
#include "frontend/session_globals.h"
#include "sim/game_step.h"

// One small piece of input or waiting. Several actions are built by position, as in {kKeyDown, 0,
// 0, 0, 0, scancode}, so the order of kind, x, y, button, clicks and scancode must not change.
struct GScriptPlayer::ACTION {
    enum Kind { kMove, kCheckHit, kDown, kUp, kWaitTick, kKeyDown, kKeyUp, kText, kClose } kind = kWaitTick;
    int x = 0, y = 0;
    int button = SDL_BUTTON_LEFT;
    int clicks = 1;
    int scancode = 0;
    std::string text;
    // Borrowed from the game's component tree and read only by kCheckHit.
    GComponent* target = nullptr;
};

namespace {

// Motion events pushed for one move: eight are sent, and if the pointer is still elsewhere on the
// following pass the step fails.
constexpr int kMoveTries = 8;
constexpr int kDragStepPixels = 16;
constexpr int kDragMinSteps = 4;
constexpr int kDragMaxSteps = 32;
constexpr int kTextChunk = 31;  // SDL's text event holds 32 bytes with the terminator

Uint32 WindowId() { return MainWindowHandle ? SDL_GetWindowID(MainWindowHandle) : 0; }

// SDL copies the event into its queue, so callers may pass a local one.
void Push(SDL_Event& event) { SDL_PushEvent(&event); }

// The window point the game takes for the game point (x, y): the middle of that game pixel's
// area where the device shows its picture, as a pointer moved there would report it.
void GameToWindow(GGame& game, int x, int y, int& wx, int& wy) {
    // The game point itself is the answer when the device has no size or the fitted picture has no
    // area.
    wx = x;
    wy = y;
    GDevice* device = game.GetDevice();
    if (!device || device->GetWidth() <= 0 || device->GetHeight() <= 0) return;
    G_RECT screen{};
    device->GetScreenRect(screen);
    const FRAME_FIT fit =
        FitFrame(device->GetWidth(), device->GetHeight(), screen.right - screen.left, screen.bottom - screen.top);
    if (fit.width <= 0 || fit.height <= 0) return;
    // Doubling x and adding 1 aims at the pixel's middle. With a game width of 800 shown 1600
    // wide, x 10 gives 21 * 1600 / 1600 = 21 inside the picture. The 64-bit product cannot
    // overflow.
    wx = screen.left + fit.left + static_cast<int>((int64_t(2 * x + 1) * fit.width) / (2 * int64_t(device->GetWidth())));
    wy = screen.top + fit.top + static_cast<int>((int64_t(2 * y + 1) * fit.height) / (2 * int64_t(device->GetHeight())));
}

// The component of this id under `root` (depth first), none when absent.
GComponent* FindById(GComponent* root, int id) {
    if (!root) return nullptr;
    // The root itself is not compared. Where an id occurs twice, the first match in child order
    // wins, a child coming before its own descendants.
    for (int i = 0; i < root->GetChildCount(); ++i) {
        GComponent* child = root->GetChild(i);
        if (child->GetId() == id) return child;
        if (GComponent* found = FindById(child, id)) return found;
    }
    return nullptr;
}

// A component counts as inside itself, and a null inner is inside nothing, so a pointer over no
// component fails the hit check.
bool IsInside(GComponent* outer, GComponent* inner) {
    for (GComponent* c = inner; c; c = c->GetParent())
        if (c == outer) return true;
    return false;
}

// The top modal component, else the current scene: where ids are looked for.
GComponent* IdRoot(GGame& game) {
    // While a modal component is open, ids of the scene behind it are not found, and steps naming
    // them wait.
    if (GComponent* modal = game.GetTopModal()) return modal;
    return game.GetCurrentScene();
}

std::string Describe(GComponent* c) {
    if (!c) return "nothing";
    // Captions are held in CP1251, while the log and the error output are written in UTF-8.
    return "id " + std::to_string(c->GetId()) + (c->GetCaption().IsEmpty() ? "" : " \"" + kl::Cp1251ToUtf8(c->GetCaption().c_str()) + "\"");
}

std::string VerbWord(const SCRIPT_STEP& step) {
    const std::string line = FormatScriptStep(step);
    return line.substr(0, line.find(' '));
}

// The centre of an item of a list in screen coordinates.
void ItemPoint(GListBase* list, GItem* item, int& x, int& y) {
    G_RECT rect;
    item->GetRect(rect);
    int sx = 0, sy = 0, cx = 0, cy = 0, ox = 0, oy = 0;
    list->GetScreenPosition(sx, sy);
    list->GetClientOffset(cx, cy);
    list->GetContentOffset(ox, oy);
    // An item that begins left of the content's origin is aimed at from 0.
    const int left = std::max(rect.left, 0);
    // Horizontally the point stays near the item's left end, at most 8 pixels in: a row 100 wide
    // is hit at 8, one 6 wide at 3, a very narrow one at 1.
    x = sx + cx + ox + left + std::min(8, std::max(1, (rect.right - left) / 2));
    y = sy + cy + oy + (rect.top + rect.bottom) / 2;
}

bool StartsWith(const char* text, const std::string& start) {
    // A null text never matches; an empty start matches any other text.
    return text && std::string_view(text).substr(0, start.size()) == start;
}

// The row of a list: the number-th from 1, or the first whose text starts with `start`.
GItem* FindRow(GListBase* list, int number, const std::string& start) {
    int n = 0;
    for (GItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
        ++n;
        // A positive number alone decides; the text counts only when the number is 0 or less.
        if (number > 0 ? n == number : StartsWith(item->GetText(), start)) return item;
    }
    return nullptr;
}

}  // namespace

GScriptPlayer::GScriptPlayer(std::vector<SCRIPT_STEP> steps, std::string out_folder, bool shot_every_step)
    : steps_(std::move(steps)), folder_(std::move(out_folder)), shot_every_step_(shot_every_step) {
    // File names are appended directly later, so "out" becomes "out/". An empty name stays empty.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    began_ = step_began_ = std::chrono::steady_clock::now();
}

GScriptPlayer::~GScriptPlayer() {
    // Only a player that Begin has joined to the loop is taken out again; otherwise the loop would
    // keep a pointer to a destroyed object.
    if (joined_) RemoveLoopHandler(this);
    if (log_) std::fclose(log_);
}

// May be called repeatedly: an open log is kept. Both Begin and Fail rely on this, since a failure
// can come before Begin.
bool GScriptPlayer::OpenLog() {
    if (log_) return true;
    std::error_code error;
    // The error is not examined because the folder may already exist; whether fopen succeeds is
    // what counts.
    std::filesystem::create_directories(folder_, error);
    log_ = std::fopen((folder_ + "script.log").c_str(), "wb");
    return log_ != nullptr;
}

bool GScriptPlayer::Begin(GGame& game) {
    game_ = &game;
    if (!OpenLog()) {
        std::fprintf(stderr, "GameKL: cannot write %sscript.log\n", folder_.c_str());
        // Set directly instead of through Fail, because there is no log to write the reason to.
        failed_ = true;
        game.QuitLoop();
        return false;
    }
    // Restarted so that the time between construction and Begin does not count in the log.
    began_ = step_began_ = std::chrono::steady_clock::now();
    AddLoopHandler(this);
    joined_ = true;
    return true;
}

int GScriptPlayer::ElapsedMs() const {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began_).count());
}

// Measured from step_began_, which is reset when a step starts and again when a combo box's second
// phase starts, so each gets the full wait.
bool GScriptPlayer::WaitedTooLong() const {
    return std::chrono::steady_clock::now() - step_began_ > std::chrono::milliseconds(kIdWaitMs);
}

void GScriptPlayer::Log(const std::string& line) {
    if (!log_) return;
    std::fputs((line + "\n").c_str(), log_);
    // Flushed after each line, so the log is complete up to the last step even if the program
    // dies.
    std::fflush(log_);
}

void GScriptPlayer::Fail(const std::string& why) {
    // Only the first failure is reported; later ones would merely follow from it.
    if (failed_) return;
    failed_ = true;
    // A script that could not be read fails before Begin, when no log is open yet.
    OpenLog();
    Log("FAILED " + why);
    std::fprintf(stderr, "GameKL: script failed: %s\n", why.c_str());
    WriteFrame("failed");
    // Begin sets game_, so an earlier failure has no loop to end.
    if (game_) game_->QuitLoop();
}

void GScriptPlayer::FailStep(const SCRIPT_STEP& step, const std::string& why) {
    Fail(FormatScriptStep(step) + " (line " + std::to_string(step.line) + "): " + why);
}

void GScriptPlayer::StepDone(const SCRIPT_STEP& step) {
    const int scene = game_->GetCurrentSceneIndex();
    // Outside a running session the log shows tick -1.
    const int tick = SESSION_RUNNING ? GAME_TICK : -1;
    Log(std::to_string(ElapsedMs()) + " scene=" + std::to_string(scene) + " mode=" +
        std::to_string(FrontEndGameMode()) + " tick=" + std::to_string(tick) + " " + FormatScriptStep(step));
    // A shot step has just written its own picture, and a quit step gets none.
    if (shot_every_step_ && step.verb != ScriptVerb::kQuit && step.verb != ScriptVerb::kShot) {
        char name[16];
        // next_ has not moved on yet, so the first step's picture starts with "001-", followed by
        // the verb.
        std::snprintf(name, sizeof name, "%03zu-", next_ + 1);
        WriteFrame(name + VerbWord(step));
    }
}

bool GScriptPlayer::WriteFrame(const std::string& name) {
    // Without a shown frame there is nothing to save, and the name must be a plain one because it
    // becomes part of a path.
    if (sink_.GetFrameCount() == 0 || !IsPlainOutputName(name)) return false;
    const int width = sink_.GetWidth(), height = sink_.GetHeight();
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    const std::vector<uint16_t>& pixels = sink_.GetPixels();
    // Both bounds are needed: if the sink holds fewer pixels than width times height, the rest of
    // the picture stays zero.
    for (size_t i = 0; i < size_t(width) * size_t(height) && i < pixels.size(); ++i) {
        const int colour = PixelToColour(pixels[i]);
        // Red sits in the high byte of the colour: 0x102030 gives 0x10, 0x20, 0x30, with alpha
        // added as opaque.
        rgba[i * 4 + 0] = uint8_t(colour >> 16);
        rgba[i * 4 + 1] = uint8_t(colour >> 8);
        rgba[i * 4 + 2] = uint8_t(colour);
        rgba[i * 4 + 3] = 255;
    }
    const std::vector<uint8_t> png = kl::EncodePng(rgba.data(), width, height, 4);
    return !png.empty() && kl::WriteFileReplacing(folder_ + name + ".png", png.data(), png.size());
}

void GScriptPlayer::OnLoopPass() {
    // After a failure or behind the last step further passes do nothing.
    if (failed_ || !game_ || next_ >= steps_.size()) return;
    const SCRIPT_STEP& step = steps_[next_];
    // The first pass of a step clears everything the previous one left: its queue, its pick phase,
    // its wait reason and its clocks.
    if (!step_started_) {
        step_started_ = true;
        resolved_ = false;
        pick_phase_ = 0;
        actions_.clear();
        action_ = 0;
        wait_reason_.clear();
        move_tries_ = 0;
        waiting_ = false;
        step_ticks_ = game_->GetTickCount();
        step_began_ = std::chrono::steady_clock::now();
    }
    const Progress progress = RunStep(step);
    // An unfinished step is continued on the next pass. A failed one never moves next_ on, so the
    // script stops there.
    if (progress == Progress::kBusy || failed_) return;
    StepDone(step);
    ++next_;
    step_started_ = false;
}

// Returns kDone when the step is complete, kBusy to be called again on the next pass, and kFailed
// once FailStep has been called.
GScriptPlayer::Progress GScriptPlayer::RunStep(const SCRIPT_STEP& step) {
    switch (step.verb) {
        case ScriptVerb::kWaitScene:
            if (game_->GetCurrentSceneIndex() == step.number) return Progress::kDone;
            // Uses the limit given in the step, not the fixed wait of the steps that look for ids.
            if (std::chrono::steady_clock::now() - step_began_ > std::chrono::seconds(step.seconds)) {
                FailStep(step, "scene " + std::to_string(game_->GetCurrentSceneIndex()) + " is current after " +
                                   std::to_string(step.seconds) + " s");
                return Progress::kFailed;
            }
            return Progress::kBusy;
        // Checked once, without waiting: a wrong mode fails at once.
        case ScriptVerb::kExpectMode:
            if (FrontEndGameMode() == step.number) return Progress::kDone;
            FailStep(step, "the game mode is " + std::to_string(FrontEndGameMode()));
            return Progress::kFailed;
        case ScriptVerb::kTicks:
            // Counted from the tick noted on the step's first pass, so 0 ticks is done
            // immediately.
            return game_->GetTickCount() - step_ticks_ >= static_cast<uint32_t>(step.number) ? Progress::kDone
                                                                                             : Progress::kBusy;
        case ScriptVerb::kShot:
            if (WriteFrame(step.text)) return Progress::kDone;
            FailStep(step, sink_.GetFrameCount() == 0 ? "no frame was shown yet" : "the picture was not written");
            return Progress::kFailed;
        case ScriptVerb::kExpect:
            return Expect(step);
        default:
            break;
    }
    // Resolve is tried again on each pass until its component is ready; resolved_ then keeps it
    // from queueing the same actions twice.
    if (!resolved_) {
        const Progress resolving = Resolve(step);
        if (resolving != Progress::kDone) {
            if (resolving == Progress::kBusy && WaitedTooLong()) {
                // wait_reason_ holds what the latest attempt lacked, which makes the message name
                // the actual obstacle.
                FailStep(step, wait_reason_.empty() ? "waited 5 s" : wait_reason_ + " after 5 s");
                return Progress::kFailed;
            }
            return resolving;
        }
        resolved_ = true;
    }
    const Progress progress = RunActions();
    if (progress != Progress::kDone || step.verb != ScriptVerb::kPick || pick_phase_ != 1) return progress;
    // A combo box was opened: its rows are picked in the second phase.
    pick_phase_ = 2;
    // The queue is not cleared: action_ stands just behind the last played action, so what the
    // second phase appends is played next.
    resolved_ = false;
    step_began_ = std::chrono::steady_clock::now();
    return Progress::kBusy;
}

GScriptPlayer::Progress GScriptPlayer::Expect(const SCRIPT_STEP& step) {
    // Looked up afresh on each pass, because the component may appear only later or the modal root
    // may change.
    GComponent* c = FindById(IdRoot(*game_), step.id);
    bool holds = false;
    // A missing component satisfies no expectation, not even kHidden.
    std::string found = c ? "" : "no component";
    if (c) {
        switch (step.expectation) {
            // found is worded as the opposite state in advance, since it is read only when the
            // expectation fails.
            case ScriptExpectation::kVisible: holds = c->IsVisible(); found = "hidden"; break;
            case ScriptExpectation::kHidden: holds = !c->IsVisible(); found = "visible"; break;
            case ScriptExpectation::kEnabled: holds = c->IsEnabled(); found = "disabled"; break;
            case ScriptExpectation::kDisabled: holds = !c->IsEnabled(); found = "enabled"; break;
            case ScriptExpectation::kText: {
                const std::string text = kl::Cp1251ToUtf8(c->GetCaption().c_str());
                // The whole caption must match, compared in UTF-8 like the script's text.
                holds = text == step.text;
                found = "text \"" + text + "\"";
                break;
            }
        }
    }
    if (holds) return Progress::kDone;
    if (!WaitedTooLong()) return Progress::kBusy;
    FailStep(step, "found " + found + " after 5 s");
    return Progress::kFailed;
}

// Turns a step into queued actions. Nothing is queued before a return of kBusy, so the next
// attempt starts clean; kBusy leaves its cause in wait_reason_, and kFailed is for what waiting
// cannot mend.
GScriptPlayer::Progress GScriptPlayer::Resolve(const SCRIPT_STEP& step) {
    GComponent* target = nullptr;
    auto need_visible = [&](GComponent* c, const std::string& what) {
        if (!c) {
            wait_reason_ = "no " + what;
            return false;
        }
        if (!c->IsVisible()) {
            wait_reason_ = what + " is hidden";
            return false;
        }
        return true;
    };
    switch (step.verb) {
        case ScriptVerb::kClick:
        case ScriptVerb::kDoubleClick:
        case ScriptVerb::kHold: {
            target = FindById(IdRoot(*game_), step.id);
            if (!need_visible(target, "id " + std::to_string(step.id))) return Progress::kBusy;
            int sx = 0, sy = 0;
            target->GetScreenPosition(sx, sy);
            int x = sx + target->GetWidth() / 2, y = sy + target->GetHeight() / 2;
            if (step.at) {
                // The step's point counts from the component's top left corner: for a width of
                // 100, x may be 0 to 99.
                if (step.x < 0 || step.y < 0 || step.x >= target->GetWidth() || step.y >= target->GetHeight()) {
                    FailStep(step, "the point lies outside the component's " + std::to_string(target->GetWidth()) +
                                       " x " + std::to_string(target->GetHeight()));
                    return Progress::kFailed;
                }
                x = sx + step.x;
                y = sy + step.y;
            }
            // Presses without letting go; the button stays down until a kRelease step.
            if (step.verb == ScriptVerb::kHold) {
                actions_.push_back({ACTION::kMove, x, y});
                ACTION check{ACTION::kCheckHit};
                check.target = target;
                actions_.push_back(check);
                actions_.push_back({ACTION::kDown});
                actions_.push_back({ACTION::kWaitTick});
            } else {
                QueueClick(target, x, y, SDL_BUTTON_LEFT, step.verb == ScriptVerb::kDoubleClick);
            }
            return Progress::kDone;
        }
        case ScriptVerb::kButton: {
            GComponent* modal = game_->GetTopModal();
            if (!modal) {
                wait_reason_ = "no modal component";
                return Progress::kBusy;
            }
            int n = 0;
            for (int i = 0; i < modal->GetChildCount() && !target; ++i) {
                GComponent* child = modal->GetChild(i);
                // The count rises only for visible buttons among the modal's direct children, so
                // number 2 means the second one that can be seen.
                if (child->IsButton() && child->IsVisible() && ++n == step.number) target = child;
            }
            if (!target) {
                wait_reason_ = "the modal component has " + std::to_string(n) + " visible buttons";
                return Progress::kBusy;
            }
            int sx = 0, sy = 0;
            target->GetScreenPosition(sx, sy);
            QueueClick(target, sx + target->GetWidth() / 2, sy + target->GetHeight() / 2, SDL_BUTTON_LEFT, false);
            return Progress::kDone;
        }
        case ScriptVerb::kPick: {
            GComponent* c = pick_phase_ == 2 ? nullptr : FindById(IdRoot(*game_), step.id);
            GListBase* list = nullptr;
            // In the second phase the search starts at the scene instead of IdRoot, so a combo box
            // of the scene is found even if its open list has become the top modal component.
            auto* combo = dynamic_cast<GComboBox*>(pick_phase_ == 2 ? FindById(game_->GetCurrentScene(), step.id) : c);
            if (pick_phase_ == 2) {
                if (!combo && game_->GetTopModal()) combo = dynamic_cast<GComboBox*>(FindById(game_->GetTopModal(), step.id));
                list = combo ? combo->GetDropList() : nullptr;
                if (!need_visible(list, "the drop-down list of id " + std::to_string(step.id))) return Progress::kBusy;
            } else {
                if (!need_visible(c, "id " + std::to_string(step.id))) return Progress::kBusy;
                if (combo) {
                    int sx = 0, sy = 0;
                    combo->GetScreenPosition(sx, sy);
                    // Aims 4 pixels inside the right edge: a box 150 wide at x 200 is clicked at
                    // 346.
                    QueueClick(combo, sx + combo->GetWidth() - 4, sy + combo->GetHeight() / 2, SDL_BUTTON_LEFT, false);
                    // Tells RunStep that the click only opens the box, and the row is still to be
                    // picked.
                    pick_phase_ = 1;
                    return Progress::kDone;
                }
                list = dynamic_cast<GListBase*>(c);
                if (!list) {
                    // Waiting would not change the component's type, so this fails at once.
                    FailStep(step, Describe(c) + " is no list, tree or combo box");
                    return Progress::kFailed;
                }
            }
            // The rows carry CP1251 text, so the script's UTF-8 start is converted before
            // comparing.
            GItem* row = FindRow(list, step.number, kl::Utf8ToCp1251(step.text));
            if (!row) {
                wait_reason_ = step.number > 0 ? "no row " + std::to_string(step.number)
                                               : "no row starting \"" + step.text + "\"";
                return Progress::kBusy;
            }
            // Must come before ItemPoint: scrolling changes the content offset the point is
            // computed from.
            GListBase::EnsureVisible(row, list);
            int x = 0, y = 0;
            ItemPoint(list, row, x, y);
            QueueClick(list, x, y, SDL_BUTTON_LEFT, false);
            return Progress::kDone;
        }
        case ScriptVerb::kSetText: {
            target = FindById(IdRoot(*game_), step.id);
            if (!need_visible(target, "id " + std::to_string(step.id))) return Progress::kBusy;
            int sx = 0, sy = 0;
            target->GetScreenPosition(sx, sy);
            // The click puts the pointer and the focus on the field. End, then Home with Shift
            // held, selects the line, and Delete empties it before the new text is typed; an empty
            // text just clears the field.
            QueueClick(target, sx + target->GetWidth() / 2, sy + target->GetHeight() / 2, SDL_BUTTON_LEFT, false);
            QueueKey(SDL_SCANCODE_END);
            actions_.push_back({ACTION::kKeyDown, 0, 0, 0, 0, SDL_SCANCODE_LSHIFT});
            QueueKey(SDL_SCANCODE_HOME);
            actions_.push_back({ACTION::kKeyUp, 0, 0, 0, 0, SDL_SCANCODE_LSHIFT});
            QueueKey(SDL_SCANCODE_DELETE);
            if (!step.text.empty()) QueueText(step.text);
            return Progress::kDone;
        }
        case ScriptVerb::kRelease:
            // Moves before letting go, so that after kHold the two steps together make a drag.
            actions_.push_back({ACTION::kMove, step.x, step.y});
            actions_.push_back({ACTION::kUp});
            actions_.push_back({ACTION::kWaitTick});
            return Progress::kDone;
        case ScriptVerb::kClickAt:
        case ScriptVerb::kRightClick:
            // With no target there is no hit check: the click goes to whatever lies at the point.
            QueueClick(nullptr, step.x, step.y, step.verb == ScriptVerb::kRightClick ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT,
                       false);
            return Progress::kDone;
        case ScriptVerb::kDrag: {
            actions_.push_back({ACTION::kMove, step.x, step.y});
            actions_.push_back({ACTION::kDown});
            actions_.push_back({ACTION::kWaitTick});
            const double distance = std::hypot(step.x2 - step.x, step.y2 - step.y);
            // One move for each 16 pixels within 4 to 32: a distance of 100 gives 6 moves, 30
            // gives 1 raised to 4, 1000 gives 62 cut to 32.
            const int count = std::clamp(static_cast<int>(distance / kDragStepPixels), kDragMinSteps, kDragMaxSteps);
            for (int i = 1; i <= count; ++i) {
                // Multiplying before dividing makes the last move, i equal to count, land exactly
                // on the end point.
                actions_.push_back({ACTION::kMove, step.x + (step.x2 - step.x) * i / count,
                                    step.y + (step.y2 - step.y) * i / count});
                actions_.push_back({ACTION::kWaitTick});
            }
            actions_.push_back({ACTION::kUp});
            actions_.push_back({ACTION::kWaitTick});
            return Progress::kDone;
        }
        case ScriptVerb::kType:
            QueueText(step.text);
            return Progress::kDone;
        case ScriptVerb::kKey:
            // SDL yields SDL_SCANCODE_UNKNOWN for a name it does not know.
            QueueKey(SDL_GetScancodeFromName(step.text.c_str()));
            return Progress::kDone;
        case ScriptVerb::kQuit:
            // Asks the window to close, as its close button would, instead of stopping the loop
            // directly.
            actions_.push_back({ACTION::kClose});
            return Progress::kDone;
        default:
            return Progress::kDone;
    }
}

void GScriptPlayer::QueueClick(GComponent* target, int x, int y, int button, bool twice) {
    actions_.push_back({ACTION::kMove, x, y});
    if (target) {
        ACTION check{ACTION::kCheckHit};
        check.target = target;
        // The check stands behind the move, because it looks at the component under the pointer's
        // new position.
        actions_.push_back(check);
    }
    // A double click is two full presses whose click counts are 1 and 2, the way SDL reports them.
    for (int click = 1; click <= (twice ? 2 : 1); ++click) {
        ACTION down{ACTION::kDown};
        down.button = button;
        down.clicks = click;
        actions_.push_back(down);
        actions_.push_back({ACTION::kWaitTick});
        ACTION up{ACTION::kUp};
        up.button = button;
        up.clicks = click;
        actions_.push_back(up);
        actions_.push_back({ACTION::kWaitTick});
    }
}

// The wait between press and release lets the game see the key held for a tick.
void GScriptPlayer::QueueKey(int scancode) {
    actions_.push_back({ACTION::kKeyDown, 0, 0, 0, 0, scancode});
    actions_.push_back({ACTION::kWaitTick});
    actions_.push_back({ACTION::kKeyUp, 0, 0, 0, 0, scancode});
    actions_.push_back({ACTION::kWaitTick});
}

void GScriptPlayer::QueueText(const std::string& text) {
    // Whole characters only in each event.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size()) {
            size_t next = end;
            kl::DecodeUtf8(text, next);
            // Breaks off before the character that would pass 31 bytes. Twenty Cyrillic letters of
            // two bytes each go as 15 letters (30 bytes) and then 5. A UTF-8 character has at most
            // 4 bytes, so each event takes at least one.
            if (next - start > kTextChunk) break;
            end = next;
        }
        ACTION chunk{ACTION::kText};
        chunk.text = text.substr(start, end - start);
        actions_.push_back(chunk);
        start = end;
    }
    actions_.push_back({ACTION::kWaitTick});
}

// Plays the queue from action_ on. A pass ends after an action that pushes an event or finishes a
// wait, whereas an arrived move and a passed hit check run straight on into the next action.
GScriptPlayer::Progress GScriptPlayer::RunActions() {
    while (action_ < actions_.size()) {
        ACTION& a = actions_[action_];
        SDL_Event event{};
        switch (a.kind) {
            case ACTION::kMove: {
                const int dx = a.x - game_->GetMouseX(), dy = a.y - game_->GetMouseY();
                // Arrival is judged by the game's own pointer position, not by the events sent.
                if (dx == 0 && dy == 0) {
                    move_tries_ = 0;
                    break;
                }
                if (++move_tries_ > kMoveTries) {
                    move_tries_ = 0;
                    FailStep(steps_[next_], "the pointer stays at " + std::to_string(game_->GetMouseX()) + " " +
                                                std::to_string(game_->GetMouseY()) + ", not " + std::to_string(a.x) +
                                                " " + std::to_string(a.y));
                    return Progress::kFailed;
                }
                // The game moves its cursor by the relative motion times its mouse speed.
                const float speed = game_->GetMouseSpeed() > 0 ? game_->GetMouseSpeed() : 1.0f;
                // The event carries both forms: the window's position (an ungrabbed pointer) and
                // the motion since the game's own position (a grabbed one).
                event.type = SDL_MOUSEMOTION;
                event.motion.windowID = WindowId();
                GameToWindow(*game_, a.x, a.y, event.motion.x, event.motion.y);
                // A distance of 30 at speed 2 is sent as 15.
                event.motion.xrel = static_cast<int>(std::lround(dx / speed));
                event.motion.yrel = static_cast<int>(std::lround(dy / speed));
                // A small rest would round to no motion: distance 1 at speed 4 gives 0. One unit
                // is sent instead so that the pointer can still arrive.
                if (event.motion.xrel == 0 && dx != 0) event.motion.xrel = dx > 0 ? 1 : -1;
                if (event.motion.yrel == 0 && dy != 0) event.motion.yrel = dy > 0 ? 1 : -1;
                Push(event);
                return Progress::kBusy;  // checked on the next pass, once the game has it
            }
            case ACTION::kCheckHit: {
                int x = 0, y = 0, part = 0;
                GComponent* hit = game_->FindComponentAtMouse(x, y, part);
                // A hit on a child of the target counts too. Anything else means the click would
                // go to another component, so the step fails before the button is pressed.
                if (!IsInside(a.target, hit)) {
                    FailStep(steps_[next_], Describe(a.target) + " is covered by " + Describe(hit));
                    return Progress::kFailed;
                }
                break;
            }
            case ACTION::kDown:
            case ACTION::kUp:
                event.type = a.kind == ACTION::kDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                event.button.windowID = WindowId();
                event.button.button = static_cast<Uint8>(a.button);
                event.button.state = a.kind == ACTION::kDown ? SDL_PRESSED : SDL_RELEASED;
                event.button.clicks = static_cast<Uint8>(a.clicks);
                event.button.x = game_->GetMouseX();
                event.button.y = game_->GetMouseY();
                Push(event);
                break;
            case ACTION::kKeyDown:
            case ACTION::kKeyUp:
                event.type = a.kind == ACTION::kKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
                event.key.windowID = WindowId();
                event.key.state = a.kind == ACTION::kKeyDown ? SDL_PRESSED : SDL_RELEASED;
                event.key.keysym.scancode = static_cast<SDL_Scancode>(a.scancode);
                // The key code is derived from the scancode through the current keyboard layout,
                // so both fields agree.
                event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(a.scancode));
                Push(event);
                break;
            case ACTION::kText:
                event.type = SDL_TEXTINPUT;
                event.text.windowID = WindowId();
                // Fits without cutting, since QueueText keeps each chunk within 31 bytes.
                std::snprintf(event.text.text, sizeof event.text.text, "%s", a.text.c_str());
                Push(event);
                break;
            case ACTION::kClose:
                event.type = SDL_WINDOWEVENT;
                event.window.windowID = WindowId();
                event.window.event = SDL_WINDOWEVENT_CLOSE;
                Push(event);
                break;
            case ACTION::kWaitTick:
                // The events pushed before were handled at the start of this pass; one tick more
                // and the game has seen them held for a frame.
                if (!waiting_) {
                    waiting_ = true;
                    wait_from_ = game_->GetTickCount();
                    return Progress::kBusy;
                }
                // The tick has not changed yet: the action stays current and is tried again on the
                // next pass.
                if (game_->GetTickCount() == wait_from_) return Progress::kBusy;
                waiting_ = false;
                break;
        }
        ++action_;
        // Events go one pass apart, as a person's would arrive.
        if (a.kind != ACTION::kCheckHit && a.kind != ACTION::kMove)
            return action_ < actions_.size() ? Progress::kBusy : Progress::kDone;
    }
    // Reached when the queue is empty or ends in a move or a hit check.
    return Progress::kDone;
}

// True with no player means that no script was asked for. False means the start should not go on;
// the player may then still exist, already failed, if only the script itself was at fault.
bool MakeScriptPlayerFromEnvironment(std::unique_ptr<GScriptPlayer>& player) {
    player.reset();
    const char* script = std::getenv("KL_SCRIPT");
    if (!script || !*script) return true;
    const char* out = std::getenv("KL_SCRIPT_OUT");
    // Checked before the script is read, because without a folder there is no place for a log.
    if (!out || !*out) {
        std::fprintf(stderr, "GameKL: KL_SCRIPT needs KL_SCRIPT_OUT, the folder its log and pictures go to\n");
        return false;
    }
    const char* shots = std::getenv("KL_SCRIPT_SHOTS");
    std::vector<uint8_t> bytes;
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    if (!kl::ReadWholeFile(script, bytes) || bytes.size() > kScriptMaxBytes) {
        error = std::string("cannot read the script ") + script;
    } else {
        ReadInputScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), steps, error);
    }
    // Made even when reading failed, so that Fail can put the reason into the log in the output
    // folder. Pictures after each step need the value to be exactly "1".
    player = std::make_unique<GScriptPlayer>(std::move(steps), out, shots && std::string_view(shots) == "1");
    if (error.empty()) return true;
    player->Fail(error);
    return false;
}
