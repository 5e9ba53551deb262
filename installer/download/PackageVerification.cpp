#include "installer/download/PackageVerification.h"

#include "installer/download/PackageDownload.h"

#include <atomic>

struct PackageVerification::Impl {
    std::wstring path;
    std::wstring expected;
    HWND window = nullptr;
    UINT message = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    // Written by the thread before finished turns true, read after.
    bool matched = false;
    std::wstring computed;
    KernelHandle guard;
    KernelHandle thread;

    void run()
    {
        matched = verifyPackage(path, expected, guard, computed, &stop);
        finished.store(true);
        PostMessageW(window, message, 0, 0);
    }

    static DWORD WINAPI threadProc(LPVOID self)
    {
        static_cast<Impl*>(self)->run();
        return 0;
    }
};

PackageVerification::PackageVerification(const std::wstring& path, const std::wstring& expectedMD5,
                                         HWND window, UINT message)
    : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.path = path;
    d.expected = expectedMD5;
    d.window = window;
    d.message = message;
    d.thread.reset(CreateThread(nullptr, 0, &Impl::threadProc, &d, 0, nullptr));
    if (!d.thread.valid())
        d.run();
}

PackageVerification::~PackageVerification()
{
    impl_->stop.store(true);
    if (impl_->thread.valid())
        WaitForSingleObject(impl_->thread.get(), INFINITE);
}

bool PackageVerification::finished() const { return impl_->finished.load(); }
bool PackageVerification::matched() const { return finished() && impl_->matched; }
const std::wstring& PackageVerification::computed() const { return impl_->computed; }

KernelHandle PackageVerification::takeGuard()
{
    return finished() ? std::move(impl_->guard) : KernelHandle();
}
