#include "editor/qt/view_left.h"

CViewLeft* LeftPaneView = nullptr;

CViewLeft::CViewLeft() {
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(130);
    setFocusPolicy(Qt::StrongFocus);
}
