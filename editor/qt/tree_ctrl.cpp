/*
 * Mirrors a CampaignTree in a Qt tree widget and hands the user's actions back to it. Attach makes
 * this control the tree's view; the Node methods and TreeReset then bring the items into line with
 * the nodes. items_ leads from node to item, and each item carries its node's address for the way
 * back. While selecting_ is set, selection changes come from code and OnSelectionChanged does not
 * pass them to the tree.
 */
#include "editor/qt/tree_ctrl.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/campaign_tree_file.h"
#include "editor/qt/qt_text.h"
#include "editor/tree_commands.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"

namespace {

constexpr int kNodeRole = Qt::UserRole;

// The label editor holds at most 100 characters, and what it holds when it closes goes to the
// tree, which sets the item's text itself.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(ATreeCtr& tree) : QStyledItemDelegate(&tree), tree_(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(int(kTreeLabelLimit));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return;
        tree_.OnEndLabelEdit(tree_.itemFromIndex(index), line->text());
    }

private:
    ATreeCtr& tree_;
};

}  // namespace

ATreeCtr::ATreeCtr(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setIconSize(QSize(16, 16));
    setItemDelegate(new LabelDelegate(*this));
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

ATreeCtr::~ATreeCtr() {
    // Clears the tree's pointer to this view before the control goes away, and drops the items
    // while the object is still whole.
    Attach(nullptr);
    EmptyEditorWorkFolder();
}

void ATreeCtr::Attach(CampaignTree* tree) {
    // The old tree's view is cleared only if it is still this control, so another view attached
    // since then keeps its place.
    if (tree_ && tree_->view == this) tree_->view = nullptr;
    tree_ = tree;
    if (tree_) tree_->view = this;
    TreeReset();
}

void ATreeCtr::SetKindIcons(const QIcon* icons) {
    for (int kind = 0; kind < 3; ++kind) icons_[kind] = icons[kind];
    // Items take their icon when they are built, so existing ones must be rebuilt to show the new
    // set.
    if (tree_) TreeReset();
}

QTreeWidgetItem* ATreeCtr::ItemOf(const CAMPAIGN_TREE_NODE* node) const {
    const auto it = items_.find(node);
    return it == items_.end() ? nullptr : it->second;
}

CAMPAIGN_TREE_NODE* ATreeCtr::NodeOf(const QTreeWidgetItem* item) const {
    // An item without stored data yields 0, hence null. The address is not checked, so an item
    // must not outlive its node.
    return item ? reinterpret_cast<CAMPAIGN_TREE_NODE*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* ATreeCtr::AddItem(CAMPAIGN_TREE_NODE& node) {
    // The parent's item must exist already: a node added before its parent would end up at the top
    // level. TreeReset therefore relies on AllNodes giving parents before their children.
    QTreeWidgetItem* parent = node.parent ? ItemOf(node.parent) : nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, ToQt(node.header.label.view()));
    const int kind = node.Kind();
    if (kind >= 0 && kind < 3) item->setIcon(0, icons_[kind]);
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    items_[&node] = item;
    return item;
}

void ATreeCtr::Forget(QTreeWidgetItem* item) {
    // Deleting an item also deletes its children, so the whole branch has to leave items_ first,
    // or the map would keep dangling item pointers.
    for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
    items_.erase(NodeOf(item));
}

void ATreeCtr::TreeReset() {
    // The previous value is restored at the end instead of false, so a call made while the guard
    // is already set does not lift it early.
    const bool was = selecting_;
    selecting_ = true;
    clear();
    items_.clear();
    if (tree_) {
        for (CAMPAIGN_TREE_NODE* node : tree_->AllNodes()) AddItem(*node);
        expandAll();
        if (QTreeWidgetItem* item = ItemOf(tree_->Selected())) setCurrentItem(item);
    }
    selecting_ = was;
}

void ATreeCtr::NodeAppended(CAMPAIGN_TREE_NODE& node) {
    QTreeWidgetItem* item = AddItem(node);
    // Opens each ancestor up to the root, so that the new item is visible however deep it sits.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
}

void ATreeCtr::NodeRemoving(CAMPAIGN_TREE_NODE& node) {
    QTreeWidgetItem* item = ItemOf(&node);
    if (!item) return;
    const bool was = selecting_;
    // Removing the current item can make Qt select a neighbour; the guard keeps that from reaching
    // the tree as the user's choice.
    selecting_ = true;
    Forget(item);
    delete item;
    selecting_ = was;
}

void ATreeCtr::NodeRelabelled(CAMPAIGN_TREE_NODE& node) {
    if (QTreeWidgetItem* item = ItemOf(&node)) item->setText(0, ToQt(node.header.label.view()));
}

void ATreeCtr::NodeSelected(CAMPAIGN_TREE_NODE* node) {
    const bool was = selecting_;
    selecting_ = true;
    if (QTreeWidgetItem* item = ItemOf(node)) {
        setCurrentItem(item);
    } else {
        // Reached for a null node and for one that has no item here: nothing stays selected or
        // current.
        clearSelection();
        setCurrentItem(nullptr);
    }
    selecting_ = was;
}

void ATreeCtr::EditLabel(CAMPAIGN_TREE_NODE& node) {
    if (QTreeWidgetItem* item = ItemOf(&node)) {
        scrollToItem(item);
        editItem(item);
    }
}

void ATreeCtr::OnSelectionChanged() {
    if (selecting_ || !tree_) return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    SelectCampaignNode(*tree_, selected.isEmpty() ? nullptr : NodeOf(selected.front()), false);
}

void ATreeCtr::OnEndLabelEdit(QTreeWidgetItem* item, const QString& text) {
    const CAMPAIGN_TREE_NODE* edited = NodeOf(item);
    if (!tree_ || !edited) return;
    // Once the editor has closed: the tree changes the item and the selection.
    QTimer::singleShot(0, this, [this, edited, text] {
        CAMPAIGN_TREE_NODE* node = const_cast<CAMPAIGN_TREE_NODE*>(edited);
        // The node may have been removed before this delayed call runs. ItemOf uses the pointer
        // only as a map key, so the test does not touch the node itself.
        if (!tree_ || !ItemOf(node)) return;  // gone meanwhile
        const QByteArray utf8 = text.toUtf8();
        // The name goes over as UTF-8 and not through FromQt, so RenameNode still sees characters
        // that code page 1251 lacks and can answer kNotCodePage.
        const RenameResult result = RenameNode(*tree_, *node, std::string(utf8.constData(), size_t(utf8.size())));
        if (result != RenameResult::kNotCodePage && result != RenameResult::kNotAFileName) return;
        QMessageBox::warning(this, LabelText(LngLabel("Ошибка"_cp)),
                             LabelText(result == RenameResult::kNotCodePage ? LngLabel("Name outside code page")
                                                                            : LngLabel("Name not a file name")));
    });
}

QMenu& ATreeCtr::FillPopup() {
    popup_.clear();
    if (!tree_) return popup_;
    for (int32_t command : TreePopupCommands(*tree_)) {
        QAction* action = popup_.addAction(LabelText(TreeCommandLabel(command)));
        // The command id travels in the action's data, where mousePressEvent reads it back after
        // the choice.
        action->setData(int(command));
    }
    return popup_;
}

void ATreeCtr::mousePressEvent(QMouseEvent* event) {
    // A right press does not reach the base class, so it leaves the selection alone; the popup is
    // filled from the tree's present state, not from the item under the pointer.
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    FillPopup();
    // The popup runs its own event loop, during which this control may be deleted or its tree
    // detached. That is why alive is tested first, before any member is read, and tree_ is tested
    // again.
    QPointer<ATreeCtr> alive(this);
    const QAction* chosen = popup_.exec(event->globalPosition().toPoint());
    if (alive && chosen && tree_) RunTreeCommand(*tree_, chosen->data().toInt());
}

// The tree control is created as a child of this widget, so Qt deletes it together with the panel.
ADialogTree::ADialogTree(QWidget* parent) : QWidget(parent), tree_(new ATreeCtr(this)) {
    setWindowTitle(LabelText(LngLabel("Дерево миссий"_cp)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(tree_);
}
