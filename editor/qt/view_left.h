#pragma once
// CViewLeft: the left pane. It holds the tree panel (campaign tree) at the top, where the
// property panels will stack below it, and runs the pane's 40 ms timer (editor/left_pane.h):
// the pending left-pane command, the refresh and the autosave. When it is made it queues the
// restoring of the autosave for its first tick (an open replaces that).
#include <QFrame>

class ADialogTree;
class ATreeCtr;
class CEditKLEditorDoc;
class QTimer;

class CViewLeft : public QFrame {
public:
    explicit CViewLeft(CEditKLEditorDoc& document);
    ~CViewLeft() override;
    QSize sizeHint() const override { return {220, 200}; }

    ADialogTree& TreePanel() { return *tree_panel_; }
    ATreeCtr& Tree();
    // One tick of the timer, as the timer runs it.
    void OnTimer();

private:
    ADialogTree* tree_panel_;
    QTimer* timer_;
};

// The left pane while the frame exists.
extern CViewLeft* LeftPaneView;
