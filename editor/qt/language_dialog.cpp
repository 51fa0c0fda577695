/*
 * Shows the installed languages in a list with the present choice marked, and stores the selected
 * name when the user accepts. Names go to the list through ToQt and come back through FromQt, so
 * the stored text can be compared with the names of the language files. Cancelling closes the
 * dialog and leaves the earlier choice alone.
 */
#include "editor/qt/language_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/language_choice.h"
#include "editor/qt/dialog_font.h"
#include "editor/qt/qt_text.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"

ALanguage::ALanguage(QWidget* parent, std::string settings_os_folder)
    : QDialog(parent), settings_os_folder_(std::move(settings_os_folder)) {
    setWindowTitle(LabelText(LngLabel("Язык"_cp)));
    setFont(EditorDialogFont());
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLabel(LabelText(LngLabel("Выбрать язык"_cp)));
    layout->addWidget(prompt_);
    list_ = new QListWidget();
    const std::vector<std::string> names = InstalledLanguages();
    for (const std::string& name : names) list_->addItem(ToQt(name));
    // Rows are added in the order of names, so the index found there is also the list row. With -1
    // no row is set here.
    const int chosen = ChosenLanguageIndex(names);
    if (chosen >= 0) list_->setCurrentRow(chosen);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox();
    ok_ = buttons->addButton(LabelText(LngLabel("Готово"_cp)), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(LabelText(LngLabel("Отмена"_cp)), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    // The signal is bound to the base class's accept, but that is virtual, so ALanguage::accept
    // runs and the choice is stored.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ALanguage::accept() {
    const QListWidgetItem* item = list_->currentItem();
    // The current item can exist without being selected, so both are tested; otherwise the name is
    // empty.
    const std::string name = item && item->isSelected() ? FromQt(item->text()) : std::string();
    StoreLanguageChoice(settings_os_folder_, name);
    // Closes the dialog with the accepted result, after the choice has been stored.
    QDialog::accept();
}
