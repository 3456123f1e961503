/*
 * Tasks go into one deque under mutex_, and each worker thread loops in work(): it takes the front
 * task, runs it with the lock released and counts it in running_, so that waitUntilIdle can tell
 * when the queue is empty and nothing runs. The destructor sets closing_ and wakes every worker;
 * the workers drain the queue, then return and are joined.
 */
#include "platform/runtime/DispatchQueue.h"

namespace platform {

namespace {

constexpr std::size_t kGlobalWorkerCount = 4;

}  // namespace

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue queue("global", kGlobalWorkerCount);
    return queue;
}

DispatchQueue::DispatchQueue(std::string label) : DispatchQueue(std::move(label), 1) {}

DispatchQueue::DispatchQueue(std::string label, std::size_t workerCount) : label_(std::move(label)) {
    workers_.reserve(workerCount);
    for (std::size_t index = 0; index < workerCount; ++index) {
        // The threads use the mutex, deque and condition variables at once; these are declared
        // before workers_, so they are already built.
        workers_.emplace_back([this] { work(); });
    }
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

const std::string& DispatchQueue::label() const {
    return label_;
}

void DispatchQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void DispatchQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

void DispatchQueue::work() {
    while (true) {
        std::unique_lock lock(mutex_);
        // An empty queue after waking can only mean closing, so queued tasks always run before a
        // worker exits.
        wake_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return;
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        task();
        // What the task holds goes before it counts as finished.
        task = nullptr;
        lock.lock();
        --running_;
        // Only the last worker to finish, with nothing queued, wakes waitUntilIdle.
        if (tasks_.empty() && running_ == 0) {
            idle_.notify_all();
        }
    }
}

}  // namespace platform
