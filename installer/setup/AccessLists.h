// The access lists of the folders and files that the elevated installer
// relies on, and the check of a folder that it did not make.
#pragma once

#include <windows.h>

#include <string>

// The SID of the user this process runs as, in its text form.
bool currentUserSid(std::string& out);

// A private folder or the file moved into it: SYSTEM and Administrators may
// do anything; the player (the user this process runs as) too when the
// process is not elevated, and only read and run it when it is, so that
// none of the player's unelevated programs can put anything beside an
// elevated setup program. Nothing inherited from above; a folder's list is
// inherited by what is made inside.
std::string privateListText(bool folder, bool elevated);

// A download folder: SYSTEM, Administrators and the player, nothing
// inherited, inherited inside.
std::string downloadListText();

// Sets the list of privateListText on the file open as file (WRITE_DAC
// access), and Administrators as its owner where the handle may
// (WRITE_OWNER access and an elevated token): a file that someone else
// planted keeps no owner who could change the list back.
bool givePrivateList(HANDLE file, bool elevated);

// Whether only Administrators, SYSTEM and the player may change the folder
// open as folder (READ_CONTROL access): owned by one of them, and no entry
// of its list lets anybody else add, delete, rename or rewrite anything in
// it or change its list or owner (inherited entries included: they reach
// what is made inside). A list that cannot be read fails.
bool onlyTrustedMayChange(HANDLE folder);

// The final path of the handle ("\\?\X:\..."), empty when it cannot be had.
std::wstring finalPathOf(HANDLE h);
