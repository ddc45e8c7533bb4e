#pragma once
// A list box of the windows: named, placed in twips, with the default font and an accessible
// name that says what it lists.
#include "ui/Controls.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <array>

namespace quib {

// The first arrow key in a list without a selection selects the entry that has the focus frame
// (Qt puts the frame on the first entry when the list takes the focus, without selecting it, so
// that the arrow would otherwise skip that entry), as a player expects from a list box.
QListWidget* MakeListBox(QWidget* parent, const QString& name, QRect twips,
                         const QString& accessibleName);
// The same for a list that shows a model of its own (the rows are read when shown).
QListView* MakeListView(QWidget* parent, const QString& name, QRect twips,
                        const QString& accessibleName);

// Lines of one font in a list with uniform item sizes: the list measures a single sample line
// and gives every line that width, so a wider line would be cut to "…". This delegate makes the
// sample as wide as the widest line it has been told of, so every line shows whole when the list
// is scrolled sideways, while the list still measures nothing per line.
class WidestLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The lines to measure: the widest of them in the view's font becomes the width of all.
    // Returns whether the width grew; the view then lays its lines out again. A line is measured
    // as the sum of its characters' advances (a table per font), which is as fast as filling the
    // list, where shaping every line would take as long as Qt's own measuring; a little room is
    // added for what shaping changes (kerning).
    bool NoteLines(const QStringList& lines, const QFont& font);
    void Reset();
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    QFont font_;
    std::array<qreal, 256> latin1Advances_{}; // < 0: not measured yet
    qreal widestAdvance_ = 0;
};

// Makes the one selected entry the current one, as a click does. A screen reader's action
// selects an entry without making it current, and the windows act on the current entry: they
// call this first when the selection changes.
void CurrentFollowsSelection(QAbstractItemView* list);

} // namespace quib
