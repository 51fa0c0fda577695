#pragma once
// CViewLeft: the left pane, where the campaign tree and the property panels go.
#include <QFrame>

class CViewLeft : public QFrame {
public:
    CViewLeft();
    QSize sizeHint() const override { return {220, 200}; }
};

// The left pane while the frame exists.
extern CViewLeft* LeftPaneView;
