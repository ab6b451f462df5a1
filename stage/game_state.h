// What lets a component's state be copied, so that a tool can rewind the game
// to a state it reached before (the solver does, to try every tap from every
// state). A component's fields are its state; the handles of the services it
// talks to are not, and a flag shared with a service's thread copies its value.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace torii {

// A service's object owned by a component. A copy of the component holds
// none; copying a state into a component keeps the one it has.
template <class T>
class ServiceHandle {
public:
    ServiceHandle() = default;
    ServiceHandle(std::unique_ptr<T> p) : p_(std::move(p)) {}  // NOLINT: as a unique_ptr
    ServiceHandle(const ServiceHandle&) {}
    ServiceHandle& operator=(const ServiceHandle&) { return *this; }
    ServiceHandle(ServiceHandle&&) noexcept = default;
    ServiceHandle& operator=(ServiceHandle&&) noexcept = default;
    ServiceHandle& operator=(std::unique_ptr<T> p) {
        p_ = std::move(p);
        return *this;
    }

    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    T* get() const { return p_.get(); }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { p_.reset(); }

private:
    std::unique_ptr<T> p_;
};

// An atomic value that copies as its value.
template <class T>
class SharedValue : public std::atomic<T> {
public:
    using std::atomic<T>::atomic;
    using std::atomic<T>::operator=;
    SharedValue(const SharedValue& other) : std::atomic<T>(other.load()) {}
    SharedValue& operator=(const SharedValue& other) {
        this->store(other.load());
        return *this;
    }
};

}  // namespace torii
