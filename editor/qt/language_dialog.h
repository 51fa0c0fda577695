#pragma once
// ALanguage: the choice of the interface language, stored for the next start of both programs.
#include <QDialog>

#include <string>

class QLabel;
class QListWidget;
class QPushButton;

class ALanguage : public QDialog {
public:
    // settings_os_folder: where "language.ctl" is written.
    ALanguage(QWidget* parent, std::string settings_os_folder);

    QListWidget* GetList() const { return list_; }
    QPushButton* GetOkButton() const { return ok_; }

    // The selected name (empty when none) becomes the choice, written to "language.ctl".
    void accept() override;

private:
    std::string settings_os_folder_;
    QLabel* prompt_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
