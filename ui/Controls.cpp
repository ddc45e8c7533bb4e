/*
 * Builds the windows' widgets from their logic descriptions. MakeControls walks a description's
 * controls in order and makes each one, through a caller's custom factory or the Make* helpers,
 * placing it by Placed or PlaceImage. It then connects buddies, sets initial checks, chains the
 * Tab order and lowers controls. NameForScreenReaders runs afterwards to fill in the missing
 * accessible names. OptionButton, SetGroupTabStops and Deselect keep Tab stops and arrow selection
 * consistent within exclusive groups. Labels carry the dynamic properties "autoSize" and
 * "fitFont", which SetCaption reads on every caption change.
 */
#include "ui/Controls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVariant>

#include "ui/Accessibility.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace quib {

namespace {

// Names a new control, gives it its font and puts it at its place given in twips.
template <class Control>
Control* Placed(Control* control, const QString& name, QRect twips, const QFont& font) {
    control->setObjectName(name);
    control->setFont(font);
    // The whole twips rectangle goes through TwRect, so the widget receives its geometry already
    // converted.
    control->setGeometry(TwRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return control;
}

} // namespace

namespace {

// In an exclusive group Tab enters at the selected option, and at every option while none is
// selected (as before the first selection).
void SetGroupTabStops(QWidget* group) {
    // A button without a parent has no group to adjust.
    if (!group)
        return;
    QList<QAbstractButton*> buttons;
    bool anyChecked = false;
    // Only direct children count, so the options in a nested frame form that frame's own group.
    // Push buttons and non-exclusive checkables under the same parent are left alone.
    for (QAbstractButton* b : group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (b->autoExclusive() && b->isCheckable()) {
            buttons.append(b);
            anyChecked = anyChecked || b->isChecked();
        }
    }
    for (QAbstractButton* b : buttons) {
        // Example: with three options and none checked, all three are Tab stops. Once Opt1 is
        // checked, only Opt1 keeps TabFocus; the others lose just that bit and keep their other
        // focus bits.
        const bool stop = !anyChecked || b->isChecked();
        b->setFocusPolicy(static_cast<Qt::FocusPolicy>(stop ? (b->focusPolicy() | Qt::TabFocus)
                                                            : (b->focusPolicy() & ~Qt::TabFocus)));
    }
}

} // namespace

OptionButton::OptionButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    // Qt moves the Tab stop only when an option gets the focus; a selection made by the game
    // (the picture view after an answer) would leave it on the option that had it.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // This runs only for the option being turned on; its mates' toggled(false) signals do not
        // trigger it a second time.
        if (on)
            SetGroupTabStops(parentWidget());
    });
}

void OptionButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);

    QStyleOptionButton indicator = opt;
    indicator.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    // The indicator is centred vertically in the button, matching the vertically centred and
    // possibly wrapped caption, rather than sitting where the style would put it.
    indicator.rect.moveTop((height() - indicator.rect.height()) / 2);
    p.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);

    QRect textRect = rect();
    textRect.setLeft(indicator.rect.right() + 1 +
                     style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this));
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // The "&" mnemonic is shown underlined only when the style underlines shortcuts.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this))
        flags |= Qt::TextHideMnemonic;
    // The fit starts from the control's own font on every paint, so shrinking never builds up
    // across repaints.
    p.setFont(FitFont(font(), text(), textRect.size(), flags));
    p.drawItemText(textRect, flags, opt.palette, isEnabled(), text(), QPalette::WindowText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus mark hugs the drawn text, one pixel wider on each side, and is clipped to the
        // button.
        focus.rect =
            p.fontMetrics().boundingRect(textRect, flags, text()).adjusted(-1, 0, 1, 0) & rect();
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void OptionButton::keyPressEvent(QKeyEvent* e) {
    const bool arrow = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down ||
                       e->key() == Qt::Key_Left || e->key() == Qt::Key_Right;
    // This is read before the base handler runs, because the base handler may move the selection.
    const bool wasChecked = isChecked();
    QRadioButton::keyPressEvent(e);
    // From a selected option Qt moves the selection with the focus; from an unselected one it
    // moves only the focus. Arrowing onto an option selects it in both cases, as players expect.
    if (!arrow || wasChecked)
        return;
    // The focus is read after Qt has moved it. Only an unchecked, exclusive sibling under the same
    // parent is clicked, and click() emits the same signals a mouse click would.
    auto* now = dynamic_cast<OptionButton*>(QApplication::focusWidget());
    if (now && now != this && now->parentWidget() == parentWidget() && now->autoExclusive() &&
        !now->isChecked())
        now->click();
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect twips,
                  const QFont& font, bool autoSize) {
    auto* label = Placed(new QLabel(parent), name, twips, font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // This dynamic property is read by every later SetCaption.
    label->setProperty("autoSize", autoSize);
    SetCaption(label, text);
    return label;
}

void SetCaption(QLabel* label, const QString& text) {
    label->setText(text);
    // With autoSize, the twips size gives way to the size hint; the top-left corner stays.
    if (label->property("autoSize").toBool())
        label->resize(label->sizeHint());
    // Set only by FitCaptionToSize, this holds the base font. Each new caption is fitted from that
    // original size, not from the last shrunk font.
    QVariant base = label->property("fitFont");
    if (base.isValid()) {
        // The flags are built from the label's own alignment and word wrap, and the text is
        // measured inside contentsRect, so the measurement matches how the label lays the text
        // out.
        int flags =
            static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        label->setFont(FitFont(base.value<QFont>(), text, label->contentsRect().size(), flags));
    }
}

void FitCaptionToSize(QLabel* label) {
    // The current font is stored as the base before the first fit.
    label->setProperty("fitFont", label->font());
    SetCaption(label, label->text());
}

QFont FitFont(const QFont& font, const QString& text, QSize box, int flags) {
    int size = font.pixelSize();
    // pixelSize() is -1 for a font sized in points, so such a font comes back unchanged. The same
    // happens for an empty text or an empty box.
    if (size <= 0 || text.isEmpty() || box.isEmpty())
        return font;
    // Three quarters, rounded up: 16 px gives (48+3)/4 = 12, and 15 px gives 51/4 = 12.
    const int smallest = (size * 3 + 3) / 4;
    QFont fitted = font;
    // Sizes are tried from the largest down, one pixel at a time, and the first that fits is
    // returned.
    for (int px = size; px >= smallest; --px) {
        fitted.setPixelSize(px);
        QRect needed = QFontMetrics(fitted).boundingRect(QRect(QPoint(0, 0), box), flags, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            return fitted;
    }
    // When none fits, the result is the smallest size tried, which may still overflow the box.
    return fitted;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, QRect twips,
                        const QFont& font) {
    auto* button = Placed(new QPushButton(text, parent), name, twips, font);
    // Enter presses the button that has the focus, as Space does; no button is a window-wide
    // default (outside a dialog, this only enables Enter on the focused button).
    button->setAutoDefault(true);
    return button;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& title, QRect twips,
                     const QFont& font) {
    return Placed(new QGroupBox(title, parent), name, twips, font);
}

OptionButton* MakeOption(QWidget* parent, const QString& name, const QString& text, QRect twips,
                         const QFont& font) {
    return Placed(new OptionButton(text, parent), name, twips, font);
}

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& text, QRect twips,
                     const QFont& font) {
    return Placed(new QCheckBox(text, parent), name, twips, font);
}

QLineEdit* MakeTextBox(QWidget* parent, const QString& name, QRect twips, const QFont& font) {
    auto* box = Placed(new QLineEdit(parent), name, twips, font);
    // No length limit (QLineEdit's default stops at 32767 characters).
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

namespace {

// Draws the frame, then scales the pixmap into contentsRect at paint time with smooth filtering.
// It never calls QLabel's own painting.
class StillImage : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        if (pixmap().isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(contentsRect(), pixmap());
    }
};

QLabel* PlaceImage(QLabel* image, const QString& name, QRect twips, bool border) {
    image->setObjectName(name);
    image->setScaledContents(true);
    image->setGeometry(TwRect(twips.x(), twips.y(), twips.width(), twips.height()));
    // The border is the same one-pixel plain box that bordered labels get in MakeOrdinary.
    if (border) {
        image->setFrameShape(QFrame::Box);
        image->setFrameShadow(QFrame::Plain);
        image->setLineWidth(1);
    }
    return image;
}

} // namespace

QLabel* MakeImage(QWidget* parent, const QString& name, QRect twips, bool border) {
    return PlaceImage(new QLabel(parent), name, twips, border);
}

QLabel* MakeStillImage(QWidget* parent, const QString& name, QRect twips) {
    return PlaceImage(new StillImage(parent), name, twips, false);
}

namespace {

bool HasOwnCaption(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return !b->text().isEmpty();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return !g->title().isEmpty();
    // A label showing a picture counts as uncaptioned even if it also has text.
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty() && l->pixmap().isNull();
    return false;
}

// Controls a screen reader announces by name: what the player operates, pictures, frames.
bool NeedsName(const QWidget* w) {
    // Image labels are recognised only by an object name starting with "im" in any case, for
    // example "imgLogo".
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QGroupBox*>(w) ||
           (qobject_cast<const QLabel*>(w) && w->objectName().startsWith(QLatin1String("im"),
                                                                         Qt::CaseInsensitive));
}

QString NameFromObjectName(const QString& objectName) {
    // A prefix is stripped only when an uppercase letter follows it, and the first matching prefix
    // wins. "txtName" becomes "Name", while "txt" and "txtname" stay unchanged.
    static const char* const kPrefixes[] = {"txt", "lst", "img", "fra", "cmd", "chk", "opt", "lbl"};
    for (const char* prefix : kPrefixes) {
        const QLatin1String p(prefix);
        if (objectName.startsWith(p) && objectName.size() > p.size() &&
            objectName.at(p.size()).isUpper())
            return objectName.mid(p.size());
    }
    return objectName;
}

} // namespace

void NameForScreenReaders(QWidget* window) {
    const logic::WindowDescription* description =
        logic::FindWindow(window->objectName().toStdString());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!NeedsName(w) || !w->accessibleName().isEmpty() || HasOwnCaption(w))
            continue;
        QString name;
        if (description)
            if (const logic::Control* c =
                    logic::FindControl(*description, w->objectName().toStdString()))
                name = FromUtf8(c->accessibleName);
        // A button without a caption gets no fallback; its accessible name is set empty unless the
        // description names it.
        if (name.isEmpty() && !qobject_cast<QAbstractButton*>(w))
            name = NameFromObjectName(w->objectName());
        w->setAccessibleName(name);
    }
}

QWidget* MadeControls::Find(std::string_view name) const {
    // This is a linear search that returns the first match in creation order, or nullptr when
    // there is none.
    for (const auto& [control, widget] : all)
        if (control->name == name)
            return widget;
    return nullptr;
}

const logic::WindowDescription& Description(std::string_view windowName) {
    const logic::WindowDescription* window = logic::FindWindow(windowName);
    if (!window)
        throw std::logic_error(std::string("no description of window ").append(windowName));
    return *window;
}

void SetUpWindow(Form& form, const logic::WindowDescription& w) {
    form.SetFrameStyle(w.frame);
    if (w.frame.titleBar)
        form.setWindowTitle(FromUtf8(w.title));
    form.SetClientSizeTw(w.clientWidth, w.clientHeight);
    if (!w.accessibleName.empty())
        form.setAccessibleName(FromUtf8(w.accessibleName));
}

namespace {

QWidget* MakeOrdinary(const logic::Control& c, QWidget* parent) {
    const QString name = FromUtf8(c.name);
    const QString caption = FromUtf8(c.caption);
    const QRect rect(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
    const QFont font = UiFont(c.font);
    switch (c.kind) {
    case logic::ControlKind::Label: {
        // Fit::AutoSize turns into the label's autoSize property. Fit::Shrink is handled further
        // down.
        QLabel* label = MakeLabel(parent, name, caption, rect, font, c.fit == logic::Fit::AutoSize);
        if (c.align == logic::Align::Right)
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        if (c.border) {
            label->setFrameShape(QFrame::Box);
            label->setFrameShadow(QFrame::Plain);
            label->setLineWidth(1);
        }
        label->setWordWrap(c.wordWrap);
        // This must come after setWordWrap and setAlignment, because the fit measures with the
        // label's current wrap and alignment flags.
        if (c.fit == logic::Fit::Shrink)
            FitCaptionToSize(label);
        return label;
    }
    case logic::ControlKind::TextBox: {
        QLineEdit* box = MakeTextBox(parent, name, rect, font);
        // A zero or negative maxLength keeps the unlimited length set by MakeTextBox.
        if (c.maxLength > 0)
            box->setMaxLength(c.maxLength);
        return box;
    }
    case logic::ControlKind::Button:
        return MakeButton(parent, name, caption, rect, font);
    case logic::ControlKind::Frame:
        return MakeFrame(parent, name, caption, rect, font);
    case logic::ControlKind::Option:
        return MakeOption(parent, name, caption, rect, font);
    case logic::ControlKind::Check:
        return MakeCheck(parent, name, caption, rect, font);
    case logic::ControlKind::Image:
        return MakeImage(parent, name, rect, c.border);
    case logic::ControlKind::List: {
        // A list is given only a name and a place, not the description's font.
        auto* list = new QListWidget(parent);
        list->setObjectName(name);
        list->setGeometry(TwRect(rect.x(), rect.y(), rect.width(), rect.height()));
        return list;
    }
    }
    // Reached only for a kind that none of the cases handles; MakeControls would then dereference
    // the null result.
    return nullptr;
}

} // namespace

MadeControls MakeControls(QWidget* client, const logic::WindowDescription& window,
                          std::span<const logic::Control> controls, const CustomControl& custom) {
    MadeControls made;
    for (const logic::Control& c : controls) {
        // A frame must come before its controls in the list, since Find only sees widgets already
        // made.
        QWidget* parent = c.parent.empty() ? client : made.Find(c.parent);
        if (!parent)
            throw std::logic_error(
                std::string("frame ").append(c.parent).append(" not made before its controls"));
        // A custom factory may return nullptr to fall back to the ordinary widget.
        QWidget* w = custom ? custom(c, parent) : nullptr;
        if (!w)
            w = MakeOrdinary(c, parent);
        if (c.opaque)
            w->setAutoFillBackground(true);
        if (!c.enabled)
            w->setEnabled(false);
        if (!c.visible)
            w->hide();
        if (!c.accessibleDescription.empty())
            Describe(w, FromUtf8(c.accessibleDescription));
        // This keeps a pointer to an element of `controls`, so those elements must outlive
        // made.all.
        made.all.emplace_back(&c, w);
    }
    // Checked once the whole group is there: checking an option takes the Tab stop from the
    // other options of its group.
    for (const auto& [c, w] : made.all) {
        if (!c->buddy.empty())
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setBuddy(made.Find(c->buddy));
        if (c->checked)
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setChecked(true);
    }

    // Controls with a negative tabIndex stay out of the chain. stable_sort keeps description order
    // among equal indices. Indices 2, 0, 1 are chained as 0 to 1 to 2, one setTabOrder per
    // neighbouring pair.
    std::vector<std::pair<int, QWidget*>> stops;
    for (const auto& [c, w] : made.all)
        if (c->tabIndex >= 0)
            stops.emplace_back(c->tabIndex, w);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);

    // Names not found are skipped. lower() puts a widget under its siblings.
    for (std::string_view name : window.lowered)
        if (QWidget* w = made.Find(name))
            w->lower();
    return made;
}

void Deselect(QAbstractButton* button) {
    if (!button->isChecked())
        return;
    // Qt will not uncheck the checked button of an exclusive group, so exclusivity is switched off
    // just for the uncheck and then restored.
    bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
    // Qt takes the Tab stop from every button of an exclusive group but the checked one. With
    // none checked now, every button takes it again, as before the first selection; otherwise
    // the group could only be reached by Tab through the button that was checked, hidden or not.
    if (exclusive)
        SetGroupTabStops(button->parentWidget());
}

} // namespace quib
