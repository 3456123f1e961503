/*
 * A web view engine that renders nothing and only simulates a page load in two main-run-loop
 * steps. load posts start, which records the URL, posts finish and tells the client the load
 * began. finish takes the title from the HTML and tells the client the load ended. Each step is
 * dropped when stopLoading() came first or a newer load number replaced it. The alive_ weak
 * pointer keeps posted steps from touching a destroyed engine. Titles are found by a
 * case-insensitive tag search, then a few entities are decoded and white space is collapsed.
 */
#include "platform/ui/BasicWebViewEngine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/runtime/RunLoop.h"

namespace platform {
namespace {

// A start past the end answers npos. An empty `wanted` matches at `from`.
std::size_t findIgnoringCase(std::string_view text, std::string_view wanted, std::size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    const auto found = std::search(
        text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), wanted.begin(), wanted.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// "<title" followed by the end of the tag name, so that "<titles>" is not taken for it.
std::size_t findTitleTag(std::string_view html) {
    // Example: in "<titles><title>A" the hit at 0 is rejected because 's' follows, and the search
    // resumes from 1 to find the one at 8. A "<title" at the very end has no following character
    // and is rejected.
    for (std::size_t at = findIgnoringCase(html, "<title", 0); at != std::string_view::npos;
         at = findIgnoringCase(html, "<title", at + 1)) {
        const std::size_t after = at + 6;
        if (after < html.size() &&
            (html[after] == '>' || html[after] == '/' || std::isspace(static_cast<unsigned char>(html[after])))) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Unlike std::isspace, vertical tab is not counted as white space.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Entities are tried at each position in table order, and unknown ones stay as written. Decoding
// is a single pass, so "&amp;lt;" gives "&lt;", not "<". Collapsing turns each run of spaces into
// one, drops leading ones because pendingSpace stays false while collapsed is empty, and drops
// trailing ones because a pending space is never flushed. An "&nbsp;" becomes a plain space and
// collapses with its neighbours.
std::string decodedAndCollapsed(std::string_view raw) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> entities{{{"&amp;", "&"},
                                                                                            {"&lt;", "<"},
                                                                                            {"&gt;", ">"},
                                                                                            {"&quot;", "\""},
                                                                                            {"&#39;", "'"},
                                                                                            {"&apos;", "'"},
                                                                                            {"&nbsp;", " "}}};
    std::string decoded;
    for (std::size_t at = 0; at < raw.size();) {
        const auto entity = std::find_if(entities.begin(), entities.end(),
                                         [&](const auto& known) { return raw.substr(at).starts_with(known.first); });
        if (entity != entities.end()) {
            decoded += entity->second;
            at += entity->first.size();
        } else {
            decoded += raw[at++];
        }
    }
    std::string collapsed;
    bool pendingSpace = false;
    for (const char c : decoded) {
        if (isSpace(c)) {
            pendingSpace = !collapsed.empty();
            continue;
        }
        if (pendingSpace) {
            collapsed += ' ';
            pendingSpace = false;
        }
        collapsed += c;
    }
    return collapsed;
}

}  // namespace

std::string BasicWebViewEngine::titleOf(std::string_view html) {
    const std::size_t tag = findTitleTag(html);
    if (tag == std::string_view::npos) {
        return {};
    }
    // The tag ends at the first '>' after "<title". A self-closing "<title/>" gives no title.
    const std::size_t tagEnd = html.find('>', tag);
    if (tagEnd == std::string_view::npos || html[tagEnd - 1] == '/') {
        return {};
    }
    const std::size_t close = findIgnoringCase(html, "</title", tagEnd + 1);
    // Without a closing tag, the title runs to the end of the document.
    const std::size_t end = close == std::string_view::npos ? html.size() : close;
    // Example: "<TITLE> A &amp;  B </TITLE>" gives "A & B".
    return decodedAndCollapsed(html.substr(tagEnd + 1, end - tagEnd - 1));
}

void BasicWebViewEngine::load(const WebDocument& document, std::uint64_t load,
                              std::weak_ptr<WebViewEngineClient> client) {
    // Set at once, so steps still posted for an earlier load find a different number and drop out.
    current_ = load;
    stopped_ = false;
    std::weak_ptr<bool> alive = alive_;
    // The lambda holds the document by value and `this` raw; the alive check comes before any use
    // of `this`.
    RunLoop::main().post([this, alive, document, load, client = std::move(client)] {
        if (alive.lock()) {
            start(document, load, client);
        }
    });
}

void BasicWebViewEngine::stopLoading() { stopped_ = true; }

void BasicWebViewEngine::start(const WebDocument& document, std::uint64_t load,
                               const std::weak_ptr<WebViewEngineClient>& client) {
    // Checked again when the step runs, since stopLoading() or another load may have come between
    // posting and running.
    if (stopped_ || load != current_) {
        return;
    }
    url_ = document.url;
    title_.clear();
    std::weak_ptr<bool> alive = alive_;
    // Finish is posted before the client is told of the start. If the client starts another load
    // inside engineDidStartLoad, current_ changes and this finish is dropped.
    RunLoop::main().post([this, alive, document, load, client] {
        if (alive.lock()) {
            finish(document, load, client);
        }
    });
    if (const auto receiver = client.lock()) {
        receiver->engineDidStartLoad(load);
    }
}

void BasicWebViewEngine::finish(const WebDocument& document, std::uint64_t load,
                                const std::weak_ptr<WebViewEngineClient>& client) {
    if (stopped_ || load != current_) {
        return;
    }
    // Marks the load as over, so a later stopLoading() has nothing to stop.
    stopped_ = true;
    // A document without HTML finishes with an empty title.
    title_ = document.html ? titleOf(*document.html) : std::string();
    if (const auto receiver = client.lock()) {
        receiver->engineDidFinishLoad(load);
    }
}

}  // namespace platform
