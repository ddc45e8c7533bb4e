// Writes the web player's page: its frame (web/static/index.html) with every window of the game
// written from the windows' descriptions in place of the marker line, the start window in sight
// from the start. Run at build time.
#include "logic/Forms.h"
#include "logic/FormsHtml.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string Px(int twips) {
    return std::to_string(quib::logic::TwipsToPixels(twips)) + "px";
}

// The start window in sight from the page's markup, before any script: it shows its picture as
// soon as the picture arrives, while the page's scripts and the engine load. Its size and its
// controls' places are written in as the page's script would set them (forms.js: data-client,
// data-tw), and the style sheet centres it (class "early") until the script places it. Returns
// false when the page has no start window as the windows are written.
bool StartWindowInSight(std::string& page) {
    const std::size_t at = page.find("<section id=\"frmIntro\"");
    const std::size_t end = page.find("</section>", at);
    const std::size_t tagEnd = page.find('>', at);
    if (at == std::string::npos || end == std::string::npos || tagEnd > end)
        return false;
    std::string section = page.substr(at, end - at);
    std::string tag = section.substr(0, tagEnd - at + 1);
    int clientWidth = 0, clientHeight = 0;
    constexpr std::string_view kHidden = " hidden>", kWindowClass = " class=\"window\"",
                               kClientDiv = "<div class=\"client\"", kStyle = " style=\"";
    const std::size_t client = tag.find(" data-client=\"");
    const std::size_t hidden = tag.rfind(kHidden);
    const std::size_t windowClass = tag.find(kWindowClass);
    if (client == std::string::npos || hidden == std::string::npos ||
        windowClass == std::string::npos ||
        std::sscanf(tag.c_str() + client, " data-client=\"%d,%d\"", &clientWidth, &clientHeight) !=
            2)
        return false;
    tag.replace(hidden, kHidden.size(), ">");
    tag.replace(windowClass, kWindowClass.size(), " class=\"window early\"");
    section.replace(0, tagEnd - at + 1, tag);
    const std::size_t clientDiv = section.find(kClientDiv);
    if (clientDiv == std::string::npos)
        return false;
    section.insert(clientDiv + kClientDiv.size(),
                   " style=\"width:" + Px(clientWidth) + ";height:" + Px(clientHeight) + ";\"");
    for (std::size_t tw = section.find(" data-tw=\""); tw != std::string::npos;
         tw = section.find(" data-tw=\"", tw + 1)) {
        int l = 0, t = 0, w = 0, h = 0;
        if (std::sscanf(section.c_str() + tw, " data-tw=\"%d,%d,%d,%d\"", &l, &t, &w, &h) != 4)
            return false;
        std::string place = "left:" + Px(l) + ";top:" + Px(t) + ";";
        if (w)
            place += "width:" + Px(w) + ";";
        if (h)
            place += "height:" + Px(h) + ";";
        const std::size_t open = section.rfind('<', tw);
        const std::size_t style = section.find(kStyle, open);
        if (style != std::string::npos && style < tw)
            section.insert(style + kStyle.size(), place);
        else
            section.insert(tw, " style=\"" + place + "\"");
        tw = section.find(" data-tw=\"", open);
    }
    page.replace(at, end - at, section);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quib_page FRAME.html OUT.html\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream frame;
    frame << in.rdbuf();
    if (!in) {
        std::cerr << "quib_page: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string page = quib::logic::FillPage(frame.str(), "<!-- windows -->");
    if (page == frame.str()) {
        std::cerr << "quib_page: no <!-- windows --> line in " << argv[1] << "\n";
        return 1;
    }
    if (!StartWindowInSight(page)) {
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
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) {
        std::cerr << "quib_page: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
