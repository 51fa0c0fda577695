#pragma once
// A component that records every hook it sees, for tests of the toolkit and the routing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/game/scene.h"
#include "engine/gui/component.h"

// Records every hook it sees as one line, e.g. "LeftDownFrame 1,2 f0".
template <class Base>
class ProbeOf : public Base {
public:
    explicit ProbeOf(GWidgetPainter* painter = nullptr) { this->SetPainter(painter); }

    void OnLeftDownFrame(int f, int x, int y) override { Log("LeftDownFrame", f, x, y); }
    void OnLeftDownClient(int f, int x, int y) override { Log("LeftDownClient", f, x, y); }
    void OnLeftDown(int f, int x, int y) override { Log("LeftDown", f, x, y); }
    void OnLeftUpFrame(int f, int x, int y) override { Log("LeftUpFrame", f, x, y); }
    void OnLeftUpClient(int f, int x, int y) override { Log("LeftUpClient", f, x, y); }
    void OnLeftUp(int f, int x, int y) override { Log("LeftUp", f, x, y); }
    void OnClickFrame(int f, int x, int y) override { Log("ClickFrame", f, x, y); }
    void OnClickClient(int f, int x, int y) override { Log("ClickClient", f, x, y); }
    void OnClick(int f, int x, int y) override { Log("Click", f, x, y); }
    void OnDoubleClick(int f, int x, int y) override { Log("DoubleClick", f, x, y); }
    void OnRightDown(int f, int x, int y) override { Log("RightDown", f, x, y); }
    void OnRightUp(int f, int x, int y) override { Log("RightUp", f, x, y); }
    void OnRightClick(int f, int x, int y) override { Log("RightClick", f, x, y); }
    void OnMiddleDown(int f, int x, int y) override { Log("MiddleDown", f, x, y); }
    void OnMiddleUp(int f, int x, int y) override { Log("MiddleUp", f, x, y); }
    void OnMiddleClick(int f, int x, int y) override { Log("MiddleClick", f, x, y); }
    void OnMouseMoveFrame(int f, int x, int y) override { Log("MoveFrame", f, x, y); }
    void OnMouseMoveClient(int f, int x, int y) override { Log("MoveClient", f, x, y); }
    void OnMouseMove(int f, int x, int y) override { Log("Move", f, x, y); }
    void OnMouseEnter(int f, int x, int y) override { Log("Enter", f, x, y); }
    void OnMouseEnterFrame(int f, int x, int y) override { Log("EnterFrame", f, x, y); }
    void OnMouseEnterClient(int f, int x, int y) override { Log("EnterClient", f, x, y); }
    void OnMouseEnterContent(int f, int x, int y) override { Log("EnterContent", f, x, y); }
    void OnMouseLeave(int f) override { Log("Leave", f); }
    void OnMouseLeaveFrame(int f) override { Log("LeaveFrame", f); }
    void OnMouseLeaveClient(int f) override { Log("LeaveClient", f); }
    void OnMouseLeaveContent(int f) override { Log("LeaveContent", f); }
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
        ++paints;
        if (on_paint) on_paint(this);
    }

    // Lines of the log that start with the prefix.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& line : log) n += line.rfind(prefix + " ", 0) == 0 || line == prefix;
        return n;
    }
    std::string Last() const { return log.empty() ? "" : log.back(); }
    void Clear() { log.clear(); }

    std::vector<std::string> log;
    int paints = 0;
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
    void OnFrame() override { ++frames; }
    void Reset() override { this->log.push_back("Reset scene"); }
    int frames = 0;
};
