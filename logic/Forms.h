#pragma once
// Every window of the game described once: its frame and its controls with their names, texts,
// places in twips, fonts and keyboard order. The Qt windows make their widgets from it and the
// web page is written from it, so both hosts show the same windows. What a window decides at run
// time (captions that change, names read by screen readers that follow the game) stays with its
// decisions; this is the window as it is loaded.
#include <span>
#include <string>
#include <string_view>

namespace quib::logic {

enum class ControlKind { Label, TextBox, Button, Frame, Option, Check, Image, List };

enum class FontFace { MsSansSerif, Arial };
struct FontSpec {
    FontFace face = FontFace::MsSansSerif;
    double points = 8.25;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};
inline constexpr FontSpec kBold{.bold = true};

struct Twips {
    int left = 0, top = 0, width = 0, height = 0;
};

// How a caption meets the size of its control.
enum class Fit {
    None,     // the control keeps its size; a caption too long is cut
    AutoSize, // the control grows or shrinks to its caption
    Shrink,   // the font shrinks, down to three quarters of its size, until the caption fits
};

enum class Align { Left, Right };

// What the web page needs beyond what both hosts share: its own id where the desktop's name
// does not suit (umlauts, names used twice), extra attributes for the browser's accessibility
// tree, and the radio group an option belongs to.
struct WebPart {
    std::string_view id = {};
    std::string_view attributes = {};
    std::string_view radioGroup = {};
    std::string_view cssClass = {};
    // Options in a group of the page's own (a radio group inside a frame): the opening tag of
    // the element around consecutive options with the same wrapper.
    std::string_view wrapper = {};
    // Pictures: the page's text for the picture where it says more than the name both hosts
    // give it (the words printed on it, which a screen reader cannot see).
    std::string_view alt = {};
};

struct Control {
    std::string_view name; // as the code names it (the desktop's object name)
    ControlKind kind = ControlKind::Label;
    std::string_view caption = {}; // "&" marks the access key
    Twips rect = {};
    FontSpec font = {};
    std::string_view parent = {}; // the frame it lies in; empty: the client area
    // Place in the Tab order, from 0; -1: no set place (labels, pictures, frames).
    int tabIndex = -1;
    std::string_view accessibleName = {};
    std::string_view accessibleDescription = {};
    bool isDefault = false; // Enter presses it anywhere in the window
    bool isCancel = false;  // Escape presses it
    bool enabled = true;
    bool visible = true; // at load
    Fit fit = Fit::None;
    Align align = Align::Left;
    bool wordWrap = false;
    bool border = false;  // pictures and labels with a single line around
    bool checked = false; // options and check boxes at load
    bool opaque = false;  // covers what lies below it with the window's colour
    int maxLength = 0;    // text boxes: characters at most; 0: no limit
    // A label naming the control with this name (a screen reader reads it with that control).
    std::string_view buddy = {};
    WebPart web = {};
};

// What the close box does.
enum class CloseAction {
    None,   // the window has none, or refuses
    Unload, // the window is discarded; opened again it starts anew
    Hide,   // hidden, kept as it is
    EndRun, // the ordinary end of the game
};

// Where the window is put.
enum class Position {
    CentredOnLoad,     // centred on the screen when loaded, then left where the player puts it
    CentredOnActivate, // centred every time it turns active
};

// A main window is a frame of its own on the desktop; a dialog belongs to one.
enum class WindowKind { Frame, Dialog };

// The window's frame: title bar or none, close box, minimise and maximise buttons, and whether
// the player can resize it. A window without title bar still has a border. A window without a
// window icon shows the window manager's own in the task bar.
struct FrameStyle {
    bool titleBar = true;
    bool closeBox = true;
    bool minMax = false;
    bool sizable = true;
    bool inTaskBar = true;
    bool windowIcon = true;
};

struct WindowDescription {
    std::string_view name;
    std::string_view title = {};
    WindowKind kind = WindowKind::Dialog;
    FrameStyle frame = {};
    int clientWidth = 0, clientHeight = 0; // twips
    CloseAction closeAction = CloseAction::Unload;
    Position position = Position::CentredOnLoad;
    // For windows without a title bar, or whose title says too little.
    std::string_view accessibleName = {};
    std::string_view accessibleDescription = {};
    // The controls from the bottom of the stack to the top, which is also the order screen
    // readers read them in (except those listed in lowered).
    std::span<const Control> controls;
    // Controls moved to the bottom of the stack after all were made, in this order: screen
    // readers read them first. None of them overlaps another control.
    std::span<const std::string_view> lowered = {};
    // The page's extras: attributes of the window's element, markup between its title and its
    // client area (the menu bar), and an id for the client area.
    std::string_view webAttributes = {};
    std::string_view webInner = {};
    std::string_view webClientId = {};
};

// Every window, in the order of logic::Window.
std::span<const WindowDescription> Windows();
// nullptr when there is no window or control of that name.
const WindowDescription* FindWindow(std::string_view name);
const Control* FindControl(const WindowDescription& window, std::string_view name);

// The access key a caption marks ("&OK" → 'O'), 0 for none; "&&" is a literal "&".
char AccessKey(std::string_view caption);
// The caption as shown, without the access key's mark.
std::string CaptionText(std::string_view caption);
// Font size in pixels at 96 dpi, as both hosts draw it.
int FontPixels(const FontSpec& font);
// Twips to pixels at 96 dpi, rounding half away from zero.
constexpr int TwipsToPixels(int twips) {
    return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15);
}

// What the rating window's IQ button does, read by screen readers after its caption (which
// changes with every press) on both hosts.
inline constexpr std::string_view kIqButtonAction = ", IQ um eins erhöhen";

// Texts of the web page around the windows, by the name its frame marks them with ({{name}}):
// the message boxes' buttons, what shows while the game loads and after it ended, and what the
// page's script says itself (held in data-* attributes of #pageTexts; %1 stands for the detail
// the script puts in, such as the browser's reason).
struct PageText {
    std::string_view name;
    std::string_view text;
};
std::span<const PageText> PageTexts();

} // namespace quib::logic
