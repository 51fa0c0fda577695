#pragma once
// What components need of the object that routes input to them and paints them. The game
// object is that object; the toolkit knows it only through this class, which holds the routing
// pointers (all self-clearing references), the repaint list, the deferred deletions, and offers
// the painter source (the game's theme) and the key repeat.
#include <cstdint>
#include <vector>

#include "engine/gui/component_ref.h"

class GComponent;
class GPainterSource;
class GSurface;

// What the scroller asks of the game object: the repeat of a held key (GGame::StartKeyRepeat:
// first repeat 350 ms from now, only when no key or character repeat runs), so that holding the
// button on an arrow keeps scrolling. Without it an arrow scrolls once per press.
class GKeyRepeatSource {
public:
    virtual void StartKeyRepeat(int key) = 0;

protected:
    ~GKeyRepeatSource() = default;
};

class GComponentHost {
public:
    GComponentHost();
    GComponentHost(const GComponentHost&) = delete;
    GComponentHost& operator=(const GComponentHost&) = delete;
    // Deletes what is still waiting for deletion.
    virtual ~GComponentHost();

    // The surface components paint into (the back surface); null while there is none.
    virtual GSurface* GetPaintSurface() = 0;
    // Where a modal component without parent is attached (the current scene); may be null.
    virtual GComponent* GetModalParent() = 0;

    // Where widgets made while this host is current take their painters (the game's theme);
    // null: they get the default painter.
    GPainterSource* GetPainterSource() const { return painter_source_; }
    void SetPainterSource(GPainterSource* source) { painter_source_ = source; }
    // Who repeats a held button for the scroller's arrows; may be null.
    GKeyRepeatSource* GetKeyRepeatSource() const { return key_repeat_source_; }
    void SetKeyRepeatSource(GKeyRepeatSource* source) { key_repeat_source_ = source; }

    // The repaint list holds each component once (its queued flag), in the order marked. Callers
    // set the component's dirty flag first; answers the component.
    GComponent* AddDirtyComponent(GComponent* component);
    void RemoveDirtyComponent(GComponent* component);
    void ClearRepaintList();
    // Paints the listed components first to last and takes them off the list. Components marked
    // while painting stay listed for the next repaint.
    void PaintDirtyComponents();
    int GetRepaintCount() const;
    GComponent* GetRepaintEntry(int index) const;

    // Clears every routing pointer that refers to the component. A forgotten modal component
    // leaves the modal chain: the one it was opened over becomes top modal again.
    void ForgetComponent(GComponent* component);

    // While an event is delivered (between BeginEvent and the matching EndEvent) a component
    // deleted through DeleteComponent or RemoveChild is detached and forgotten at once but
    // destroyed only when the outermost event returns, so handlers may delete their own
    // component or its ancestors.
    void BeginEvent() { ++event_depth_; }
    void EndEvent();
    bool IsInEvent() const { return event_depth_ > 0; }
    void DeleteComponent(GComponent* component);
    int GetPendingDeleteCount() const { return static_cast<int>(pending_delete_.size()); }

    GComponent* GetTopModal() const { return top_modal_; }
    void SetTopModal(GComponent* component) { top_modal_ = component; }
    GComponent* GetFocus() const { return focus_; }
    void SetFocusComponent(GComponent* component) { focus_ = component; }
    GComponent* GetHover() const { return hover_; }
    int GetHoverPart() const { return hover_part_; }
    // The held button goes on to the component as if it had been pressed there (a popup that a
    // press opens takes that press over): it gets the moves, in client coordinates, and the
    // release.
    void TakeOverPress(GComponent* component, int part);
    GComponent* GetCapture() const { return capture_; }
    int GetCapturePart() const { return capture_part_; }
    GComponent* GetPressed() const { return pressed_; }
    int GetPressedPart() const { return pressed_part_; }
    GComponent* GetKeyReceiver() const { return key_receiver_; }
    int GetKeysDown() const { return keys_down_; }

protected:
    GComponentRef top_modal_;
    GComponentRef capture_;
    int capture_part_ = 0;
    GComponentRef focus_;
    GComponentRef hover_;
    int hover_part_ = 0;
    GComponentRef pressed_;
    int pressed_part_ = 0;
    GComponentRef key_receiver_;
    int keys_down_ = 0;
    GPainterSource* painter_source_ = nullptr;
    GKeyRepeatSource* key_repeat_source_ = nullptr;

private:
    friend class GComponent;
    // A component waiting for deletion that is destroyed some other way.
    void CancelDeletion(GComponent* component);
    void FlushDeletions();

    std::vector<GComponent*> repaint_;
    bool painting_ = false;
    int event_depth_ = 0;
    std::vector<GComponent*> pending_delete_;
};

// The host of the running game object (set by its constructor); null when there is none.
extern GComponentHost* CurrentComponentHost;

// ForgetComponent on the current host, when there is one.
void ForgetComponent(GComponent* component);

// Marks one event delivery on the current host for its lifetime.
class GEventScope {
public:
    GEventScope() : host_(CurrentComponentHost) {
        if (host_) host_->BeginEvent();
    }
    explicit GEventScope(GComponentHost* host) : host_(host) {
        if (host_) host_->BeginEvent();
    }
    GEventScope(const GEventScope&) = delete;
    GEventScope& operator=(const GEventScope&) = delete;
    ~GEventScope() {
        if (host_) host_->EndEvent();
    }

private:
    GComponentHost* host_;
};
