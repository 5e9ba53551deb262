// Whether a text can be the install path, free of Windows: the one rule for
// every way a path comes in (the path box, "/path", "-installPath", the
// registry value of the last install). The text is wide, as the system
// holds it, so that no character is ever taken apart into a separator.
#pragma once

#include <cstddef>
#include <string>

enum class InstallPathProblem {
    None,
    Empty,
    // One of / * ? < > | or a double quote: never in a folder's name; a
    // quote is what the quoting rules leave of a parent's "...\" and would
    // end the path's quoting on the setup's command line.
    ForbiddenCharacter,
    // Not a letter, a colon and a backslash, or a colon further on:
    // relative ("games\x", "\games", "D:games"), UNC ("\\server\share") or
    // a device path. Each later run would resolve it elsewhere, and the
    // download folder and the setup program would have no drive.
    NotDriveAbsolute,
    // Longer than kMaxInstallPathLength.
    TooLong,
};

// The longest file the installer itself writes below the install path is
// "\Trolen_Data\StreamingAssets\spreader.txt" (41 characters); with it the
// full name must stay within the system's 259 characters, which the
// installer does not go beyond (no long-path forms). The game's program
// "\Trolen.exe" is shorter.
constexpr std::size_t kInstallPathFileSuffix = 41;
constexpr std::size_t kMaxInstallPathLength = 259 - kInstallPathFileSuffix;

InstallPathProblem checkInstallPath(const std::wstring& path);

// The message that names a refused "/path" or "-installPath" value is this
// text (code page 936) followed by the value; empty for None.
const char* installPathProblemText(InstallPathProblem problem);
