/*
 * Runs each load of the engine as two tasks posted to the main run loop, and keeps the last page
 * read successfully for layout, hit testing and drawing. load records the load number and posts
 * start; start sets the address, posts finish and tells the client the load has begun; finish
 * reads and lays out the page, then reports success or an error code. A newer load or a call to
 * stopLoading makes the pending tasks of older loads return without doing anything. The first page
 * read sets bundleFolder_, which limits the files later pages may read.
 */
#include "platform/web/LitehtmlWebViewEngine.h"

#include <exception>
#include <filesystem>

#include "platform/runtime/RunLoop.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIScreen.h"
#include "platform/web/WebAddress.h"

namespace platform {

LitehtmlWebViewEngine::LitehtmlWebViewEngine() : viewport_(UIScreen::mainScreen().bounds().size) {}

LitehtmlWebViewEngine::~LitehtmlWebViewEngine() = default;

void LitehtmlWebViewEngine::load(const WebDocument& document, std::uint64_t load,
                                 std::weak_ptr<WebViewEngineClient> client) {
    // Recording the number before posting means a second load made before start runs leaves the
    // first load's tasks failing the load != current_ check.
    current_ = load;
    stopped_ = false;
    // The tasks hold the engine weakly, so a destroyed engine turns them into no-ops; the document
    // is captured by value.
    RunLoop::main().post([weakSelf = weak_from_this(), document, load, client = std::move(client)] {
        if (const auto self = weakSelf.lock()) {
            self->start(document, load, client);
        }
    });
}

void LitehtmlWebViewEngine::stopLoading() {
    stopped_ = true;
}

void LitehtmlWebViewEngine::start(const WebDocument& document, std::uint64_t load,
                                  const std::weak_ptr<WebViewEngineClient>& client) {
    if (stopped_ || load != current_) {
        return;
    }
    url_ = document.url;
    title_.clear();
    // finish is posted before the client is told, so reading happens in a later task after the
    // client has seen engineDidStartLoad.
    RunLoop::main().post([weakSelf = weak_from_this(), document, load, client] {
        if (const auto self = weakSelf.lock()) {
            self->finish(document, load, client);
        }
    });
    if (const auto receiver = client.lock()) {
        receiver->engineDidStartLoad(load);
    }
}

void LitehtmlWebViewEngine::finish(const WebDocument& document, std::uint64_t load,
                                   const std::weak_ptr<WebViewEngineClient>& client) {
    if (stopped_ || load != current_) {
        return;
    }
    // Marks the load as done, so another finish task for the same number returns at the check
    // above.
    stopped_ = true;
    auto outcome = readPage(document);
    const auto receiver = client.lock();
    if (const int* errorCode = std::get_if<int>(&outcome)) {
        if (receiver) {
            receiver->engineDidFailLoad(load, *errorCode);
        }
        // On failure page_ and title_ keep the previous page's values, so the earlier page stays
        // on screen, while url_ already holds the new address.
        return;
    }
    page_ = std::move(std::get<std::unique_ptr<WebPage>>(outcome));
    title_ = page_->title();
    if (receiver) {
        receiver->engineDidFinishLoad(load);
    }
}

std::variant<std::unique_ptr<WebPage>, int> LitehtmlWebViewEngine::readPage(const WebDocument& document) {
    try {
        if (!document.html) {
            return readPageAt(document.url);
        }
        // Unlike loads by address, an HTML text resets the bundle folder every time, to the folder
        // of its base address.
        const WebResourceFolder folder = WebResourceFolder::ofPageAt(document.url);
        bundleFolder_ = folder.folderPath();
        auto page = std::make_unique<WebPage>(*document.html, document.url, folder);
        page->layout(viewport_);
        return page;
    } catch (const std::exception&) {
        return kWebErrorCannotDecodeContent;
    }
}

std::variant<std::unique_ptr<WebPage>, int> LitehtmlWebViewEngine::readPageAt(const std::string& address) {
    const auto parsed = WebAddress::parse(address);
    if (!parsed) {
        return kWebErrorBadURL;
    }
    if (parsed->scheme == "about" && parsed->path == "blank") {
        // about:blank yields an empty page with an empty resource folder and leaves bundleFolder_
        // as it is.
        auto page = std::make_unique<WebPage>("", address, WebResourceFolder(std::string{}));
        page->layout(viewport_);
        return page;
    }
    if (parsed->scheme != "file") {
        return kWebErrorUnsupportedURL;
    }
    const auto path = filePathOfAddress(address);
    if (!path) {
        return kWebErrorBadURL;
    }
    // Only a file loaded while no folder is set fixes the folder; later files must pass that
    // folder's allows check.
    if (bundleFolder_.empty()) {
        bundleFolder_ = std::filesystem::path(*path).parent_path().string();
    }
    const WebResourceFolder folder(bundleFolder_);
    if (!folder.allows(address)) {
        return kWebErrorNoPermissionsToReadFile;
    }
    const auto bytes = folder.read(address);
    if (!bytes) {
        return kWebErrorFileDoesNotExist;
    }
    auto page = std::make_unique<WebPage>(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                          address, folder);
    page->layout(viewport_);
    return page;
}

std::optional<std::string> LitehtmlWebViewEngine::linkAtPoint(Point point) const {
    if (!page_) {
        return std::nullopt;
    }
    auto link = page_->linkAt(point);
    // Script links would need a script engine; following them as addresses would only fail.
    if (link) {
        const auto parsed = WebAddress::parse(*link);
        if (parsed && parsed->scheme == "javascript") {
            return std::nullopt;
        }
    }
    return link;
}

std::string LitehtmlWebViewEngine::evaluateScript(std::string_view) {
    // No script engine runs, so every script yields an empty string.
    return {};
}

void LitehtmlWebViewEngine::setViewportSize(Size size) {
    // Sizes that are unchanged, zero or negative are ignored, so no layout is redone for them.
    if (size == viewport_ || size.width <= 0 || size.height <= 0) {
        return;
    }
    viewport_ = size;
    if (page_) {
        page_->layout(viewport_);
    }
}

Size LitehtmlWebViewEngine::contentSize() const {
    // With no page, the content is as large as the viewport.
    return page_ ? page_->contentSize() : viewport_;
}

void LitehtmlWebViewEngine::draw(cairo_t* cairo, Rect visible, double scale) {
    if (page_) {
        page_->draw(cairo, visible, scale);
    }
}

}  // namespace platform
