// Configuration or path text to wide text in the user's default code page.
// The result ends with one zero character that counts in its length (the
// welcome page's width computation relies on it).
#pragma once

#include <string>

std::wstring toWide(const std::string& text);
