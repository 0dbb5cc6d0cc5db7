#pragma once

// Runs a function on a thread with a small stack, as the worker threads of a host application
// may have: deep recursion there ends the process.

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace fbxtest {

inline constexpr size_t kSmallStack = 1 << 20;

inline void RunOnSmallStack(const std::function<void()>& f, size_t stackBytes = kSmallStack) {
    struct Call {
        const std::function<void()>* f;
        std::exception_ptr error;
    } call{&f, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* p) -> void* {
            Call* c = static_cast<Call*>(p);
            try {
                (*c->f)();
            } catch (...) {
                c->error = std::current_exception();
            }
            return nullptr;
        },
        &call);
    pthread_attr_destroy(&attributes);
    if (started != 0)
        throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
    if (call.error)
        std::rethrow_exception(call.error);
}

} // namespace fbxtest
