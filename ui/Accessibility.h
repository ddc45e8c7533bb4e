#pragma once
// What screen readers learn beyond Qt's own accessibility: the windows' roles and names, and
// labels whose text can be read through a text interface (the question, the ratings, level
// and IQ). Qt's accessibility is a plug-in point: the factory installed here answers for the
// objects it knows and leaves every other one to Qt.
#include <QString>

class QLabel;
class QWidget;

namespace quib {

// Installs the factory once; called by every window's constructor, before anything asks for
// an accessible interface of it.
void InstallAccessibilityFactory();

// A label read as text (AT-SPI's text interface), not only by its name. The name stays what
// the screen reader calls it; the text is the caption.
void MakeReadable(QLabel* label, const QString& name);

// The accessible description of a control, set only when it changes (each change is an event
// a screen reader speaks for the focused control).
void Describe(QWidget* control, const QString& description);

// Tells a screen reader `text` at once, wherever the keyboard is: for news that comes while the
// focus stays put (a new question after Space on "Antworten", a saved game). Qt 6.4 sends a
// description change without the new text, which screen readers then cannot speak; a
// notification that is shown is spoken with its name.
void Announce(QWidget* window, const QString& text);

} // namespace quib
