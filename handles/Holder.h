// The one owning holder of the programs' system handles: not copyable,
// movable, and it closes its handle once, when destroyed or given another.
// Traits say how to close a handle and which values mean "no handle".
#pragma once

#include <utility>

// Traits for handles whose only empty value is the zero one.
struct ZeroIsEmpty {
    template <typename Handle>
    static bool valid(Handle h)
    {
        return h != Handle();
    }
};

template <typename Handle, typename Traits>
class Holder {
public:
    Holder() = default;
    explicit Holder(Handle h) : handle_(h) {}
    ~Holder() { reset(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    Holder(Holder&& o) noexcept : handle_(o.release()) {}
    Holder& operator=(Holder&& o) noexcept
    {
        if (this != &o)
            reset(o.release());
        return *this;
    }

    // Closes the handle held, unless it is the one given.
    void reset(Handle h = Handle())
    {
        if (h == handle_)
            return;
        if (Traits::valid(handle_))
            Traits::close(handle_);
        handle_ = h;
    }
    // Gives the handle up without closing it.
    Handle release() { return std::exchange(handle_, Handle()); }
    Handle get() const { return handle_; }
    bool valid() const { return Traits::valid(handle_); }
    explicit operator bool() const { return valid(); }

private:
    Handle handle_ = Handle();
};
