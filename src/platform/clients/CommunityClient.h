#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/clients/JsonLinesJournal.h"
#include "platform/image/UIImage.h"

namespace platform {

class UIViewController;

// A user account of a kind the forum knows.
struct CommunityAccount {
    // The forum's number for accounts of the app's own kind.
    static constexpr int kSelfAccountSourceType = 15;

    int sourceType = 0;
    std::string userId;
    std::string name;
    UIImagePtr icon;
};

// The community forum's client, with its ready-made feed screen. A desktop has no forum service to
// sign in to, so the client keeps the signed-in account and journals what it is told, one JSON line
// each with the time of the process clock, in a size-bounded journal: {"time", "type": "start" |
// "feed" | "signInRequested" | "signInFinished" | "signIn", ...}. Use it from the main thread.
class CommunityClient {
public:
    // The app's sign-in operation: presents the app's sign-in screen from the client's screen. The
    // client hands over a callback for the end of the sign-in, which the app may ignore.
    using SignInHandler = std::function<void(UIViewController& presenter, std::function<void()> finished)>;

    // The app's client: "<caches>/Community/journal.jsonl", at most 256 KiB, and the forum address
    // "ForumAddress" of the main bundle's resource "Community.plist" (empty text without one).
    static CommunityClient& shared();

    CommunityClient(std::string journalPath, std::string forumAddress, std::size_t journalLimitBytes = 256 * 1024);

    // {"type": "start", "appKey"}
    void start(std::string appKey);
    // Empty text before start.
    std::string appKey() const;
    const std::string& forumAddress() const { return forumAddress_; }

    void setSignInHandler(SignInHandler handler);

    // The forum's feed: a screen showing the forum address, with a sign-in button in its navigation
    // bar. {"type": "feed", "address"}
    std::shared_ptr<UIViewController> feedViewController();

    // What the feed's sign-in button does: asks the app's sign-in handler to present its sign-in
    // screen from `presenter` (only a system-log line without a handler). The handler's finish
    // callback writes {"type": "signInFinished"}.
    // {"type": "signInRequested"}
    void requestSignIn(UIViewController& presenter);

    // Signs the account in and closes the app's sign-in screen it comes from (the screen leaves, with
    // its navigation stack when it is the stack's root).
    // {"type": "signIn", "sourceType", "userId", "name", "iconSize": [width, height] when it has one}
    void loginWithAccount(const CommunityAccount& account, UIViewController& signInScreen);

    // The account signed in last; nothing before the first sign-in.
    std::optional<CommunityAccount> signedInAccount() const;

    const JsonLinesJournal& journal() const { return journal_; }

private:
    void write(const char* type, Map fields);

    JsonLinesJournal journal_;
    const std::string forumAddress_;
    mutable std::mutex mutex_;
    std::string appKey_;
    SignInHandler signInHandler_;
    std::optional<CommunityAccount> signedIn_;
};

}  // namespace platform
