#pragma once
// The web page's windows written from their descriptions: one <section> per window with its
// title, its client area and its controls, placed in twips (data-tw, data-client) as the page's
// script lays them out.
#include "logic/Forms.h"

#include <string>

namespace quib::logic {

// The markup of one window.
std::string WindowHtml(const WindowDescription& window);
// Every window, in the order of Windows().
std::string WindowsHtml();
// `page` with the line holding `marker` replaced by every window's markup, and each {{name}} of
// PageTexts() by its text.
std::string FillPage(const std::string& page, std::string_view marker);
// Text with &, <, > and " written as entities.
std::string HtmlEscape(std::string_view text);

} // namespace quib::logic
