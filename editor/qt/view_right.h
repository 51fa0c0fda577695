#pragma once
// CViewRight: the right pane. It shows what the selected node draws (black for a campaign;
// the law windows and the map come with their own parts) and is the device's render window:
// its screen rectangle is the one the device reports. Its mouse goes to the engine through the
// input bridge, at the pane's own positions.
#include <QWidget>

class CViewRight : public QWidget {
public:
    CViewRight();
    QSize sizeHint() const override { return {200, 200}; }

    // The law pane's clipboard commands and the mission export: nothing to act on until the law
    // windows exist.
    void OnEditCopy() {}
    void OnEditCut() {}
    void OnEditPaste() {}
    void OnExportMission() {}
    // The device's screen rectangle follows the pane (also when the frame moves).
    void UpdateRenderWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
};

// The right pane while the frame exists.
extern CViewRight* RightPaneView;
