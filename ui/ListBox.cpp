#include "ui/ListBox.h"

#include <QKeyEvent>

namespace quib {

namespace {

class SelectOnFirstArrow : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        auto* list = static_cast<QListWidget*>(watched);
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && list->selectedItems().isEmpty() &&
            list->currentRow() >= 0) {
            list->setCurrentRow(list->currentRow(), QItemSelectionModel::ClearAndSelect);
            return true;
        }
        return false;
    }
};

} // namespace

QListWidget* MakeListBox(QWidget* parent, const QString& name, QRect twips,
                         const QString& accessibleName) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFont(UiFont());
    list->setGeometry(TwRect(twips.x(), twips.y(), twips.width(), twips.height()));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAccessibleName(accessibleName);
    list->installEventFilter(new SelectOnFirstArrow(list));
    return list;
}

void CurrentFollowsSelection(QAbstractItemView* list) {
    QItemSelectionModel* selection = list->selectionModel();
    if (!selection)
        return;
    const QModelIndexList rows = selection->selectedIndexes();
    if (rows.size() == 1 && rows.first() != selection->currentIndex())
        selection->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
}

} // namespace quib
