#include "platform/net/NetworkEngine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/net/EasyHandles.h"
#include "platform/net/HostSlots.h"
#include "platform/net/Transfer.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"

namespace platform {

namespace {

// As many as browsers run at once per server.
constexpr std::size_t transfersPerServer = 6;

using SteadyTime = std::chrono::steady_clock::time_point;

// Every transfer of the process runs through one curl multi handle driven from the main run loop
// itself: curl's sockets and its timer are among what the loop polls, so a request starts and its
// answer is handled on the main thread with no hop to another thread and back. Connections, name
// look-ups and cookies are shared. Only what may block stays off the main thread: bodies that read
// files are built on the global queue, downloads' files are written on the disk queue, and curl
// resolves names on threads of its own.
class NetworkEngine final : public RunLoopSource {
public:
    static NetworkEngine& shared() {
        // Never destroyed: the main loop, which holds it as a source, lives as long as the process.
        static auto* engine = new NetworkEngine;
        return *engine;
    }

    NetworkEngine(const NetworkEngine&) = delete;
    NetworkEngine& operator=(const NetworkEngine&) = delete;

    TransferId start(TransferSetup setup, TransferCompletion completion) {
        const TransferId id = ++lastId_;
        if (RunLoop::isMainThread()) {
            begin(id, std::move(setup), std::move(completion));
            return id;
        }
        {
            std::lock_guard lock(mutex_);
            startsFromOtherThreads_.emplace(id, Job{std::move(setup), std::move(completion)});
        }
        RunLoop::main().post([this, id] { beginStartedElsewhere(id); });
        return id;
    }

    void cancel(TransferId id) {
        if (!RunLoop::isMainThread()) {
            RunLoop::main().post([this, id] { cancel(id); });
            return;
        }
        std::unique_lock lock(mutex_);
        auto waiting = startsFromOtherThreads_.find(id);
        if (waiting != startsFromOtherThreads_.end()) {
            Job job = std::move(waiting->second);
            startsFromOtherThreads_.erase(waiting);
            lock.unlock();
            releaseLater(std::move(job.completion));
            return;
        }
        lock.unlock();
        auto found = jobs_.find(id);
        if (found != jobs_.end()) {
            releaseLater(takeJob(found).completion);
            return;
        }
        // Its file is not put in place unless it already is; it is dropped when the disk queue's
        // answer finds no one.
        auto finishing = finishingOnDisk_.find(id);
        if (finishing != finishingOnDisk_.end()) {
            if (finishing->second.giveUp) {
                finishing->second.giveUp();
            }
            releaseLater(std::move(finishing->second.completion));
            finishingOnDisk_.erase(finishing);
        }
    }

    std::optional<SteadyTime> addWaits(std::vector<pollfd>& descriptors) override {
        for (const auto& [socket, what] : sockets_) {
            short events = 0;
            if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) {
                events |= POLLIN;
            }
            if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) {
                events |= POLLOUT;
            }
            descriptors.push_back({socket, events, 0});
        }
        std::optional<SteadyTime> deadline = curlTimer_;
        for (const Transfer* transfer : running_) {
            if (const auto transferDeadline = transfer->deadline()) {
                deadline = deadline ? std::min(*deadline, *transferDeadline) : *transferDeadline;
            }
        }
        return deadline;
    }

    void serve(std::span<const pollfd> descriptors) override {
        int running = 0;
        for (const pollfd& descriptor : descriptors) {
            const int ready = readinessOf(descriptor.revents);
            // A socket that curl gave up while an earlier one was served is not handed back to it.
            if (ready != 0 && sockets_.contains(descriptor.fd)) {
                curl_multi_socket_action(multi_, descriptor.fd, ready, &running);
            }
        }
        if (curlTimer_ && *curlTimer_ <= std::chrono::steady_clock::now()) {
            curlTimer_.reset();
            curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        collectEndedTransfers();
        expireIdleTransfers();
    }

private:
    struct Job {
        TransferSetup setup;
        TransferCompletion completion;
        std::unique_ptr<Transfer> transfer;
        bool running = false;
    };

    // A download whose answer has come and whose file the disk queue is finishing.
    struct Finishing {
        TransferCompletion completion;
        TransferOutcome outcome;
        DownloadFile::GiveUp giveUp;
    };

    NetworkEngine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // Used on the main thread alone, so the share needs no locks.
        share_ = curl_share_init();
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &NetworkEngine::onSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &NetworkEngine::onTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        RunLoop::main().addSource(*this);
    }

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
        auto& engine = *static_cast<NetworkEngine*>(self);
        if (what == CURL_POLL_REMOVE) {
            engine.sockets_.erase(socket);
        } else {
            engine.sockets_[socket] = what;
        }
        return 0;
    }

    static int onTimer(CURLM*, long milliseconds, void* self) {
        auto& engine = *static_cast<NetworkEngine*>(self);
        if (milliseconds < 0) {
            engine.curlTimer_.reset();
        } else {
            engine.curlTimer_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        }
        return 0;
    }

    static int readinessOf(short revents) {
        int ready = 0;
        if ((revents & (POLLIN | POLLHUP)) != 0) {
            ready |= CURL_CSELECT_IN;
        }
        if ((revents & POLLOUT) != 0) {
            ready |= CURL_CSELECT_OUT;
        }
        if ((revents & (POLLERR | POLLNVAL)) != 0) {
            ready |= CURL_CSELECT_ERR;
        }
        return ready;
    }

    void beginStartedElsewhere(TransferId id) {
        std::unique_lock lock(mutex_);
        auto found = startsFromOtherThreads_.find(id);
        if (found == startsFromOtherThreads_.end()) {
            return;
        }
        Job job = std::move(found->second);
        startsFromOtherThreads_.erase(found);
        lock.unlock();
        begin(id, std::move(job.setup), std::move(job.completion));
    }

    // A body that reads files is built on the global queue; any other is only copied.
    void begin(TransferId id, TransferSetup setup, TransferCompletion completion) {
        auto build = std::move(setup.body);
        const bool buildElsewhere = build && setup.bodyReadsFiles;
        Job& job = jobs_.emplace(id, Job{std::move(setup), std::move(completion)}).first->second;
        if (!build) {
            launch(id, job, std::nullopt);
        } else if (!buildElsewhere) {
            launch(id, job, build());
        } else {
            DispatchQueue::global().async([this, id, build = std::move(build)] {
                RunLoop::main().post([this, id, body = build()]() mutable { bodyBuilt(id, std::move(body)); });
            });
        }
    }

    void bodyBuilt(TransferId id, std::variant<Bytes, HttpError> body) {
        const auto found = jobs_.find(id);
        if (found != jobs_.end()) {
            launch(id, found->second, std::move(body));
        }
    }

    void launch(TransferId id, Job& job, std::optional<std::variant<Bytes, HttpError>> body) {
        std::optional<Bytes> bytes;
        if (body) {
            if (auto* error = std::get_if<HttpError>(&*body)) {
                complete(id, outcomeWithError(std::move(*error), 0));
                return;
            }
            bytes = std::move(std::get<Bytes>(*body));
        }
        job.transfer = std::make_unique<Transfer>(std::move(job.setup), handles_);
        Transfer* raw = job.transfer.get();
        ids_.emplace(raw, id);
        if (auto error = raw->prepare(std::move(bytes))) {
            complete(id, outcomeWithError(std::move(*error), 0));
            return;
        }
        if (slots_.take(raw->server(), id)) {
            run(id, job);
        }
    }

    void run(TransferId id, Job& job) {
        job.running = true;
        running_.push_back(job.transfer.get());
        if (auto error = job.transfer->start()) {
            complete(id, outcomeWithError(std::move(*error), 0));
            return;
        }
        curl_multi_add_handle(multi_, job.transfer->handle());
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

    // Ends the transfers that have gone quiet for longer than their time-out or have run past
    // their ceiling.
    void expireIdleTransfers() {
        const auto now = std::chrono::steady_clock::now();
        std::vector<Transfer*> expired;
        for (Transfer* transfer : running_) {
            const auto deadline = transfer->deadline();
            if (deadline && *deadline <= now) {
                expired.push_back(transfer);
            }
        }
        for (Transfer* transfer : expired) {
            transferEnded(*transfer, CURLE_OPERATION_TIMEDOUT);
        }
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
        TransferOutcome outcome = transfer.finish(result);
        std::unique_ptr<DownloadFile> file = transfer.takeDownloadFile();
        if (!file) {
            complete(id, std::move(outcome));
            return;
        }
        // The transfer leaves the wire and frees its slot; its notice waits until the file is in
        // place, or gone when the transfer failed or brought an error page.
        Job job = takeJob(jobs_.find(id));
        // An error page is not the file asked for, and the file it would replace could not be had back.
        const bool errorPage = outcome.statusCode < 200 || outcome.statusCode > 299;
        const bool failed = outcome.error.has_value();
        Finishing& finishing =
            finishingOnDisk_.emplace(id, Finishing{std::move(job.completion), std::move(outcome), nullptr})
                .first->second;
        auto done = [this, id](DownloadFile::Finished finished) { fileFinished(id, std::move(finished)); };
        if (failed || errorPage) {
            DownloadFile::discard(std::move(file), std::move(done));
        } else {
            finishing.giveUp = DownloadFile::finish(std::move(file), std::move(done));
        }
    }

    // Runs in a task of its own.
    void fileFinished(TransferId id, DownloadFile::Finished finished) {
        auto found = finishingOnDisk_.find(id);
        if (found == finishingOnDisk_.end()) {
            return;
        }
        Finishing finishing = std::move(found->second);
        finishingOnDisk_.erase(found);
        if (auto* error = std::get_if<HttpError>(&finished)) {
            finishing.outcome.error = std::move(*error);
        } else {
            finishing.outcome.download = std::get<std::shared_ptr<FinishedDownload>>(std::move(finished));
        }
        finishing.completion(std::move(finishing.outcome));
    }

    // Notices always come from a task of their own, never from within a start or a curl call.
    void complete(TransferId id, TransferOutcome outcome) {
        Job job = takeJob(jobs_.find(id));
        RunLoop::main().post([completion = std::move(job.completion), outcome = std::move(outcome)]() mutable {
            completion(std::move(outcome));
        });
    }

    // A cancelled transfer's completion may hold the last reference to its request, which may be
    // the caller: it goes in a task of its own.
    static void releaseLater(TransferCompletion completion) {
        RunLoop::main().post([released = std::move(completion)] {});
    }

    Job takeJob(std::unordered_map<TransferId, Job>::iterator found) {
        const TransferId id = found->first;
        Job job = std::move(found->second);
        jobs_.erase(found);
        if (!job.transfer) {
            return job;
        }
        ids_.erase(job.transfer.get());
        if (!job.running) {
            slots_.withdraw(job.transfer->server(), id);
            return job;
        }
        running_.erase(std::find(running_.begin(), running_.end(), job.transfer.get()));
        // No handle when an attempt could not be set up.
        if (job.transfer->handle() != nullptr) {
            curl_multi_remove_handle(multi_, job.transfer->handle());
        }
        if (auto next = slots_.release(job.transfer->server())) {
            run(*next, jobs_.at(*next));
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
    EasyHandles handles_{[this](CURL* handle, bool usesCookies) {
        Transfer::setSharedOptions(handle, usesCookies ? share_ : nullptr);
    }};
    std::atomic<TransferId> lastId_{0};

    std::mutex mutex_;
    std::unordered_map<TransferId, Job> startsFromOtherThreads_;

    std::unordered_map<TransferId, Job> jobs_;
    std::unordered_map<TransferId, Finishing> finishingOnDisk_;
    std::unordered_map<const Transfer*, TransferId> ids_;
    // The transfers on the wire, whose time-outs the engine keeps.
    std::vector<Transfer*> running_;
    std::unordered_map<curl_socket_t, int> sockets_;
    std::optional<SteadyTime> curlTimer_;
    HostSlots slots_{transfersPerServer};
};

}  // namespace

TransferId startTransfer(TransferSetup setup, TransferCompletion completion) {
    return NetworkEngine::shared().start(std::move(setup), std::move(completion));
}

void cancelTransfer(TransferId id) { NetworkEngine::shared().cancel(id); }

}  // namespace platform
