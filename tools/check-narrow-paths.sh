#!/usr/bin/env bash
# Checks that no narrow call in installer/ can receive a path: a path may hold
# characters that the system's code page lacks, which a narrow call turns
# into "?". Fails, naming each, on
#   - a Win32 call whose name ends in "A" that is not one of the text-only
#     calls below,
#   - a generic Win32 name that the headers map to the narrow call (the
#     program is built without UNICODE),
#   - the runtime's narrow file functions and file streams.
# Comments are not read.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# The narrow calls that are left, and why none of them sees a path.
text_only="
FindResourceA        the resource's name and type, our own ASCII names
MAKEINTRESOURCEA     a resource number
PostMessageA         no text at all
ConvertSidToStringSidA  the user's SID as SDDL text
ConvertStringSecurityDescriptorToSecurityDescriptorA  an SDDL text
"

generic='CreateFile|CreateDirectory|CreateDirectoryEx|DeleteFile|MoveFile|MoveFileEx|CopyFile|CopyFileEx|ReplaceFile|RemoveDirectory|GetFileAttributes|GetFileAttributesEx|SetFileAttributes|GetTempPath|GetTempFileName|GetModuleFileName|GetModuleHandle|GetModuleHandleEx|LoadLibrary|LoadLibraryEx|GetFullPathName|GetLongPathName|GetShortPathName|FindFirstFile|FindFirstFileEx|SetCurrentDirectory|GetCurrentDirectory|GetDiskFreeSpace|GetDiskFreeSpaceEx|GetDriveType|GetVolumeInformation|CreateHardLink|CreateSymbolicLink|RegOpenKeyEx|RegCreateKeyEx|RegSetValueEx|RegQueryValueEx|RegGetValue|RegDeleteKey|RegDeleteTree|RegDeleteValue|CreateProcess|ShellExecute|ShellExecuteEx|SHGetSpecialFolderPath|SHGetFolderPath|SHGetPathFromIDList|SHBrowseForFolder|SHCreateDirectoryEx|SHFileOperation|SetWindowText|GetWindowText|FindResource|CreateMutex|CreateEvent|OpenEvent|OutputDebugString|MessageBox'
runtime='_access|_access_s|fopen|fopen_s|freopen|_fsopen|_open|_sopen|_sopen_s|_stat|_stat32|_stat64|_stati64|_mkdir|_rmdir|_unlink|_chdir|_chmod|_utime|_findfirst|_findfirst32|_findfirst64|_fullpath|_spawnl|_spawnlp|_spawnv|_spawnvp|_execl|_execlp|_execv|_execvp|_popen|system|tmpnam|_tempnam'

allowed=$(awk 'NF { print $1 }' <<<"$text_only")
# Every line of code as file:line:code, its comment cut off.
lines=$(cd "$root" && find installer -name '*.cpp' -o -name '*.h' | sort | xargs awk '
  { code = $0; sub(/\/\/.*/, "", code); if (code ~ /[^ \t]/) print FILENAME ":" FNR ":" code }')

status=0
report() { echo "$1: $2 ($3)" >&2; status=1; }
# place, then each call found there, one a line.
calls() { grep -oE "$1" | sed -E "$2"; }

while IFS= read -r hit; do
  place=${hit%:*} call=${hit##*:}
  grep -qxF "$call" <<<"$allowed" && continue
  report "$place" "$call" "a narrow call that is not known to take text only"
done < <(grep -oE '^[^:]+:[0-9]+:|\b[A-Z][A-Za-z0-9_]*A[[:space:]]*\(' <<<"$lines" |
         awk '/:$/ { place = substr($0, 1, length($0) - 1); next } { gsub(/[ \t(]/, ""); print place ":" $0 }')

while IFS= read -r hit; do
  report "${hit%:*}" "${hit##*:}" "the generic name is the narrow call here"
done < <(grep -oE "^[^:]+:[0-9]+:|(^|[^A-Za-z0-9_])($generic)[[:space:]]*\(" <<<"$lines" |
         awk '/^[^:]+:[0-9]+:$/ { place = substr($0, 1, length($0) - 1); next }
              { gsub(/[^A-Za-z0-9_]/, ""); print place ":" $0 }')

while IFS= read -r hit; do
  report "${hit%:*}" "${hit##*:}" "the runtime's narrow file function"
done < <(grep -oE "^[^:]+:[0-9]+:|(^|[^A-Za-z0-9_.>:])($runtime)[[:space:]]*\(" <<<"$lines" |
         awk '/^[^:]+:[0-9]+:$/ { place = substr($0, 1, length($0) - 1); next }
              { gsub(/[^A-Za-z0-9_]/, ""); print place ":" $0 }')

while IFS= read -r hit; do
  report "${hit%%:*}:$(cut -d: -f2 <<<"$hit")" fstream "a file stream opens its path narrowly"
done < <(grep -E '^[^:]+:[0-9]+:.*\b(std::)?[io]?fstream\b' <<<"$lines" || true)
exit $status
