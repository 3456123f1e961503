#pragma once

namespace litehtml {
class context;
}

namespace platform {

// The style every page starts from: how HTML elements are laid out before the page's own styles.
// litehtml lays nothing out as a block without one. Parsed once and shared by every page.
litehtml::context& defaultStyleContext();

}  // namespace platform
