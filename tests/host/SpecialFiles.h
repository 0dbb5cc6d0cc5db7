#pragma once

// Paths that are not regular files, for readers that must not open them.

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace specialfiles {

// A FIFO whose writing end is opened and closed as soon as a reader opens it, so that a reader
// that does open it reads its end instead of waiting for ever.
struct Fifo {
    explicit Fifo(boost::filesystem::path const& p) : path(p) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        writer = std::thread([this] {
            while (!done) {
                int const fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~Fifo() {
        done = true;
        writer.join();
    }
    Fifo(Fifo const&) = delete;
    Fifo& operator=(Fifo const&) = delete;

    boost::filesystem::path path;
    std::atomic<bool> done{false};
    std::thread writer;
};

} // namespace specialfiles
