#pragma once
// A list box of the windows: named, placed in twips, with the default font and an accessible
// name that says what it lists.
#include "ui/Controls.h"

namespace quib {

// The first arrow key in a list without a selection selects the entry that has the focus frame
// (Qt puts the frame on the first entry when the list takes the focus, without selecting it, so
// that the arrow would otherwise skip that entry), as a player expects from a list box.
QListWidget* MakeListBox(QWidget* parent, const QString& name, QRect twips,
                         const QString& accessibleName);

// Makes the one selected entry the current one, as a click does. A screen reader's action
// selects an entry without making it current, and the windows act on the current entry: they
// call this first when the selection changes.
void CurrentFollowsSelection(QAbstractItemView* list);

} // namespace quib
