#pragma once
// A main view without a screen: it keeps what the rules told it to show. The tests check it,
// the web page's host hands it to the page after every call, and the level tool's player prints
// it. All text is UTF-8.
#include "engine/MainView.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace quib {

class RecordingView : public MainView {
public:
    void SetQuestionText(const std::string& text) override { questionText = text; }
    // A failed load keeps the picture on show, as the window's picture element does.
    PictureLoadResult LoadPicture(const std::filesystem::path& file) override;
    void SetPictureVisible(bool visible) override { pictureVisible = visible; }
    void SetNoPictureNoticeVisible(bool visible) override { noticeVisible = visible; }
    // Options outside 0..3 are a fault of the caller: std::out_of_range.
    void SetAnswerCaption(int option, const std::string& caption) override;
    void SetAnswerVisible(int option, bool visible) override;
    // The options form one group: selecting one clears the others.
    void SetAnswerSelected(int option, bool selected) override;
    int SelectedAnswer() const override { return selected; }
    void SetLevelLabel(const std::string& text) override { levelLabel = text; }
    void SetIQLabel(const std::string& text) override { iqLabel = text; }
    void ClearInventoryList() override { inventory.clear(); }
    void AddInventoryLine(const std::string& line) override { inventory.push_back(line); }
    void ShowPictureView() override;
    void FocusAnswerButton() override { ++answerFocus; }

    std::string questionText;
    std::filesystem::path lastPictureRequest; // every load asked for, failed or not
    std::filesystem::path picture;            // the picture on show; empty before the first
    std::string pictureKind;                  // its kind by content ("GIF", ...), if known
    int pictureLoads = 0;                     // loads that succeeded, the same file again too
    bool pictureVisible = true;
    bool noticeVisible = false; // "Fehler: Es konnte kein Bild gefunden werden"
    std::array<std::string, 4> captions;
    std::array<bool, 4> visible{};
    int selected = -1;
    std::string levelLabel, iqLabel;
    std::vector<std::string> inventory;
    bool pictureView = true; // "Bild" selected rather than the inventory list
    int pictureViewSwitches = 0;
    int answerFocus = 0;

protected:
    // Whether a file loads, as the window's loader decides: a regular file that starts like a
    // BMP, GIF, PNG or JPEG picture; kind is set to what it is.
    virtual PictureLoadResult Decode(const std::filesystem::path& file, std::string& kind);
};

} // namespace quib
