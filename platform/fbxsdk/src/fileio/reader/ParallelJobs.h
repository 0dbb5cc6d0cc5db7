#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fbxsdk::reader {

// Independent pieces of work, each answering false with a reason on failure. Run runs them on up
// to `threads` threads (on the caller's alone for 1) and returns once all have finished; a job
// that throws counts as failed. Answers the first failure's reason in job order, or "".
class ParallelJobs {
public:
    using Job = std::function<bool(std::string& error)>;

    void Add(Job job) { mJobs.push_back(std::move(job)); }
    size_t Size() const { return mJobs.size(); }
    std::string Run(unsigned threads);

private:
    std::vector<Job> mJobs;
};

} // namespace fbxsdk::reader
