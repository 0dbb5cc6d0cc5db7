/*
 * Checks how a holder of the FBX manager locks across threads and swaps its manager. A helper
 * thread calls create on its own holder and sets a flag once that call returns, so the flag shows
 * whether the calling thread still has the mutex. Tests start that thread while their holder is
 * locked, expect the flag to stay false, then release the lock and join.
 */
#include "common/LockedFbxManager.h"

#include <fbxsdk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Starts a thread that creates a holder and reports when it got the lock.
std::future<void> acquireInOtherThread(std::atomic<bool>& got) {
    // Explicit async launch is needed: a deferred task would run only inside get(), and the flag
    // would stay false whatever the lock did.
    return std::async(std::launch::async, [&got] {
        fbx::LockedFbxManager other;
        other.create();
        got = true;
        EXPECT_NE(other.manager, nullptr);
    });
}

TEST(LockedFbxManager, EmptyHolderResetsToNothing) {
    fbx::LockedFbxManager holder;
    EXPECT_EQ(holder.manager, nullptr);
    EXPECT_FALSE(holder.lock);
    holder.reset();
    EXPECT_EQ(holder.manager, nullptr);
    EXPECT_FALSE(holder.lock);
}

TEST(LockedFbxManager, SecondThreadWaitsUntilTheFirstResets) {
    fbx::LockedFbxManager holder;
    holder.create();
    ASSERT_NE(holder.manager, nullptr);
    ASSERT_TRUE(holder.lock);

    std::atomic<bool> got{false};
    auto other = acquireInOtherThread(got);
    std::this_thread::sleep_for(100ms);
    // Only EXPECT is used while the thread waits. A failing ASSERT would return early, and the
    // future's destructor would block on a thread that needs the still locked holder.
    EXPECT_FALSE(got);
    holder.reset();
    other.get();
    EXPECT_TRUE(got);
    EXPECT_EQ(holder.manager, nullptr);
}

TEST(LockedFbxManager, CreateAgainReplacesTheManagerAndKeepsTheLock) {
    fbx::LockedFbxManager holder;
    holder.create();
    fbxsdk::FbxManager* first = holder.manager;
    holder.create();
    EXPECT_NE(holder.manager, nullptr);

    std::atomic<bool> got{false};
    auto other = acquireInOtherThread(got);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(got) << "the thread gave up the mutex while replacing its guard";
    (void)first;
    // One reset has to undo both create calls, or the get() below would never return.
    holder.reset();
    other.get();
    EXPECT_TRUE(got);
}

TEST(LockedFbxManager, TheOldManagerGoesOnlyAfterTheNewOneExists) {
    fbx::LockedFbxManager holder;
    holder.create();
    // Were the old manager destroyed first, the new one would mostly take its freed place.
    for (int i = 0; i < 8; ++i) {
        fbxsdk::FbxManager* const old = holder.manager;
        ASSERT_NE(old, nullptr);
        holder.create();
        EXPECT_NE(holder.manager, old) << i;
    }
}

TEST(LockedFbxManager, NestedHoldersOnOneThread) {
    std::atomic<bool> got{false};
    // Declared outside the block so that outer is destroyed, and its mutex freed, before anything
    // waits on the future.
    std::future<void> other;
    {
        fbx::LockedFbxManager outer;
        outer.create();
        {
            fbx::LockedFbxManager inner; // must not block on the same thread
            inner.create();
            EXPECT_NE(inner.manager, nullptr);
            EXPECT_NE(inner.manager, outer.manager);
        }
        // The outer holder still holds the mutex.
        other = acquireInOtherThread(got);
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(got);
    }
    other.get();
    EXPECT_TRUE(got);
}

} // namespace
