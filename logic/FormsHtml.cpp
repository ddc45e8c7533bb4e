/*
 * Builds each window's HTML from its description and splices it into a page. WindowHtml writes a
 * section with title and client area, then WriteChildren walks the controls under a given parent
 * in PageOrder, opening and closing the wrapper that consecutive siblings share, and WriteControl
 * emits one element per control. For a frame, WriteControl recurses back into WriteChildren with
 * the frame's font as the new inherited font. Attribute values pass through Attribute, which
 * escapes them, and positions travel as twips in data-tw for the page's script. FillPage swaps the
 * marker line for all windows, then replaces the {{name}} keys.
 */
#include "logic/FormsHtml.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace quib::logic {

namespace {

// Joins the parts; GCC 12 warns wrongly about overlapping copies in chains of string +.
template <class... Parts> std::string Cat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

// The page's id of a control: its own web id, else its name where no other window has a control
// of that name (ids are unique on the page); empty: none. Options of a group of the page's own
// are found through their group.
std::string ControlId(const Control& control) {
    // An explicit web id wins, even inside a wrapper. A name is counted across every window's
    // controls, so a name used twice anywhere, even in another window, yields no id.
    if (!control.web.id.empty())
        return std::string(control.web.id);
    // A control in a wrapper without its own web id gets no id at all.
    if (!control.web.wrapper.empty())
        return {};
    int uses = 0;
    for (const WindowDescription& w : Windows())
        for (const Control& c : w.controls)
            uses += c.name == control.name ? 1 : 0;
    return uses == 1 ? std::string(control.name) : std::string();
}

std::string Attribute(std::string_view name, std::string_view value) {
    // The leading space lets results follow a tag name directly; the value is escaped, so a quote
    // in a caption cannot end the attribute early.
    return Cat(" ", name, "=\"", HtmlEscape(value), "\"");
}

std::string Tw(const Twips& r) {
    // Example: a rect with left 120, top 240, width 1200, height 315 gives
    // data-tw="120,240,1200,315"; the numbers stay in twips.
    return Attribute("data-tw", Cat(std::to_string(r.left), ",", std::to_string(r.top), ",",
                                    std::to_string(r.width), ",", std::to_string(r.height)));
}

// A control's own font as CSS declarations in data-font, which the page's script applies: the
// page's Content-Security-Policy refuses style attributes in markup.
std::string FontStyle(const FontSpec& font, const FontSpec& inherited) {
    std::string style;
    // Arial is written whenever the face is Arial, without comparing it with the inherited face.
    if (font.face == FontFace::Arial)
        style += "font-family:Arial,\"DejaVu Sans\",sans-serif;";
    // Size, weight and style are written only where they differ from the inherited font, so a
    // control inside a frame repeats nothing the frame already set.
    if (FontPixels(font) != FontPixels(inherited))
        style += Cat("font-size:", std::to_string(FontPixels(font)), "px;");
    if (font.bold != inherited.bold)
        style += font.bold ? "font-weight:bold;" : "font-weight:normal;";
    if (font.italic != inherited.italic)
        style += font.italic ? "font-style:italic;" : "font-style:normal;";
    // When nothing differs, no attribute is written, so there is no empty data-font.
    return style.empty() ? std::string() : Attribute("data-font", style);
}

std::string Classes(std::string classes, const Control& c) {
    // The order is the base class passed in, the control's own cssClass, then the flags. Example:
    // a bordered, word-wrapped Label gives class="label box wrap"; a bordered Image gets "border"
    // instead of "box".
    if (!c.web.cssClass.empty())
        classes += Cat(classes.empty() ? "" : " ", c.web.cssClass);
    auto add = [&classes](std::string_view name) {
        classes += Cat(classes.empty() ? "" : " ", name);
    };
    if (c.opaque)
        add("opaque");
    if (c.border)
        add(c.kind == ControlKind::Image ? "border" : "box");
    if (c.wordWrap && c.kind == ControlKind::Label)
        add("wrap");
    if (c.align == Align::Right)
        add("right");
    // An empty list yields no attribute, which happens for Button and Image when they have no
    // flags, as they pass an empty base.
    return classes.empty() ? std::string() : Attribute("class", classes);
}

const Control* Find(const WindowDescription& window, std::string_view name) {
    return name.empty() ? nullptr : FindControl(window, name);
}

// The lowest Tab place of a control and the controls inside it; INT_MAX: none.
int FirstTabPlace(const WindowDescription& window, const Control& control) {
    // A negative tabIndex counts as no Tab place.
    int first = control.tabIndex >= 0 ? control.tabIndex : INT_MAX;
    for (const Control& c : window.controls)
        if (c.parent == control.name)
            first = std::min(first, FirstTabPlace(window, c));
    return first;
}

// The controls lying directly in `parent`, in the page's order: the Tab order, each control
// without a Tab stop before the next one that has one, as a screen reader reads them.
std::vector<const Control*> PageOrder(const WindowDescription& window, std::string_view parent) {
    std::vector<const Control*> children;
    for (const Control& c : window.controls)
        if (c.parent == parent)
            children.push_back(&c);
    // Each child's key is its own Tab place or, if it has none, that of the nearest following
    // sibling that has one; children after the last stop keep INT_MAX and come last.
    std::vector<int> keys(children.size(), INT_MAX);
    int next = INT_MAX;
    // Walking backwards keeps next at the following Tab place. Example: siblings A (none), B (5),
    // C (2), D (none) get keys 5, 5, 2, INT_MAX, and the stable sort gives C, A, B, D, so A stays
    // just before B.
    for (std::size_t i = children.size(); i-- > 0;) {
        const int own = FirstTabPlace(window, *children[i]);
        if (own != INT_MAX)
            next = own;
        keys[i] = next;
    }
    std::vector<std::size_t> order(children.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // stable_sort keeps the description's order among equal keys, which keeps a control without a
    // stop in front of the control whose key it borrowed.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<const Control*> sorted;
    for (std::size_t i : order)
        sorted.push_back(children[i]);
    return sorted;
}

// The value is the number of Option controls of the same radioGroup listed before this one in the
// window, so a group's first option has value 0.
int IndexInGroup(const WindowDescription& window, const Control& option) {
    int index = 0;
    for (const Control& c : window.controls) {
        if (&c == &option)
            return index;
        if (c.kind == ControlKind::Option && c.web.radioGroup == option.web.radioGroup)
            ++index;
    }
    return index;
}

// Declared ahead because WriteControl recurses into it for a frame.
void WriteChildren(std::string& out, const WindowDescription& window, std::string_view parent,
                   const FontSpec& inherited, const std::string& indent);

void WriteControl(std::string& out, const WindowDescription& window, const Control& c,
                  const FontSpec& inherited, const std::string& indent) {
    const std::string id = ControlId(c);
    const std::string idAttr = id.empty() ? std::string() : Attribute("id", id);
    // common holds the attributes every kind carries; web.attributes is inserted raw, not through
    // Attribute, so it has to be valid markup already.
    std::string common = FontStyle(c.font, inherited) + Tw(c.rect);
    if (!c.web.attributes.empty())
        common += Cat(" ", c.web.attributes);
    if (!c.accessibleDescription.empty())
        common += Attribute("aria-description", c.accessibleDescription);
    if (!c.enabled)
        common += " disabled";
    // Options in a group of their own are hidden with their group.
    if (!c.visible && c.web.wrapper.empty())
        common += " hidden";
    const std::string name =
        c.accessibleName.empty() ? std::string() : Attribute("aria-label", c.accessibleName);
    const std::string_view fit = c.fit == Fit::Shrink ? " data-fit=\"shrink\"" : "";
    out += indent;
    switch (c.kind) {
    case ControlKind::Label: {
        // A Label with a buddy becomes a label element whose for attribute holds the buddy's page
        // id; without a buddy it is a plain div.
        const Control* buddy = Find(window, c.buddy);
        const std::string_view tag = buddy ? "label" : "div";
        out += Cat("<", tag, idAttr, Classes("label", c),
                   buddy ? Attribute("for", ControlId(*buddy)) : std::string(), name, fit, common,
                   ">", HtmlEscape(c.caption), "</", tag, ">\n");
        break;
    }
    case ControlKind::TextBox:
        out += Cat("<input", idAttr, " type=\"text\" autocomplete=\"off\"",
                   c.maxLength > 0 ? Attribute("maxlength", std::to_string(c.maxLength))
                                   : std::string(),
                   name, common, ">\n");
        break;
    case ControlKind::Button:
        // The caption goes only into data-caption, and the button element is written with no
        // content.
        out += Cat("<button", idAttr, Classes("", c), Attribute("data-caption", c.caption), name,
                   common, "></button>\n");
        break;
    case ControlKind::Frame:
        out += Cat("<fieldset", idAttr, Classes("frame", c), name, common, ">\n");
        if (!c.caption.empty())
            out += Cat(indent, "  <legend",
                       id.empty() ? std::string() : Attribute("id", Cat(id, "-caption")), ">",
                       HtmlEscape(c.caption), "</legend>\n");
        // The frame's children are indented two spaces deeper and compare their fonts with the
        // frame's font, not the window's.
        WriteChildren(out, window, c.name, c.font, Cat(indent, "  "));
        out += Cat(indent, "</fieldset>\n");
        break;
    case ControlKind::Option:
    case ControlKind::Check: {
        // Radio inputs share the group's name, so the browser keeps one of them checked per group;
        // each value is its index from IndexInGroup.
        const std::string input =
            c.kind == ControlKind::Option
                ? Cat(" type=\"radio\"", Attribute("name", c.web.radioGroup),
                      Attribute("value", std::to_string(IndexInGroup(window, c))))
                : std::string(" type=\"checkbox\"");
        // The id goes on the inner input, while class, fit and the common attributes, including
        // data-tw and disabled, go on the wrapping label.
        out += Cat("<label", Classes("opt", c), fit, common, "><input", idAttr, input,
                   c.checked ? " checked" : "", "><span>", HtmlEscape(CaptionText(c.caption)),
                   "</span></label>\n");
        break;
    }
    case ControlKind::Image:
        out += Cat("<img", idAttr, Classes("", c),
                   Attribute("alt", c.web.alt.empty() ? c.accessibleName : c.web.alt), common,
                   ">\n");
        break;
    case ControlKind::List:
        out += Cat("<div", idAttr, Classes("listbox", c), " role=\"listbox\" tabindex=\"0\"", name,
                   common, "></div>\n");
        break;
    }
}

void WriteChildren(std::string& out, const WindowDescription& window, std::string_view parent,
                   const FontSpec& inherited, const std::string& indent) {
    std::string_view open; // the wrapper open now
    auto close = [&] {
        if (!open.empty())
            out += Cat(indent, "</", open.substr(0, open.find(' ')), ">\n");
    };
    for (const Control* c : PageOrder(window, parent)) {
        // A change of wrapper, including a change to none, closes the old wrapper before opening
        // the new one.
        if (c->web.wrapper != open) {
            close();
            open = c->web.wrapper;
            if (!open.empty())
                out += Cat(indent, "<", open, ">\n");
        }
        WriteControl(out, window, *c, inherited, open.empty() ? indent : Cat(indent, "  "));
    }
    // Closes a wrapper that is still open after the last child.
    close();
}

bool Has(std::string_view attributes, std::string_view name) {
    return attributes.find(name) != std::string_view::npos;
}

} // namespace

// Single quotes pass unchanged; every attribute written here uses double quotes.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string WindowHtml(const WindowDescription& w) {
    const std::string id(w.name);
    // The window's name is both the section id and the prefix of its title id.
    std::string out = Cat("<section", Attribute("id", id),
                          Attribute("class", w.frame.titleBar ? "window" : "window notitle"));
    // The main and start windows are frames of their own, not dialogs of another window.
    if (w.kind == WindowKind::Dialog)
        out += " role=\"dialog\"";
    if (!w.accessibleName.empty())
        out += Attribute("aria-label", w.accessibleName);
    else if (w.frame.titleBar && !Has(w.webAttributes, "aria-labelledby"))
        out += Attribute("aria-labelledby", Cat(id, "-title"));
    if (!w.accessibleDescription.empty() && !Has(w.webAttributes, "aria-describedby"))
        out += Attribute("aria-description", w.accessibleDescription);
    if (!w.webAttributes.empty())
        out += Cat(" ", w.webAttributes);
    // The page names a close box for what it does: this one ends the game.
    if (w.frame.closeBox && w.closeAction == CloseAction::EndRun)
        out += " data-close=\"end\"";
    // Every section starts hidden.
    out += Cat(Attribute("data-client", Cat(std::to_string(w.clientWidth), ",",
                                            std::to_string(w.clientHeight))),
               " hidden>\n");
    if (w.frame.titleBar)
        out += Cat("  <div class=\"title\"", Attribute("id", Cat(id, "-title")), ">",
                   HtmlEscape(w.title), "</div>\n");
    if (!w.webInner.empty())
        out += Cat("  ", w.webInner, "\n");
    out += Cat("  <div class=\"client\"",
               w.webClientId.empty() ? std::string() : Attribute("id", w.webClientId), ">\n");
    // Top-level controls have an empty parent and compare their fonts with a default FontSpec.
    WriteChildren(out, w, {}, FontSpec{}, "    ");
    out += "  </div>\n</section>\n";
    return out;
}

std::string WindowsHtml() {
    std::string out;
    for (const WindowDescription& w : Windows())
        out += Cat(WindowHtml(w), "\n");
    return out;
}

std::string FillPage(const std::string& page, std::string_view marker) {
    std::string filled = page;
    // An empty marker is found at position 0, so the first line is replaced.
    const std::size_t at = page.find(marker);
    if (at != std::string::npos) {
        // The whole line holding the marker is dropped, newline included. Example: in "a\n  X\nb"
        // with marker X, lineStart is 2 and lineEnd is 6, giving "a\n", then the windows, then
        // "b".
        const std::size_t before = page.rfind('\n', at);
        const std::size_t lineStart = before == std::string::npos ? 0 : before + 1;
        const std::size_t after = page.find('\n', at);
        const std::size_t lineEnd = after == std::string::npos ? page.size() : after + 1;
        filled = Cat(std::string_view(page).substr(0, lineStart), WindowsHtml(),
                     std::string_view(page).substr(lineEnd));
    }
    // Keys are replaced even when no marker was found.
    for (const PageText& t : PageTexts()) {
        const std::string key = Cat("{{", t.name, "}}");
        for (std::size_t pos = filled.find(key); pos != std::string::npos;
             pos = filled.find(key, pos)) {
            const std::string text = HtmlEscape(t.text);
            filled.replace(pos, key.size(), text);
            // Moving past the inserted text means a replacement that itself contains the key is
            // not replaced again, so the loop ends.
            pos += text.size();
        }
    }
    return filled;
}

} // namespace quib::logic
