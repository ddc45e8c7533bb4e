/*
 * Builds list widgets and list views with one shared setup and one key filter. It also provides a
 * delegate that widens uniform-size rows to the widest line it has been told of, and a helper that
 * moves the current entry onto the single selected one. The caller feeds lines to the delegate
 * through NoteLines and lays the view out again when that returns true. sizeHint then reports the
 * widened width, and Reset starts the width over.
 */
#include "ui/ListBox.h"

#include <QKeyEvent>
#include <QtMath>

#include <algorithm>

namespace quib {

namespace {

class SelectOnFirstArrow : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Only key presses matter; anything else passes on untouched.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        auto* list = static_cast<QAbstractItemView*>(watched);
        QItemSelectionModel* selection = list->selectionModel();
        const QModelIndex current = list->currentIndex();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && selection && !selection->hasSelection() &&
            current.isValid()) {
            // Selects the focus-framed entry in place; returning true consumes the arrow, so the
            // view does not also move on to the next entry.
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
    // The filter is parented to the list and goes with it.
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
    // A new font, or the state after Reset (width 0), empties the advance table; -1 marks a
    // character not yet measured.
    if (font != font_ || widestAdvance_ == 0) {
        font_ = font;
        latin1Advances_.fill(-1);
    }
    const QFontMetricsF metrics(font_);
    qreal widest = widestAdvance_;
    for (const QString& line : lines) {
        qreal advance = 0;
        const char16_t* c = reinterpret_cast<const char16_t*>(line.constData());
        for (const char16_t* end = c + line.size(); c != end; ++c) {
            // Characters below 256 are measured once per font and cached; any other character is
            // measured every time. For example, "Ab" adds the advances of 'A' and 'b'.
            if (*c < latin1Advances_.size()) {
                qreal& known = latin1Advances_[*c];
                if (known < 0)
                    known = metrics.horizontalAdvance(QChar(*c));
                advance += known;
            } else {
                advance += metrics.horizontalAdvance(QChar(*c));
            }
        }
        widest = std::max(widest, advance);
    }
    // widest started from the previous width, so the width only grows until Reset.
    const bool grew = widest > widestAdvance_;
    widestAdvance_ = widest;
    return grew;
}

void WidestLineDelegate::Reset() {
    widestAdvance_ = 0;
}

QSize WidestLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // With no width noted yet, the style's own hint is used.
    if (widestAdvance_ <= 0)
        return size;
    // The style's margins around the sample line's text, around the widest line's text.
    QStyleOptionViewItem sample = option;
    initStyleOption(&sample, index);
    const QFontMetricsF metrics(sample.font);
    // Margins are the default width minus the sample's text advance. For example, a hint of 120
    // with text of 100 gives margins of 20; a widest line of 250.3 then gives 251 + room (say 7) +
    // 20 = 278. expandedTo never shrinks the hint.
    const int margins = size.width() - qCeil(metrics.horizontalAdvance(sample.text));
    const int room = qCeil(metrics.averageCharWidth());
    return size.expandedTo(QSize(qCeil(widestAdvance_) + room + margins, size.height()));
}

void CurrentFollowsSelection(QAbstractItemView* list) {
    QItemSelectionModel* selection = list->selectionModel();
    if (!selection)
        return;
    const QModelIndexList rows = selection->selectedIndexes();
    // Only with exactly one selected entry; NoUpdate moves the current entry without changing the
    // selection.
    if (rows.size() == 1 && rows.first() != selection->currentIndex())
        selection->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
}

} // namespace quib
