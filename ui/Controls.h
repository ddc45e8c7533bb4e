#pragma once
// Control helpers for the windows: every control is placed in twips and carries its name as
// objectName, so tests and accessibility tools find it. A control of an indexed array is named
// by the array's name and its index: Opt(0) is "Opt0".
#include "logic/Forms.h"
#include "ui/Forms.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// An option button whose caption wraps within the button, as a caption of two lines needs, in
// a smaller font when it would not fit otherwise. The whole button area reacts to the mouse.
class OptionButton : public QRadioButton {
  public:
    OptionButton(const QString& text, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A label (plain text, top-left aligned, no margin). autoSize: the label grows or shrinks to
// its caption whenever SetCaption changes it.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect twips,
                  const QFont& font, bool autoSize);
void SetCaption(QLabel* label, const QString& text);
// From now on SetCaption picks the largest font, from the label's own size down to three
// quarters of it, in which the caption fits the label: the desktop's sans-serif font is wider
// than the one the fixed label sizes were made for.
void FitCaptionToSize(QLabel* label);
QFont FitFont(const QFont& font, const QString& text, QSize box, int flags);

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, QRect twips,
                        const QFont& font);
QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& title, QRect twips,
                     const QFont& font);
OptionButton* MakeOption(QWidget* parent, const QString& name, const QString& text, QRect twips,
                         const QFont& font);
QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& text, QRect twips,
                     const QFont& font);
QLineEdit* MakeTextBox(QWidget* parent, const QString& name, QRect twips, const QFont& font);
// An image control: a picture stretched to the control's size, with an optional single border.
QLabel* MakeImage(QWidget* parent, const QString& name, QRect twips, bool border);
// The same for a picture that is shown once and not changed (the splash): it is stretched
// while it is drawn, where a label keeps a stretched copy besides the picture.
QLabel* MakeStillImage(QWidget* parent, const QString& name, QRect twips);


// The widgets made from a window's description, by the description's names.
class MadeControls {
  public:
    QWidget* Find(std::string_view name) const;
    // The control of that name as the widget the window's code takes it for; a description that
    // no longer fits the code fails here, when the window is made.
    template <class T> T* Get(std::string_view name) const {
        T* widget = dynamic_cast<T*>(Find(name));
        if (!widget)
            throw std::logic_error(
                std::string("control ").append(name).append(" missing or of another kind"));
        return widget;
    }
    std::vector<std::pair<const logic::Control*, QWidget*>> all;
};
// Makes a widget for a control a description cannot say enough about; nullptr: the ordinary one.
using CustomControl = std::function<QWidget*(const logic::Control&, QWidget* parent)>;
// Makes `controls` of `window` in their order on `client` (a control of a frame on that frame,
// made before it), each with its name, place, font, caption and state at load; then sets the
// Tab order among them and lowers those the window lowers. Names for screen readers come later,
// from NameForScreenReaders.
MadeControls MakeControls(QWidget* client, const logic::WindowDescription& window,
                          std::span<const logic::Control> controls,
                          const CustomControl& custom = {});
inline MadeControls MakeControls(QWidget* client, const logic::WindowDescription& window,
                                 const CustomControl& custom = {}) {
    return MakeControls(client, window, window.controls, custom);
}
// The window's frame, title, client size and name for screen readers as described.
void SetUpWindow(Form& form, const logic::WindowDescription& window);
// The description of the window of this name; there is one for every window of the game.
const logic::WindowDescription& Description(std::string_view windowName);

// Names for screen readers. A control with a caption is read by its caption without the "&"
// (Qt does that and follows caption changes). Every other control of the window gets a name
// here: by the name the window's description gives it (pictures and lists by what they show,
// text boxes by what goes into them), else by its objectName without the type prefix ("txtName"
// is read as "Name").
void NameForScreenReaders(QWidget* window);

// Unchecks an option button of an exclusive group (Qt keeps one checked otherwise).
void Deselect(QAbstractButton* button);

} // namespace quib
