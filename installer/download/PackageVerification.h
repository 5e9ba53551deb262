// The MD5 check of a downloaded package on a thread of its own: a package
// of some GB takes seconds to hash, and the window must keep answering
// meanwhile. The file is held (see verifyPackage) from before the hashing on.
#pragma once

#include "handles/KernelHandle.h"

#include <windows.h>

#include <memory>
#include <string>

class PackageVerification {
public:
    // Starts the check; message is posted to window when it has ended (at
    // once if no thread could be started: the check then runs here).
    PackageVerification(const std::wstring& path, const std::wstring& expectedMD5, HWND window,
                        UINT message);
    // Cuts a running check short and waits for its thread.
    ~PackageVerification();
    PackageVerification(const PackageVerification&) = delete;
    PackageVerification& operator=(const PackageVerification&) = delete;

    // Once the message has come: whether the digest matched, the digest in
    // lower case, and the handle that holds a matched file.
    bool finished() const;
    bool matched() const;
    const std::wstring& computed() const;
    KernelHandle takeGuard();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
