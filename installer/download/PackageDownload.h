// The package named by the update query: where it is downloaded, how the
// download's reports reach the main window, and its check.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

class AsyncWinHttp;

// (total, done): bytes, or thousands of bytes above 1,000,000,000 total.
constexpr UINT WM_DOWNLOAD_PROGRESS = 6366;
// (downloaded, total) in bytes: the download has ended.
constexpr UINT WM_DOWNLOAD_FINISHED = 6367;
// The downloaded package's MD5 check has ended (PackageVerification).
constexpr UINT WM_PACKAGE_CHECKED = 6368;

// "troleninstall" at the root of the drive of the default install path,
// created when it is missing (a failure shows later, at the download).
std::wstring downloadFolder();
// downloadFolder() + "\setup.exe".
std::wstring downloadFilePath();

// The file's MD5 as 32 lower-case hexadecimal digits; a stop flag that
// turns true cuts the reading short.
std::wstring lowerMD5OfFile(const wchar_t* path, const std::atomic<bool>* stop = nullptr);

// Where the download's reports go. The unit of the progress values follows
// the total that the download reports; it is kept here before each progress
// message is posted, so the page reads the values with the unit they were
// divided by.
struct DownloadReportTarget {
    HWND window = nullptr;
    std::atomic<int> bytesPerUnit{1};
};

// The download's report function; context is the DownloadReportTarget. Only
// posts: it runs on WinHTTP's threads.
void onDownloadNotify(void* context, AsyncWinHttp* download, int code, std::int64_t done,
                      std::int64_t total);

// Opens the downloaded file so that nobody else can write, rename or delete
// it while guard is held (the guard itself may move it: it has DELETE
// access, and WRITE_DAC where the file lets us; no other process can open
// the file without sharing deletion meanwhile), then hashes it through that
// handle: true when the digest is
// expectedMD5 (32 hexadecimal digits in either case). computed gets the
// digest either way. On false guard is left empty, so the caller may delete
// the file. Any thread; a stop flag that turns true ends it with false.
bool verifyPackage(const std::wstring& path, const std::wstring& expectedMD5, KernelHandle& guard,
                   std::wstring& computed, const std::atomic<bool>* stop = nullptr);
