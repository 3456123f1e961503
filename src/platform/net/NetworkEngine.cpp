#include "platform/net/NetworkEngine.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/net/HostSlots.h"
#include "platform/net/Transfer.h"
#include "platform/runtime/RunLoop.h"

namespace platform {

namespace {

// As many as browsers run at once per server.
constexpr std::size_t transfersPerServer = 6;
constexpr int longestWaitMilliseconds = 1000;

std::once_flag curlInitialized;

struct StartCommand {
    TransferId id;
    TransferSetup setup;
    TransferCompletion completion;
};

struct CancelCommand {
    TransferId id;
};

using Command = std::variant<StartCommand, CancelCommand>;

// One thread drives every transfer of the process through one curl multi handle, so connections,
// name look-ups and cookies are shared. Other threads talk to it only through its command queue.
class NetworkEngine {
public:
    static NetworkEngine& shared() {
        static NetworkEngine engine;
        return engine;
    }

    TransferId start(TransferSetup setup, TransferCompletion completion) {
        std::lock_guard lock(mutex_);
        const TransferId id = ++lastId_;
        send(StartCommand{id, std::move(setup), std::move(completion)});
        return id;
    }

    void cancel(TransferId id) {
        std::lock_guard lock(mutex_);
        send(CancelCommand{id});
    }

    ~NetworkEngine() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& [id, job] : jobs_) {
            if (job.running && job.transfer->handle() != nullptr) {
                curl_multi_remove_handle(multi_, job.transfer->handle());
            }
        }
        jobs_.clear();
        curl_multi_cleanup(multi_);
        curl_share_cleanup(share_);
        curl_global_cleanup();
    }

    NetworkEngine(const NetworkEngine&) = delete;
    NetworkEngine& operator=(const NetworkEngine&) = delete;

private:
    struct Job {
        std::unique_ptr<Transfer> transfer;
        TransferCompletion completion;
        bool running = false;
    };

    NetworkEngine() {
        std::call_once(curlInitialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        // Used by the network thread alone, so the share needs no locks.
        share_ = curl_share_init();
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        thread_ = std::thread([this] { run(); });
    }

    // Called with the mutex held. The thread takes every queued command at once, so only the first
    // of a burst (a batch of downloads) needs to wake it.
    void send(Command command) {
        const bool wasIdle = commands_.empty();
        commands_.push_back(std::move(command));
        if (wasIdle) {
            curl_multi_wakeup(multi_);
        }
    }

    void run() {
        std::vector<Command> commands;
        while (true) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    return;
                }
                commands.swap(commands_);
            }
            for (auto& command : commands) {
                std::visit([this](auto& each) { apply(each); }, command);
            }
            commands.clear();
            int running = 0;
            curl_multi_perform(multi_, &running);
            collectEndedTransfers();
            const int wait = expireIdleTransfers();
            postToMainLoop();
            curl_multi_poll(multi_, nullptr, 0, wait, nullptr);
        }
    }

    void apply(StartCommand& command) {
        auto transfer = std::make_unique<Transfer>(std::move(command.setup), share_);
        Transfer* raw = transfer.get();
        jobs_.emplace(command.id, Job{std::move(transfer), std::move(command.completion)});
        ids_.emplace(raw, command.id);
        if (auto error = raw->prepare()) {
            complete(command.id, outcomeWithError(std::move(*error), 0));
            return;
        }
        if (slots_.take(raw->server(), command.id)) {
            run(command.id);
        }
    }

    void run(TransferId id) {
        Job& job = jobs_.at(id);
        job.running = true;
        curl_multi_add_handle(multi_, job.transfer->handle());
    }

    void apply(const CancelCommand& command) {
        auto found = jobs_.find(command.id);
        if (found == jobs_.end()) {
            return;
        }
        Job job = takeJob(found);
        forMainLoop_.emplace_back([released = std::move(job.completion)] {});
    }

    void collectEndedTransfers() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            transferEnded(*transfer, message->data.result);
        }
    }

    // Ends the transfers that have gone quiet for longer than their time-out or have run past their
    // ceiling, and answers how long the thread may sleep before the next one could.
    int expireIdleTransfers() {
        const auto now = std::chrono::steady_clock::now();
        auto wait = std::chrono::milliseconds(longestWaitMilliseconds);
        std::vector<Transfer*> expired;
        for (const auto& [id, job] : jobs_) {
            const auto deadline = job.transfer->deadline();
            if (!deadline) {
                continue;
            }
            if (*deadline <= now) {
                expired.push_back(job.transfer.get());
            } else {
                // Rounded up, so the thread does not wake a moment early and spin.
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
            }
        }
        for (Transfer* transfer : expired) {
            transferEnded(*transfer, CURLE_OPERATION_TIMEDOUT);
        }
        return expired.empty() ? static_cast<int>(wait.count()) : 0;
    }

    void transferEnded(Transfer& transfer, CURLcode result) {
        const TransferId id = ids_.at(&transfer);
        if (result == CURLE_OPERATION_TIMEDOUT && transfer.canRetry()) {
            curl_multi_remove_handle(multi_, transfer.handle());
            if (auto error = transfer.restart()) {
                complete(id, outcomeWithError(std::move(*error), transfer.retryCount()));
                return;
            }
            curl_multi_add_handle(multi_, transfer.handle());
            return;
        }
        complete(id, transfer.finish(result));
    }

    void complete(TransferId id, TransferOutcome outcome) {
        Job job = takeJob(jobs_.find(id));
        forMainLoop_.emplace_back([completion = std::move(job.completion), outcome = std::move(outcome)]() mutable {
            completion(std::move(outcome));
        });
    }

    // Everything one pass produced goes to the main loop as one task: waking a sleeping thread
    // costs more than the notices themselves when a batch of transfers ends together.
    void postToMainLoop() {
        if (forMainLoop_.empty()) {
            return;
        }
        RunLoop::main().post([tasks = std::move(forMainLoop_)]() mutable {
            for (auto& task : tasks) {
                task();
                task = nullptr;
            }
        });
        forMainLoop_.clear();
    }

    Job takeJob(std::unordered_map<TransferId, Job>::iterator found) {
        const TransferId id = found->first;
        Job job = std::move(found->second);
        jobs_.erase(found);
        ids_.erase(job.transfer.get());
        if (!job.running) {
            slots_.withdraw(job.transfer->server(), id);
            return job;
        }
        // No handle when a retry could not be set up.
        if (job.transfer->handle() != nullptr) {
            curl_multi_remove_handle(multi_, job.transfer->handle());
        }
        if (auto next = slots_.release(job.transfer->server())) {
            run(*next);
        }
        return job;
    }

    static TransferOutcome outcomeWithError(HttpError error, int retryCount) {
        TransferOutcome outcome;
        outcome.error = std::move(error);
        outcome.retryCount = retryCount;
        return outcome;
    }

    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;
    std::thread thread_;

    std::mutex mutex_;
    std::vector<Command> commands_;
    TransferId lastId_ = 0;
    bool stopping_ = false;

    std::unordered_map<TransferId, Job> jobs_;
    std::unordered_map<const Transfer*, TransferId> ids_;
    HostSlots slots_{transfersPerServer};
    std::vector<std::function<void()>> forMainLoop_;
};

}  // namespace

TransferId startTransfer(TransferSetup setup, TransferCompletion completion) {
    return NetworkEngine::shared().start(std::move(setup), std::move(completion));
}

void cancelTransfer(TransferId id) { NetworkEngine::shared().cancel(id); }

}  // namespace platform
