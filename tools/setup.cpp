// quibgame-setup DATA_FOLDER [--force]: writes the settings file that names the data folder.
// It stands in for the separate setup tool, so the game can be started on a fresh machine.
#include "data/Settings.h"
#include "engine/Records.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string folderArg;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--force") {
            force = true;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << "usage: quibgame-setup DATA_FOLDER [--force]\n"
                         "Writes the settings file " << quib::SettingsFilePath().string()
                      << " that names the game's data folder.\n"
                         "An existing settings file holds the play counters and is only "
                         "replaced with --force.\n";
            return 0;
        } else if (folderArg.empty()) {
            folderArg = arg;
        } else {
            std::cerr << "quibgame-setup: unexpected argument '" << arg << "'\n";
            return 2;
        }
    }
    if (folderArg.empty()) {
        std::cerr << "usage: quibgame-setup DATA_FOLDER [--force]\n";
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(folderArg, ec)) {
        std::cerr << "quibgame-setup: the data folder '" << folderArg << "' does not exist\n";
        return 2;
    }
    fs::path folder = fs::absolute(folderArg, ec).lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // The game joins the data folder and its file names with "\" and splits them there again,
    // so a backslash inside a folder name would send it somewhere else.
    if (text.find('\\') != std::string::npos) {
        std::cerr << "quibgame-setup: the path '" << text
                  << "' contains a backslash, which the game reads as a folder separator\n";
        return 2;
    }
    bool lossless = true;
    std::string bytes = quib::Utf8ToCp1252(text, &lossless);
    if (!lossless || bytes.size() > 256) {
        std::cerr << "quibgame-setup: the path '" << text
                  << "' cannot be stored (at most 256 Windows-1252 characters)\n";
        return 2;
    }
    fs::path settings = quib::SettingsFilePath();
    if (fs::exists(settings, ec) && fs::file_size(settings, ec) > 0 && !force) {
        std::cerr << "quibgame-setup: " << settings.string()
                  << " exists already and keeps the play counters; use --force to replace it\n";
        return 1;
    }
    quib::SettingsRecord record;
    record.Status = "";
    record.SetupText1 = "";
    record.SetupText2 = "";
    record.DataFolder = bytes;
    try {
        quib::WriteSettingsFile(record);
    } catch (const std::exception& e) {
        std::cerr << "quibgame-setup: " << e.what() << "\n";
        return 1;
    }
    std::cout << "quibgame-setup: " << settings.string() << " now names " << text << "\n";
    return 0;
}
