// Writes the web player's page: its frame (web/static/index.html) with every window of the game
// written from the windows' descriptions in place of the marker line, and its style sheet
// (web/static/quib.css) with the start window's size and places added, so that the start window
// is in sight from the start. Both get the media query of the narrow layout in place of
// {{narrowScreen}}. Run at build time.
#include "logic/Forms.h"
#include "logic/FormsHtml.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string Px(int twips) {
    return std::to_string(quib::logic::TwipsToPixels(twips)) + "px";
}

std::optional<std::string> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
        return std::nullopt;
    return text.str();
}

bool WriteFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// Everything of the desk after the start window (the other windows, the end screen, the page's
// bar) into a template, #later: the browser neither styles nor lays it out, nor looks through its
// forms, before the start window's picture is drawn; the page's first script (boot.js) puts it in
// the template's place then. False when the desk's end is not after `from`.
bool LaterInTemplate(std::string& page, std::size_t from) {
    const std::size_t deskEnd = page.find("</main>", from);
    if (deskEnd == std::string::npos)
        return false;
    page.insert(deskEnd, "</template>\n");
    page.insert(from, "\n<template id=\"later\">");
    return true;
}

// The start window in sight from the page's markup, before any script: it shows its picture as
// soon as the picture arrives, while the page's scripts and the engine load. The window is left
// unhidden with the class "early" (the style sheet centres it until the script places it), and
// its client size and the places of its controls that have an id are written as style rules,
// as the page's script sets them (forms.js: data-client, data-tw); the page's policy refuses
// style attributes in markup. The controls without an id are hidden until the script runs.
// Returns the rules, or nothing when the start window is not written as expected.
std::optional<std::string> StartWindowInSight(std::string& page) {
    constexpr std::string_view kSection = "<section id=\"frmIntro\"", kHidden = " hidden>",
                               kWindowClass = " class=\"window\"", kTw = " data-tw=\"",
                               kId = " id=\"";
    const std::size_t at = page.find(kSection);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t tagEnd = page.find('>', at);
    const std::size_t end = page.find("</section>", at);
    if (tagEnd == std::string::npos || end == std::string::npos || tagEnd > end)
        return std::nullopt;
    std::string tag = page.substr(at, tagEnd + 1 - at);
    int clientWidth = 0, clientHeight = 0;
    const std::size_t client = tag.find(" data-client=\"");
    const std::size_t hidden = tag.rfind(kHidden);
    const std::size_t windowClass = tag.find(kWindowClass);
    if (client == std::string::npos || hidden == std::string::npos ||
        windowClass == std::string::npos ||
        std::sscanf(tag.c_str() + client, " data-client=\"%d,%d\"", &clientWidth, &clientHeight) !=
            2)
        return std::nullopt;
    std::string rules = "#frmIntro > .client { width: " + Px(clientWidth) +
                        "; height: " + Px(clientHeight) + "; }\n";
    for (std::size_t tw = page.find(kTw, tagEnd); tw < end; tw = page.find(kTw, tw + 1)) {
        int l = 0, t = 0, w = 0, h = 0;
        if (std::sscanf(page.c_str() + tw, " data-tw=\"%d,%d,%d,%d\"", &l, &t, &w, &h) != 4)
            return std::nullopt;
        const std::size_t open = page.rfind('<', tw);
        const std::size_t id = page.find(kId, open);
        if (id == std::string::npos || id > tw)
            continue;
        const std::size_t idEnd = page.find('"', id + kId.size());
        rules += "#" + page.substr(id + kId.size(), idEnd - id - kId.size()) + " { left: " + Px(l) +
                 "; top: " + Px(t) + ";";
        if (w)
            rules += " width: " + Px(w) + ";";
        if (h)
            rules += " height: " + Px(h) + ";";
        rules += " }\n";
    }
    // Its picture is the first thing in sight: asked for first, and drawn in the frame that
    // first shows the window rather than in a later one (the page's scripts take the thread
    // after the first frame and would hold a later one back).
    // elementtiming: the browser tells the page's first script when the picture is on the screen
    // (boot.js waits for that before anything else).
    if (const std::size_t img = page.find("<img ", tagEnd); img < end)
        page.insert(img + 4, " decoding=\"sync\" fetchpriority=\"high\" elementtiming=\"start\"");
    tag.replace(hidden, kHidden.size(), ">");
    tag.replace(windowClass, kWindowClass.size(), " class=\"window early\"");
    page.replace(at, tagEnd + 1 - at, tag);
    if (!LaterInTemplate(page, page.find("</section>", at) + std::string_view("</section>").size()))
        return std::nullopt;
    return rules;
}

// The screens that get the narrow layout (each window a sheet as wide as the screen): those
// narrower than the widest window with its border, where a desktop window would be cut off, and
// touch screens, where the desktop's 23-pixel buttons and 11-pixel text are too small for a
// finger at any width.
std::string NarrowScreenQuery() {
    int widest = 0;
    for (const quib::logic::WindowDescription& w : quib::logic::Windows())
        widest = std::max(widest, quib::logic::TwipsToPixels(w.clientWidth));
    constexpr int kBorders = 2;   // .window's 1-pixel border on either side
    // .98: below the width, also for a fractional one (a zoomed page).
    return "(max-width: " + std::to_string(widest + kBorders - 1) + ".98px), (pointer: coarse)";
}

void ReplaceAll(std::string& text, std::string_view key, const std::string& by) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + by.size()))
        text.replace(at, key.size(), by);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: quib_page FRAME.html OUT.html STYLE.css OUT.css\n";
        return 2;
    }
    const std::optional<std::string> frame = ReadFile(argv[1]);
    const std::optional<std::string> style = ReadFile(argv[3]);
    if (!frame || !style) {
        std::cerr << "quib_page: cannot read " << (frame ? argv[3] : argv[1]) << "\n";
        return 1;
    }
    std::string page = quib::logic::FillPage(*frame, "<!-- windows -->");
    if (page == *frame) {
        std::cerr << "quib_page: no <!-- windows --> line in " << argv[1] << "\n";
        return 1;
    }
    const std::string narrow = NarrowScreenQuery();
    ReplaceAll(page, "{{narrowScreen}}", narrow);
    const std::optional<std::string> startRules = StartWindowInSight(page);
    if (!startRules) {
        std::cerr << "quib_page: the start window (frmIntro) is not written as expected\n";
        return 1;
    }
    // A {{name}} left over is a text the frame asks for that the game does not have: the page's
    // script would show the marker or fail on it.
    if (const std::size_t at = page.find("{{"); at != std::string::npos) {
        std::cerr << "quib_page: no text for " << page.substr(at, page.find("}}", at) + 2 - at)
                  << " in " << argv[1] << "\n";
        return 1;
    }
    std::string sheet =
        *style +
        "\n/* The start window's client size and places, written from its description by the "
        "page\n   writer (quib_page). */\n" +
        *startRules;
    if (sheet.find("{{narrowScreen}}") == std::string::npos) {
        std::cerr << "quib_page: no {{narrowScreen}} media query in " << argv[3] << "\n";
        return 1;
    }
    ReplaceAll(sheet, "{{narrowScreen}}", narrow);
    if (!WriteFile(argv[2], page) || !WriteFile(argv[4], sheet)) {
        std::cerr << "quib_page: cannot write " << argv[2] << " or " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
