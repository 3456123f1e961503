/*
 * Records community actions in a JSON-lines journal and holds the sign-in state. start keeps the
 * app key, and feedViewController hands out a feed screen bound to this client. requestSignIn
 * passes the presenting screen to a handler the app sets. loginWithAccount stores the account and
 * makes the sign-in screen leave. Unlike the analytics client, lines are written before start too.
 * The mutex guards the app key, the handler and the account, and write takes no lock of its own.
 */
#include "platform/clients/CommunityClient.h"

#include "platform/clients/CommunityFeedViewController.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"

namespace platform {
namespace {

// A missing resource, an unreadable file or a missing text entry gives an empty address.
std::string forumAddressOfBundle(const Bundle& bundle) {
    const std::optional<std::string> path = bundle.pathForResource("Community", "plist");
    const std::optional<Value> settings = path ? readPropertyListFile(*path) : std::nullopt;
    const std::string* address = settings ? (*settings)["ForumAddress"].text() : nullptr;
    return address != nullptr ? *address : std::string();
}

}  // namespace

CommunityClient& CommunityClient::shared() {
    static CommunityClient client(joinPath(AppFolders::caches(), "Community/journal.jsonl"),
                                  forumAddressOfBundle(Bundle::main()));
    return client;
}

CommunityClient::CommunityClient(std::string journalPath, std::string forumAddress, std::size_t journalLimitBytes)
    : journal_(std::move(journalPath), journalLimitBytes), forumAddress_(std::move(forumAddress)) {}

void CommunityClient::start(std::string appKey) {
    {
        std::lock_guard lock(mutex_);
        // A copy is kept under the lock, and the original is moved into the journal line.
        appKey_ = appKey;
    }
    write("start", Map{{"appKey", std::move(appKey)}});
}

std::string CommunityClient::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

void CommunityClient::setSignInHandler(SignInHandler handler) {
    std::lock_guard lock(mutex_);
    signInHandler_ = std::move(handler);
}

std::shared_ptr<UIViewController> CommunityClient::feedViewController() {
    // forumAddress_ is read without the lock; it is set in the constructor, and none of this code
    // changes it after that.
    write("feed", Map{{"address", forumAddress_}});
    return std::make_shared<CommunityFeedViewController>(*this);
}

void CommunityClient::requestSignIn(UIViewController& presenter) {
    write("signInRequested", Map{});
    SignInHandler handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called outside it. A handler that calls back
        // into locking methods, such as signedInAccount or setSignInHandler, therefore does not
        // deadlock.
        handler = signInHandler_;
    }
    if (!handler) {
        systemLog("community: no sign-in handler, so no sign-in screen");
        return;
    }
    // The completion captures this, so the client must outlive the handler's call to it. The
    // finished line is written whenever the handler calls the completion, and never if it does
    // not.
    handler(presenter, [this] { write("signInFinished", Map{}); });
}

void CommunityClient::loginWithAccount(const CommunityAccount& account, UIViewController& signInScreen) {
    Map fields{{"sourceType", account.sourceType}, {"userId", account.userId}, {"name", account.name}};
    if (account.icon) {
        // Only the icon's width and height go to the journal, not its pixels.
        fields.set("iconSize", List{account.icon->size().width, account.icon->size().height});
    }
    write("signIn", std::move(fields));
    {
        std::lock_guard lock(mutex_);
        signedIn_ = account;
    }
    // The account is stored before leave, so signedInAccount already returns it by the time the
    // screen leaves.
    signInScreen.leave();
}

std::optional<CommunityAccount> CommunityClient::signedInAccount() const {
    std::lock_guard lock(mutex_);
    return signedIn_;
}

void CommunityClient::write(const char* type, Map fields) {
    Map line{{"time", now()}, {"type", type}};
    for (const auto& [key, value] : fields) {
        line.set(key, value);
    }
    journal_.append(Value(std::move(line)));
}

}  // namespace platform
