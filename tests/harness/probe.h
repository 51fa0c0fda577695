/*
 * Turns any component class into a recorder by overriding its input, focus, tick and paint hooks.
 * Most hooks become one line of text in a log, in call order, which tests compare, count or clear;
 * paints and scene frames are only counted. No override calls the base class, so the base's own
 * reaction to these hooks is switched off.
 */
#pragma once
// A component that records every hook it sees, for tests of the toolkit and the routing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/game/scene.h"
#include "engine/gui/component.h"
#include "engine/gui/mouse_events.h"

// Records every hook it sees as one line, e.g. "LeftDownFrame 1,2 f0".
template <class Base>
class ProbeOf : public Base {
public:
    explicit ProbeOf(GWidgetPainter* painter = nullptr) { this->SetPainter(painter); }

// The two macros are applied to event lists from mouse_events.h and generate one override per
// pointer event. The hook receives f first, but the line shows the position first: f = 0, x = 1, y
// = 2 gives "1,2 f0" after the name.
#define KL_PROBE_POINTER_EVENT(event, name) \
    void On##event(int f, int x, int y) override { Log(#name, f, x, y); }
    KL_POINTER_EVENTS(KL_PROBE_POINTER_EVENT)
#undef KL_PROBE_POINTER_EVENT
#define KL_PROBE_LEAVE_EVENT(event, name) \
    void On##event(int f) override { Log(#name, f); }
    KL_POINTER_LEAVE_EVENTS(KL_PROBE_LEAVE_EVENT)
#undef KL_PROBE_LEAVE_EVENT
    void OnKeyDownFirst(int k, int r, int f) override { Key("KeyDownFirst", k, r, f); }
    void OnKeyDownSecond(int k, int r, int f) override { Key("KeyDownSecond", k, r, f); }
    void OnKeyDown(int k, int r, int f) override { Key("KeyDown", k, r, f); }
    void OnKeyUp(int k, int r, int f) override { Key("KeyUp", k, r, f); }
    void OnChar(int c, int r, int f) override { Key("Char", c, r, f); }
    void OnWheel(int d) override { Log("Wheel", d); }
    void OnSetFocus() override { log.push_back("SetFocus"); }
    void OnKillFocus() override { log.push_back("KillFocus"); }
    void OnTick(uint32_t t) override { Log("Tick", static_cast<int>(t)); }
    void OnTextChanged() override { log.push_back("TextChanged"); }
    void OnPaint() override {
        // Painting is counted and not logged, so repaints do not disturb the order of the input
        // lines.
        ++paints;
        if (on_paint) on_paint(this);
    }

    // Lines of the log that start with the prefix.
    int Count(const std::string& prefix) const {
        int n = 0;
        // The prefix must be the whole line or be followed by a space, so "KeyDown" does not count
        // a "KeyDownFirst" line.
        for (const auto& line : log) n += line.rfind(prefix + " ", 0) == 0 || line == prefix;
        return n;
    }
    std::string Last() const { return log.empty() ? "" : log.back(); }
    void Clear() { log.clear(); }

    std::vector<std::string> log;
    int paints = 0;
    // A plain function pointer, so a callback cannot capture anything and gets the probe as its
    // argument.
    void (*on_paint)(ProbeOf*) = nullptr;

private:
    void Log(const char* what, int f, int x, int y) {
        log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
                      " f" + std::to_string(f));
    }
    void Log(const char* what, int value) {
        log.push_back(std::string(what) + " " + std::to_string(value));
    }
    void Key(const char* what, int k, int r, int f) {
        log.push_back(std::string(what) + " " + std::to_string(k) + " r" + std::to_string(r) +
                      " f" + std::to_string(f));
    }
};

using Probe = ProbeOf<GComponent>;

// A scene that records its hooks and its four scene operations.
class ProbeScene : public ProbeOf<GScene> {
public:
    void OnEnter() override { this->log.push_back("Enter scene"); }
    void OnLeave(int next) override { this->log.push_back("Leave scene " + std::to_string(next)); }
    // Counted apart from the log, for the same reason as paints.
    void OnFrame() override { ++frames; }
    void Reset() override { this->log.push_back("Reset scene"); }
    int frames = 0;
};
