#include "ui/ListBox.h"

#include <QApplication>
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
        auto* list = static_cast<QAbstractItemView*>(watched);
        QItemSelectionModel* selection = list->selectionModel();
        const QModelIndex current = list->currentIndex();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && selection &&
            !selection->hasSelection() && current.isValid()) {
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
            return true;
        }
        return false;
    }
};

template <class List>
List* MakeList(QWidget* parent, const QString& name, QRect twips, const QString& accessibleName) {
    auto* list = new List(parent);
    list->setObjectName(name);
    list->setFont(UiFont());
    list->setGeometry(TwRect(twips.x(), twips.y(), twips.width(), twips.height()));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAccessibleName(accessibleName);
    list->installEventFilter(new SelectOnFirstArrow(list));
    return list;
}

} // namespace

QListWidget* MakeListBox(QWidget* parent, const QString& name, QRect twips,
                         const QString& accessibleName) {
    return MakeList<QListWidget>(parent, name, twips, accessibleName);
}

QListView* MakeListView(QWidget* parent, const QString& name, QRect twips,
                        const QString& accessibleName) {
    return MakeList<QListView>(parent, name, twips, accessibleName);
}

bool WidestLineDelegate::NoteLines(const QStringList& lines, const QFont& font) {
    const QFontMetrics metrics(font);
    const int before = widestAdvance_;
    for (const QString& line : lines) {
        const int advance = metrics.horizontalAdvance(line);
        if (advance > widestAdvance_) {
            widestAdvance_ = advance;
            widest_ = line;
        }
    }
    return widestAdvance_ > before;
}

void WidestLineDelegate::Reset() {
    widest_.clear();
    widestAdvance_ = 0;
}

QSize WidestLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (widest_.isEmpty())
        return size;
    // Measured as the list measures a line of its own: the style adds its margins.
    QStyleOptionViewItem widest = option;
    initStyleOption(&widest, index);
    widest.text = widest_;
    const QWidget* widget = widest.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return size.expandedTo(
        style->sizeFromContents(QStyle::CT_ItemViewItem, &widest, QSize(), widget));
}

} // namespace quib
