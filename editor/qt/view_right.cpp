/*
 * Paints the right pane black and forwards its mouse events to the editor's input functions. Left
 * presses and releases carry a time; right ones and moves carry the position alone. Resizing or
 * moving the pane reports its screen rectangle again.
 */
#include "editor/qt/view_right.h"

#include <QMouseEvent>
#include <QPainter>

#include "editor/editor_device.h"
#include "editor/input_bridge.h"

CViewRight* RightPaneView = nullptr;

namespace {

uint32_t EventTime(const QMouseEvent* event) { return static_cast<uint32_t>(event->timestamp()); }

}  // namespace

CViewRight::CViewRight() {
    setMinimumWidth(50);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background first, so paintEvent must cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CViewRight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void CViewRight::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) EditorLButtonDown(at.x(), at.y(), EventTime(event));
    if (event->button() == Qt::RightButton) EditorRButtonDown(at.x(), at.y());
}

void CViewRight::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) EditorLButtonUp(at.x(), at.y(), EventTime(event));
    if (event->button() == Qt::RightButton) EditorRButtonUp(at.x(), at.y());
}

void CViewRight::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    EditorMouseMove(at.x(), at.y());
}

void CViewRight::resizeEvent(QResizeEvent*) { UpdateRenderWindow(); }

void CViewRight::moveEvent(QMoveEvent*) { UpdateRenderWindow(); }

// Right and bottom lie one past the last pixel: a 200 by 200 pane at 300, 100 reports 300, 100,
// 500, 300.
void CViewRight::UpdateRenderWindow() {
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    SetEditorRenderWindow({corner.x(), corner.y(), corner.x() + width(), corner.y() + height()});
}
