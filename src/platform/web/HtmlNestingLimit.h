#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// litehtml walks the element tree recursively and its layout time grows with the square of the
// depth, so a page nested thousands deep would take minutes and then overflow the stack. Browsers
// cap the depth of the tree too. This pass follows the nesting the way an HTML parser would, near
// enough (end tags, void elements, raw-text elements, the start tags that close an open paragraph,
// list item or table cell), and drops the start tags that would go deeper than `maxDepth` together
// with their end tags; text is kept.
std::string htmlWithNestingLimited(std::string_view html, std::size_t maxDepth);

}  // namespace platform
