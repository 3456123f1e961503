#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry/Geometry.h"

namespace platform {

enum class UIWebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What a web view asks its engine to show: the page at an address, or an HTML text whose relative
// references resolve against the address.
struct WebDocument {
    std::string url;
    std::optional<std::string> html;

    friend bool operator==(const WebDocument&, const WebDocument&) = default;
};

// How an engine reports a load back to its web view. Each load is known by the number the web
// view gave it; a notice for a load the web view has moved on from is ignored.
class WebViewEngineClient {
public:
    virtual ~WebViewEngineClient() = default;
    // One start and then one finish or failure for each frame of the page.
    virtual void engineDidStartLoad(std::uint64_t load) = 0;
    virtual void engineDidFinishLoad(std::uint64_t load) = 0;
    virtual void engineDidFailLoad(std::uint64_t load, int errorCode) = 0;
    // The page wants to go somewhere else (a script, a form, a redirect); the web view asks its
    // delegate before anything loads.
    virtual void engineRequestsNavigation(const std::string& url, UIWebViewNavigationType type) = 0;
};

// The part of a web view that reads and lays out pages. The web view owns navigation (its delegate's
// consent, history, cancelling); the engine shows the one document it was last given.
class WebViewEngine {
public:
    virtual ~WebViewEngine() = default;

    // Starts showing `document`; the notices go to `client` on the main run loop, never from
    // within this call.
    virtual void load(const WebDocument& document, std::uint64_t load, std::weak_ptr<WebViewEngineClient> client) = 0;
    // Drops the load under way; no notice of it follows.
    virtual void stopLoading() = 0;

    // Of the document shown (the last one whose load started).
    virtual std::string title() const = 0;
    virtual std::string url() const = 0;
    // The address of the link under `point` (in the page's coordinates), if there is one.
    virtual std::optional<std::string> linkAtPoint(Point point) const = 0;
    // The value of any other script, as text; empty when the engine cannot tell.
    virtual std::string evaluateScript(std::string_view script) = 0;
};

}  // namespace platform
