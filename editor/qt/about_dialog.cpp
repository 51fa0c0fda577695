/*
 * Builds a small fixed dialog from labels looked up in the interface language when it is
 * constructed, so the language must be loaded first. A grid puts the icon beside two lines of text
 * and the button beneath them; the single button closes the dialog through accept.
 */
#include "editor/qt/about_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "editor/qt/dialog_font.h"
#include "editor/qt/qt_text.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(LabelText(LngLabel("About EditKL")));
    setFont(EditorDialogFont());
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel();
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // The icon spans rows 0 and 1 of column 0, next to the two texts in column 1; the button row
    // below spans both columns.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(LabelText(LngLabel("Версия редактора"_cp))), 0, 1);
    layout->addWidget(new QLabel(LabelText(LngLabel("Местоположение"_cp))), 1, 1);
    ok_ = new QPushButton(LabelText(LngLabel("Готово"_cp)));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(ok_);
    layout->addLayout(row, 2, 0, 1, 2);
}
