#!/usr/bin/env bash
# Checks that no narrow call can receive a path in any folder the two
# programs link: a path may hold characters that the system's code page
# lacks, which a narrow call turns into "?". It looks at what is called, not
# at how the call is written: comments and string literals are taken out
# first, and every mention of a narrow function counts, with or without a
# "(" after it (a macro alias, a function pointer, std:: or :: in front, a
# call split over lines). A string that is exactly the name of one counts
# too (a lookup by name). Fails, naming each, on
#   - a Win32 function whose name ends in "A" that is not one of the
#     text-only calls below,
#   - a generic Win32 name that the headers map to the narrow call (the
#     programs are built without UNICODE),
#   - the runtime's narrow file and process functions and file streams.
# Usage: check-narrow-paths.sh [ROOT]; prints "file:line: name (why)".
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
exec /usr/bin/python3 - "$root" <<'PY'
import os
import re
import sys

root = sys.argv[1]
FOLDERS = ["installer", "platform", "toolkit", "scripting", "configvalues", "handles", "packer"]

# The narrow calls that are left, and why none of them sees a path.
TEXT_ONLY = {
    "FindResourceA": "the resource's name and type, our own ASCII names",
    "UpdateResourceA": "the resource's name and type, the packer's own names",
    "PostMessageA": "no text at all",
    "SendMessageA": "WM_CLOSE, no text",
    "GetWindowLongPtrA": "the window's user data, no text",
    "SetWindowLongPtrA": "the window's user data, no text",
    "LoadCursorA": "a system cursor's number",
    "ConvertSidToStringSidA": "the user's SID as SDDL text",
    "ConvertStringSecurityDescriptorToSecurityDescriptorA": "an SDDL text",
    "OutputDebugStringA": "the developer log's narrow lines; a path goes through devLogW",
    "GetClassNameA": "a window class's name, compared with our own ASCII one",
    "SystemParametersInfoA": "the work area, no text",
    "CreateMutexA": "an unnamed mutex",
}

GENERIC = set("""CreateFile CreateDirectory CreateDirectoryEx DeleteFile MoveFile MoveFileEx CopyFile
CopyFileEx ReplaceFile RemoveDirectory GetFileAttributes GetFileAttributesEx SetFileAttributes GetTempPath
GetTempFileName GetModuleFileName GetModuleHandle GetModuleHandleEx LoadLibrary LoadLibraryEx
GetFullPathName GetLongPathName GetShortPathName FindFirstFile FindFirstFileEx SetCurrentDirectory
GetCurrentDirectory GetDiskFreeSpace GetDiskFreeSpaceEx GetDriveType GetVolumeInformation CreateHardLink
CreateSymbolicLink RegOpenKeyEx RegCreateKeyEx RegSetValueEx RegQueryValueEx RegGetValue RegDeleteKey
RegDeleteTree RegDeleteValue CreateProcess ShellExecute ShellExecuteEx SHGetSpecialFolderPath
SHGetFolderPath SHGetPathFromIDList SHBrowseForFolder SHCreateDirectoryEx SHFileOperation SetWindowText
GetWindowText FindResource CreateMutex CreateEvent OpenEvent OutputDebugString MessageBox
ExpandEnvironmentStrings BeginUpdateResource EndUpdateResource UpdateResource GetCommandLine
CommandLineToArgv""".split())

# The runtime's narrow file and process functions.
RUNTIME = set("""_access _access_s fopen fopen_s freopen freopen_s _fsopen _open _sopen _sopen_s _stat
_stat32 _stat64 _stati64 _mkdir _rmdir _unlink unlink _chdir _chmod _utime _findfirst _findfirst32
_findfirst64 _fullpath _spawnl _spawnlp _spawnv _spawnvp _execl _execlp _execv _execvp _popen popen
tmpnam _tempnam remove rename system""".split())
# Win32 calls that have no wide form.
NARROW_ONLY = {"WinExec", "OpenFile", "_lopen", "_lcreat", "LoadModule"}
# Runtime names that are ordinary words: a member or a declaration of that
# name is not the function.
WORDS = {"remove", "rename", "system", "unlink", "popen"}
STREAMS = {"fstream", "ifstream", "ofstream", "basic_fstream", "basic_ifstream", "basic_ofstream", "filebuf",
           "basic_filebuf"}
NARROW_A = re.compile(r"^[A-Z][A-Za-z0-9_]*[a-z0-9]A$")


def strip(text):
    """The text with comments and literals blanked (lines kept) and the
    literals' contents."""
    out, literals = [], []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not re.match(r"[A-Za-z0-9_]", text[i - 1])):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            literals.append((text.count("\n", 0, i) + 1, text[i + m.end():end]))
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'" and not (c == "'" and i > 0 and re.match(r"[0-9A-Fa-f]", text[i - 1])):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            if c == '"':
                literals.append((text.count("\n", 0, i) + 1, text[i + 1:j - 1]))
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out), literals


TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|::|->|\S")


def why(name):
    if name in TEXT_ONLY:
        return None
    if NARROW_A.match(name):
        return "a narrow call that is not known to take text only"
    if name in NARROW_ONLY:
        return "a Win32 call that has no wide form"
    if name in GENERIC:
        return "the generic name is the narrow call here"
    if name in RUNTIME:
        return "the runtime's narrow function"
    if name in STREAMS:
        return "a file stream opens its path narrowly"
    return None


def declared(code):
    """Names the file declares itself: a type alias of that name, or a
    function of an ordinary-word name (a type before it)."""
    names = set(re.findall(r"\busing\s+([A-Za-z_]\w*)\s*=", code))
    names |= set(re.findall(r"\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;", code))
    for word in WORDS:
        if re.search(r"\b(?:void|bool|int|auto)\s+(?:\w+::)?" + word + r"\s*\(", code):
            names.add(word)
    return names


def sources(base):
    """The file and its partner (Name.h for Name.cpp and back)."""
    return [base + ext for ext in (".h", ".cpp", ".c", ".hpp") if os.path.exists(base + ext)]


def check(path, rel, report):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    code, literals = strip(text)
    own = set()
    for partner in sources(os.path.splitext(path)[0]):
        with open(partner, encoding="utf-8", errors="replace") as f:
            own |= declared(strip(f.read())[0])
    for line, value in literals:
        reason = why(value)
        if reason and value not in STREAMS:
            report(rel, line, value, "looked up by name: " + reason)
    for number, line in enumerate(code.split("\n"), 1):
        stripped = line.strip()
        directive = re.match(r"#\s*(\w+)", stripped)
        if directive and directive.group(1) != "define":
            continue
        tokens = TOKEN.findall(line)
        for k, tok in enumerate(tokens):
            reason = why(tok)
            if not reason:
                continue
            before = tokens[k - 1] if k else ""
            if directive and k <= 2:
                continue  # the macro's own name
            outer = k >= 2 and re.match(r"\w", tokens[k - 2]) and tokens[k - 2] != "std"
            if before != "::" or outer:
                # Not the runtime's std:: or global one: a member, a class's
                # own function, a name the file declares itself.
                if before in ("::", ".", "->", "~") or tok in own:
                    continue
                if tok in WORDS and not directive and re.match(r"[A-Za-z_]", before) and before != "return":
                    continue  # declared: a type before it
            report(rel, number, tok, reason)


found = 0
for folder in FOLDERS:
    base = os.path.join(root, folder)
    for dirpath, dirs, files in os.walk(base):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".cpp", ".h", ".c", ".hpp")):
                full = os.path.join(dirpath, name)
                hits = []
                check(full, os.path.relpath(full, root), lambda f, l, n, w: hits.append((l, f"{f}:{l}: {n} ({w})")))
                for _, line in sorted(hits, key=lambda h: h[0]):
                    print(line, file=sys.stderr)
                found += len(hits)
sys.exit(1 if found else 0)
PY
