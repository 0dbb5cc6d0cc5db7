/*
 * Runs queued jobs on helper threads and the calling thread, all pulling job indices from one
 * shared counter.
 */
#include "ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace fbxsdk::reader {

std::string ParallelJobs::Run(unsigned threads) {
    if (mJobs.empty())
        return {};
    threads = std::max(threads, 1u);
    std::vector<std::string> errors(mJobs.size());
    // One char per job, since vector<bool> packs flags into shared bytes that threads could not
    // write independently.
    std::vector<char> failed(mJobs.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // Each fetch-and-increment hands out an index once, so no two threads touch the same job
        // or slot. A failure does not stop later jobs.
        for (size_t k = next++; k < mJobs.size(); k = next++) {
            try {
                failed[k] = !mJobs[k](errors[k]);
            } catch (const std::bad_alloc&) {
                errors[k] = "out of memory";
                failed[k] = 1;
            } catch (const std::exception& e) {
                errors[k] = e.what();
                failed[k] = 1;
            }
        }
    };
    // The caller is one of the workers: 8 threads and 3 jobs give 2 helpers.
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(threads, mJobs.size())) - 1;
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 0; t < helpers; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one do the work.
    }
    work();
    for (std::thread& t : pool)
        t.join();
    mJobs.clear();
    for (size_t k = 0; k < errors.size(); ++k)
        if (failed[k])
            return errors[k].empty() ? std::string("failed") : errors[k];
    return {};
}

} // namespace fbxsdk::reader
