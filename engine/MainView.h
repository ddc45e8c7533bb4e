#pragma once
// The display elements of the main window, as the rules see them. The Qt main window implements
// this port; tests use a fake that records what was shown. All text is UTF-8.
#include "platform/Ports.h"

#include <filesystem>
#include <string>

namespace quib {

class MainView {
public:
    virtual ~MainView() = default;

    virtual void SetQuestionText(const std::string& text) = 0;
    // Loads a picture into the picture element. On any failure the element keeps the picture it
    // showed before; the result tells a missing file from other failures.
    virtual PictureLoadResult LoadPicture(const std::filesystem::path& file) = 0;
    virtual void SetPictureVisible(bool visible) = 0;
    virtual void SetNoPictureNoticeVisible(bool visible) = 0;
    // Answer options 0..3.
    virtual void SetAnswerCaption(int option, const std::string& caption) = 0;
    virtual void SetAnswerVisible(int option, bool visible) = 0;
    virtual void SetAnswerSelected(int option, bool selected) = 0;
    // The selected answer option 0..3, or -1 when none is selected.
    virtual int SelectedAnswer() const = 0;
    virtual void SetLevelLabel(const std::string& text) = 0;
    virtual void SetIQLabel(const std::string& text) = 0;
    virtual void ClearInventoryList() = 0;
    virtual void AddInventoryLine(const std::string& line) = 0;
    // The switch to the picture view (Option1_Click): "Bild" selected, list hidden, picture shown.
    virtual void ShowPictureView() = 0;
    virtual void FocusAnswerButton() = 0;
};

} // namespace quib
