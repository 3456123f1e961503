#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Runs tasks off the main run loop. The global queue runs its tasks concurrently on a small pool of
// threads; a queue made with a label is serial: it runs its tasks one at a time, in the order they
// were queued, on a thread of its own. Destroying a queue runs the tasks still queued, then joins
// its threads, so a queue must not be destroyed by one of its own tasks.
class DispatchQueue {
public:
    static DispatchQueue& global();

    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const;

    // Thread-safe.
    void async(std::function<void()> task);
    // Waits until every task queued so far has finished. Not from one of the queue's own tasks.
    void waitUntilIdle();

private:
    DispatchQueue(std::string label, std::size_t workerCount);
    void work();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    std::size_t running_ = 0;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace platform
