// The spreader code in the installer's file name: name.code.dlN.exe gives
// code. Free of Windows; the path is wide, as the system gives it.
#pragma once

#include <string>
#include <vector>

// Splits at every '.'; empty parts count.
std::vector<std::wstring> splitString(const wchar_t* text);

// The part of path after its last '\' or '/' (all of it without either).
const wchar_t* fileNamePart(const wchar_t* path);

// The file name of modulePath must have at least four dot-separated parts,
// the second-to-last beginning with "dl"; the third-to-last is the code.
bool spreaderFromFileName(const wchar_t* modulePath, std::wstring& code);
