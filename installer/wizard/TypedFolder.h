// How the option page reads a folder typed into its path box, free of
// Windows. The text is wide, as the box holds it: every character is one
// unit here, so none is ever taken apart into a separator.
#pragma once

#include <string>

struct TypedFolder {
    // One of / * ? < > | or a double quote: never a folder, and a quote
    // would end the path's quoting on a command line.
    bool forbiddenCharacter = false;
    // Index of the first backslash, else of the first slash, else -1; 1 for
    // any text of exactly two characters (a drive such as D:).
    int separator = -1;
    // The text up to and including the separator, which must exist; empty
    // without a separator.
    std::wstring root;
    // A bare drive (separator 1): the install folder goes below it.
    bool appendInstallFolder = false;
    // A folder on a drive: a letter and a colon, then nothing or a
    // backslash, and no colon further on. Anything else (relative, "\games",
    // "\\server\share", "C:\a C:\b") would be stored as the install path and
    // leave the download folder and the setup program without a drive.
    bool onDrive = false;
};

TypedFolder parseTypedFolder(const std::wstring& text);

// The install path for a folder picked in the folder browser: a drive root
// such as D:\ loses its backslash, then the install folder goes below it.
// Empty when nothing was picked.
std::wstring installPathFromBrowsed(const std::wstring& chosen, const std::wstring& installFolder);
