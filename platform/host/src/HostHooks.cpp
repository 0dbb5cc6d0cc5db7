#include "mdrx/HostHooks.h"
#include "mdrx/StatusException.h"

#include "Internal.h"

#include <map>
#include <mutex>

namespace mdrx {
namespace hooks {
namespace {

struct Failure {
    mdr::Status status;
    int skip;
};

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
std::multimap<std::string, Failure>& failures() {
    static std::multimap<std::string, Failure> f;
    return f;
}
std::function<void(ExtensionFactory*)>& addObserver() {
    static std::function<void(ExtensionFactory*)> o;
    return o;
}

thread_local int suspended = 0;

} // namespace

Suspension::Suspension() {
    ++suspended;
}
Suspension::~Suspension() {
    --suspended;
}

void failCall(std::string const& operation, mdr::Status status, int skip) {
    std::lock_guard<std::mutex> lock(hookMutex());
    failures().emplace(operation, Failure{status, skip});
}

void clearFailures() {
    std::lock_guard<std::mutex> lock(hookMutex());
    failures().clear();
}

void checkCall(char const* operation) {
    // Suspended calls leave before touching the table, so they use up no skip counts.
    if (suspended > 0)
        return;
    mdr::Status status = mdr::STATUS_OK;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        auto range = failures().equal_range(operation);
        for (auto it = range.first; it != range.second; ++it) {
            // Entries of one name are tried in the order they were added, and the search stops at
            // the one that fires. With A (skip 0) and B (skip 1), call 1 fires A and leaves B at
            // 1, call 2 lowers B to 0, and call 3 fires B.
            if (it->second.skip > 0) {
                --it->second.skip;
                continue;
            }
            status = it->second.status;
            failures().erase(it);
            break;
        }
    }
    if (status != mdr::STATUS_OK)
        throw StatusException(status, std::string("injected failure of ") + operation);
}

void onAddFactory(std::function<void(ExtensionFactory*)> observer) {
    std::lock_guard<std::mutex> lock(hookMutex());
    addObserver() = std::move(observer);
}

void notifyAddFactory(ExtensionFactory* factory) {
    std::function<void(ExtensionFactory*)> observer;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        // The copy lets the observer run without the lock, so it may call failCall or onAddFactory
        // itself; the mutex is not recursive.
        observer = addObserver();
    }
    if (observer)
        observer(factory);
}

} // namespace hooks
} // namespace mdrx
