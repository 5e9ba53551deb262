// Downloads one URL into one file with WinHTTP in asynchronous mode, resuming
// a partial file when the sidecar beside it ("<file>.info", the expected size
// in decimal followed by the expected MD5 text) shows that it belongs to the
// same package. Within one run, an answer that ends short of the package,
// breaks off, stalls or finds the server busy is continued with a range from
// the file's end (after a pause once an attempt has failed or brought
// nothing), on a new connection to where the last answer came from; every
// redirect is followed here, not by WinHTTP. The file is only appended to,
// and only one download at a time has it open. WinHTTP's threads write the
// file and report to the owner; no lock of ours is held across a WinHTTP
// call.
#pragma once

#include <cstdint>
#include <string>

class AsyncWinHttp;

enum DownloadReport {
    DOWNLOAD_PROGRESS = 1, // done and total so far
    DOWNLOAD_CLOSED = 2,   // the download has ended, complete or not
};

// Called on WinHTTP's threads, or on the owner's thread when the download
// ends inside startDownload, close or the destructor. DOWNLOAD_CLOSED comes
// exactly once and nothing follows it; it carries the bytes the file holds
// and the expected size, so the download is complete exactly when
// done == total and total != 0. The callback must return quickly, must not
// delete the download and must not wait for the owner's thread (no
// SendMessage): close and the destructor wait for a report in progress,
// never for a WinHTTP call.
// Why a download ended, for the owner's message.
enum class DownloadEnd {
    Complete,
    Network,     // the server or the line failed it, or its answer was not the package
    NoRoom,      // the drive has no room for what is missing, or filled up
    CannotWrite, // the file could not be created or written
    Busy,        // another download has the file open; nothing was touched
};

using DownloadCallback = void (*)(void* context, AsyncWinHttp* download, int code,
                                  std::int64_t done, std::int64_t total);

class AsyncWinHttp {
public:
    AsyncWinHttp();
    // Ends a running transfer (reporting DOWNLOAD_CLOSED if that has not
    // happened yet); no report reaches the callback afterwards, even from a
    // WinHTTP thread that is still finishing.
    virtual ~AsyncWinHttp();
    AsyncWinHttp(const AsyncWinHttp&) = delete;
    AsyncWinHttp& operator=(const AsyncWinHttp&) = delete;

    // Opens the session; false when it could not be opened (the download
    // then reports its end at its first request step).
    bool init(DownloadCallback callback, void* context);
    // One download per object. True when the request was sent; false when the
    // download has already ended (and reported it), including when the file
    // already holds the whole package.
    bool startDownload(const wchar_t* url, const wchar_t* filePath, std::int64_t size,
                       const char* md5);
    // Safe from any thread and more than once; only the first reports.
    void close();
    // Once DOWNLOAD_CLOSED has been reported: why.
    DownloadEnd endReason() const;

    // Valid after startDownload; the owner may delete both files once
    // DOWNLOAD_CLOSED has been reported.
    const std::wstring& filePath() const;
    const std::wstring& sidecarPath() const;

    struct Impl;

private:
    Impl* impl_;
};
