/*
 * Builds the left pane and drives it. The constructor loads the tree's pictures, attaches the tree
 * widget to the document's campaign tree, installs two message boxes as hooks and starts a
 * repeating timer. Each timeout hands the platform's clock to LeftPaneTimerTick. The destructor
 * stops the timer and resets the hooks.
 */
#include "editor/qt/view_left.h"

#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

#include "editor/editor_document.h"
#include "editor/left_pane.h"
#include "editor/left_pane_command.h"
#include "editor/qt/qt_text.h"
#include "editor/qt/tree_ctrl.h"
#include "engine/base/cp1251.h"
#include "engine/platform/platform.h"
#include "engine/text/language_texts.h"

CViewLeft* LeftPaneView = nullptr;

namespace {

constexpr int kTimerPeriod = 40;
constexpr int kTreePanelHeight = 300;

uint32_t Now() { return CurrentPlatform ? CurrentPlatform->GetTime() : 0; }

// "Image/" + name in the current folder, black transparent; an empty picture when it cannot be
// loaded (the kinds keep their places).
QIcon LoadViewPicture(const char* name) {
    const std::string path = OsPathOfName((std::string("Image/") + name).c_str());
    QImage image;
    if (!image.load(QString::fromStdString(path))) return QIcon();
    QPixmap picture = QPixmap::fromImage(image);
    // The mask takes only pixels that are exactly black; a nearly black one such as 1, 0, 0 stays
    // visible.
    picture.setMask(picture.createMaskFromColor(Qt::black));
    return QIcon(picture);
}

}  // namespace

CViewLeft::CViewLeft(CEditKLEditorDoc& document) : tree_panel_(new ADialogTree(this)), timer_(new QTimer(this)) {
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(130);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_panel_->setMinimumHeight(kTreePanelHeight);
    layout->addWidget(tree_panel_);
    layout->addStretch(1);

    const QIcon icons[3] = {LoadViewPicture("company.bmp"), LoadViewPicture("mission.bmp"),
                            LoadViewPicture("world.bmp")};
    Tree().SetKindIcons(icons);
    Tree().Attach(&document.Tree());

    // Both hooks capture this pane, so they must not outlive it; the destructor puts empty hooks
    // in their place.
    LEFT_PANE_HOOKS& hooks = GetLeftPaneHooks();
    hooks.confirmDelete = [this] {
        // Cancel is the default button, so only a deliberate Ok counts as a yes.
        return QMessageBox::question(this, LabelText(LngLabel("Warning !!!")), LabelText(LngLabel("Attention delete")),
                                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
    };
    hooks.saveFailed = [this](const std::string& path) {
        QMessageBox::warning(this, QStringLiteral("EditKL"),
                             LabelText(LngLabel("Cannot save file")) + QStringLiteral("\n") + QString::fromStdString(path));
    };
    // Starts from the same clock that OnTimer passes to each tick.
    AutosaveTime = Now();
    // Queued before the timer starts; the first timeout comes from the event loop, when the hooks
    // and the tree are in place.
    LEFT_PANE_COMMAND = kLeftPaneReadAutosave;
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    timer_->start(kTimerPeriod);
}

CViewLeft::~CViewLeft() {
    timer_->stop();
    GetLeftPaneHooks() = LEFT_PANE_HOOKS();
}

ATreeCtr& CViewLeft::Tree() { return tree_panel_->Tree(); }

void CViewLeft::OnTimer() { LeftPaneTimerTick(Now()); }
