// The Qt windows against their descriptions: every control of a window's description is there,
// named as described, of its kind, at its place, with its caption, font, state at load, name for
// screen readers and place in the Tab order, before the window's load routine changes anything.
#include "UiFixture.h"

#include "logic/Forms.h"
#include "ui/Controls.h"
#include "ui/FrmBewertung.h"
#include "ui/FrmDaten.h"
#include "ui/FrmHelp.h"
#include "ui/FrmHighScore.h"
#include "ui/FrmInfo.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"
#include "ui/FrmStatistik.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace quib::test {
namespace {

using logic::Control;
using logic::ControlKind;

// Labels and pictures are both QLabels, and a list may be any item view.
bool IsKind(const QWidget* w, ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image:
        return qobject_cast<const QLabel*>(w);
    case ControlKind::TextBox:
        return qobject_cast<const QLineEdit*>(w);
    case ControlKind::Button:
        return qobject_cast<const QPushButton*>(w);
    case ControlKind::Frame:
        return qobject_cast<const QGroupBox*>(w);
    case ControlKind::Option:
        return qobject_cast<const QRadioButton*>(w);
    case ControlKind::Check:
        return qobject_cast<const QCheckBox*>(w);
    case ControlKind::List:
        return qobject_cast<const QAbstractItemView*>(w);
    }
    // This is reached only for a value outside the enumerators.
    return false;
}

// Buttons of any kind report their text, frames their title and labels their text. Other widgets
// have no caption to compare.
QString Caption(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    return {};
}

class FormTable : public UiTest {
  protected:
    // Looks up the description by the form's object name, so every form must carry the name its
    // description uses.
    void Compare(Form& form) {
        const std::string windowName = form.objectName().toStdString();
        SCOPED_TRACE(windowName);
        const logic::WindowDescription* window = logic::FindWindow(windowName);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(form.windowTitle(), FromUtf8(window->title));
        EXPECT_EQ(form.accessibleName(), FromUtf8(window->accessibleName));
        EXPECT_EQ(form.accessibleDescription(), FromUtf8(window->accessibleDescription));
        // As loading leaves it: the splash shown, names for screen readers given.
        form.FinishLoad();
        std::vector<std::pair<int, QWidget*>> stops;
        for (const Control& c : window->controls) {
            SCOPED_TRACE(std::string(c.name));
            auto* w = form.findChild<QWidget*>(FromUtf8(c.name));
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(IsKind(w, c.kind));
            // TwRect converts the description's rectangle into widget coordinates for the
            // comparisons.
            const QRect place = TwRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
            // Controls that take their size from their caption or picture keep their place.
            const bool ownSize = c.fit == logic::Fit::AutoSize || c.kind == ControlKind::Image;
            // For controls that size themselves only the top-left corner is checked, since their
            // size follows their content.
            EXPECT_EQ(ownSize ? w->pos() : w->geometry().topLeft(), place.topLeft());
            if (!ownSize) {
                EXPECT_EQ(w->size(), place.size());
            }
            // Pictures, lists and text boxes have no caption to compare.
            if (c.kind != ControlKind::Image && c.kind != ControlKind::List &&
                c.kind != ControlKind::TextBox) {
                EXPECT_EQ(Caption(w), FromUtf8(c.caption));
            }
            const QFont font = w->font();
            // Shrink controls may have their pixel size lowered to fit, so only bold and italic
            // are checked for them.
            if (c.fit != logic::Fit::Shrink) {
                EXPECT_EQ(font.pixelSize(), logic::FontPixels(c.font));
            }
            EXPECT_EQ(font.bold(), c.font.bold);
            EXPECT_EQ(font.italic(), c.font.italic);
            // isHidden reports the state set at load, not whether the window is on screen.
            EXPECT_EQ(w->isHidden(), !c.visible);
            EXPECT_EQ(w->isEnabled(), c.enabled);
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                EXPECT_EQ(button->isChecked(), c.checked);
            }
            // Labels read with the value beside them are named when the value is known.
            if (!c.accessibleName.empty() && c.kind != ControlKind::Label) {
                EXPECT_EQ(w->accessibleName(), FromUtf8(c.accessibleName));
            }
            if (!c.accessibleDescription.empty()) {
                EXPECT_EQ(w->accessibleDescription(), FromUtf8(c.accessibleDescription));
            }
            // A negative tab index means the control is not a Tab stop.
            if (c.tabIndex >= 0)
                stops.emplace_back(c.tabIndex, w);
        }
        // Tab goes from each stop to the next one of the description.
        std::sort(stops.begin(), stops.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < stops.size(); ++i) {
            // From each stop, the focus chain is followed past widgets that take no Tab focus, and
            // the first one that does must be the next stop. Returning to the previous stop ends
            // the walk if the chain cycles.
            QWidget* next = stops[i - 1].second->nextInFocusChain();
            while (next != stops[i].second && !(next->focusPolicy() & Qt::TabFocus) &&
                   next != stops[i - 1].second)
                next = next->nextInFocusChain();
            EXPECT_EQ(next, stops[i].second)
                << stops[i - 1].second->objectName().toStdString() << " → "
                << next->objectName().toStdString();
        }
    }
};

TEST_F(FormTable, EveryWindowIsMadeAsDescribed) {
    // There is one maker per described window.
    const std::vector<std::function<std::unique_ptr<Form>(Session&)>> makers = {
        [](Session& s) {
            auto intro = std::make_unique<FrmIntro>(s);
            // The choices frame is made on first access, so get() creates it and its controls
            // before the comparison.
            intro->fraWahl.get(); // the choices
            return std::unique_ptr<Form>(std::move(intro));
        },
        [](Session& s) { return std::make_unique<FrmDaten>(s); },
        [](Session& s) { return std::make_unique<FrmMain>(s); },
        [](Session& s) { return std::make_unique<FrmSAV>(s); },
        [](Session& s) { return std::make_unique<FrmHighScore>(s); },
        [](Session& s) { return std::make_unique<FrmBewertung>(s); },
        [](Session& s) { return std::make_unique<FrmStatistik>(s); },
        [](Session& s) { return std::make_unique<FrmInfo>(s); },
        [](Session& s) { return std::make_unique<FrmHelp>(s); },
    };
    // Equal counts make a described window that has no maker fail here.
    ASSERT_EQ(makers.size(), logic::Windows().size());
    for (const auto& make : makers) {
        // Each form is built on the fixture's session and destroyed before the next is made.
        std::unique_ptr<Form> form = make(*session);
        Compare(*form);
    }
}

} // namespace
} // namespace quib::test
