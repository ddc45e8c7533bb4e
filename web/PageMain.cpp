// Writes the web player's page: its frame (web/static/index.html) with every window of the game
// written from the windows' descriptions in place of the marker line. Run at build time.
#include "logic/FormsHtml.h"

#include <fstream>
#include <iostream>
#include <sstream>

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
    const std::string page = quib::logic::FillPage(frame.str(), "<!-- windows -->");
    if (page == frame.str()) {
        std::cerr << "quib_page: no <!-- windows --> line in " << argv[1] << "\n";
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
