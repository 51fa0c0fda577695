#pragma once
// GScriptPlayer: plays a step script (frontend/input_script.h) on the running game as a person
// would: every step becomes events pushed into SDL's queue, which the main loop hands to the game
// like any others (relative motion corrected by the game's own mouse position, a press held a
// tick, a drag spread over ticks). It runs as a main-loop handler, one piece of a step a pass.
//
// Output goes to one folder: "script.log" gets "MS scene=S mode=M tick=T STEP" for every step
// done (milliseconds since the script began; mode 5 in a replay; tick -1 without a session), a
// failing step "FAILED STEP: why" and "failed.png", and ends the main loop. "shot NAME" writes
// NAME.png; with shots for every step, "NNN-VERB.png" follows each step.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/frame_sink.h"
#include "engine/platform/loop_handler.h"
#include "frontend/input_script.h"

class GComponent;
class GGame;

class GScriptPlayer final : public GLoopHandler {
public:
    // How long a step waits for its component (or its expectation) before it fails.
    static constexpr int kIdWaitMs = 5000;

    GScriptPlayer(std::vector<SCRIPT_STEP> steps, std::string out_folder, bool shot_every_step);
    ~GScriptPlayer() override;

    // The sink the game's device presents into (give it to the device before it is made).
    GMemoryFrameSink& GetSink() { return sink_; }
    // Opens "script.log" (false when the folder cannot be made or the file written) and joins
    // the main loop; the first step runs on its next pass.
    bool Begin(GGame& game);
    void OnLoopPass() override;
    // A step failed, or the log could not be opened.
    bool Failed() const { return failed_; }
    // Every step ran.
    bool Finished() const { return next_ >= steps_.size(); }
    // Ends the script with a failure that is not a step's (the start-up failed before it).
    void Fail(const std::string& why);

private:
    struct ACTION;
    enum class Progress { kBusy, kDone, kFailed };

    Progress RunStep(const SCRIPT_STEP& step);
    // Finds the step's component and, once it can be acted on, queues its actions; kBusy while
    // it waits for it.
    Progress Resolve(const SCRIPT_STEP& step);
    Progress RunActions();
    Progress Expect(const SCRIPT_STEP& step);
    void QueueClick(GComponent* target, int x, int y, int button, bool twice);
    void QueueKey(int scancode);
    void QueueText(const std::string& cp1251_free_utf8);
    bool WriteFrame(const std::string& name);
    bool OpenLog();
    void Log(const std::string& line);
    void StepDone(const SCRIPT_STEP& step);
    void FailStep(const SCRIPT_STEP& step, const std::string& why);
    bool WaitedTooLong() const;
    int ElapsedMs() const;

    std::vector<SCRIPT_STEP> steps_;
    std::string folder_;
    bool shot_every_step_;
    GMemoryFrameSink sink_;
    GGame* game_ = nullptr;
    std::FILE* log_ = nullptr;
    bool failed_ = false;
    bool joined_ = false;
    size_t next_ = 0;
    // The running step.
    bool step_started_ = false;
    bool resolved_ = false;
    int pick_phase_ = 0;
    uint32_t step_ticks_ = 0;
    std::string wait_reason_;
    std::chrono::steady_clock::time_point began_;
    std::chrono::steady_clock::time_point step_began_;
    std::vector<ACTION> actions_;
    size_t action_ = 0;
    int move_tries_ = 0;
    bool waiting_ = false;
    uint32_t wait_from_ = 0;
};

// The script the environment asks for: none without KL_SCRIPT (true, no player). With it, the
// file is read into a player writing to KL_SCRIPT_OUT; false with a line on stderr when
// KL_SCRIPT_OUT is missing or the file cannot be read or has a bad line (also into the log
// then). KL_SCRIPT_SHOTS=1 adds a picture after every step.
bool MakeScriptPlayerFromEnvironment(std::unique_ptr<GScriptPlayer>& player);
