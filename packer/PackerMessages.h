// The packer's failure reports: a modal message box, and the same words on
// standard error for scripts and build servers (UTF-8 there, or the wide
// text on a console), so that a file name in any characters stays itself.
#pragma once

#include <string>

enum class MessageIcon { Error, None };

// The text is wide: the packer's own words (shownText) and the names of
// files.
void showPackerMessage(const std::wstring& text, const char* caption,
                       MessageIcon icon = MessageIcon::Error);
