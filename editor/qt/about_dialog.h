#pragma once
// CAboutDlg: the program's information in the interface language.
#include <QDialog>

class QPushButton;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);
    QPushButton* GetOkButton() const { return ok_; }

private:
    QPushButton* ok_ = nullptr;
};
