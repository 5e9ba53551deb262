// An open resource update: discarded unless commit() wrote it.
#pragma once

#include "handles/Holder.h"

#include <windows.h>

struct DiscardUpdateTraits : ZeroIsEmpty {
    // Drops the queued changes; the file stays as it was.
    static void close(HANDLE h) { EndUpdateResourceW(h, TRUE); }
};

class ResourceUpdate {
public:
    ResourceUpdate() = default;
    explicit ResourceUpdate(HANDLE h) : update_(h) {}

    HANDLE get() const { return update_.get(); }
    void discard() { update_.reset(); }
    bool commit()
    {
        const HANDLE h = update_.release();
        return h && EndUpdateResourceW(h, FALSE);
    }

private:
    Holder<HANDLE, DiscardUpdateTraits> update_;
};
