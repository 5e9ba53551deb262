// The packer's failure reports: a modal message box, and the same words on
// standard error for scripts and build servers.
#pragma once

#include <string>

enum class MessageIcon { Error, None };

void showPackerMessage(const std::string& text, const char* caption,
                       MessageIcon icon = MessageIcon::Error);
