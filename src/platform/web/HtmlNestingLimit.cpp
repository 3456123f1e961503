/*
 * Copies HTML text through unchanged, except that it drops start tags that would nest deeper than
 * a limit, along with matching end tags. NestingFilter reads the text once from left to right:
 * text, comments, declarations and processing instructions are copied as they stand, and each
 * tag's lowercased name updates a stack of open element names. Void elements never go on the
 * stack, raw-text elements are copied whole up to their own end tag, and a table of rules lets
 * some start tags pop the elements they close implicitly. A count of dropped start tags per name
 * decides which later end tags are swallowed instead of copied.
 */
#include "platform/web/HtmlNestingLimit.h"

#include <map>
#include <set>
#include <vector>

namespace platform {
namespace {

using Names = std::set<std::string, std::less<>>;

// These have no end tag, so they are copied without going on the stack and never add depth.
const Names kVoidElements = {"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen",
                             "link", "meta", "param", "source", "track", "wbr"};
// Their content is text, not markup: a '<' inside must not be read as a tag, so they are copied
// whole and never add depth.
const Names kRawTextElements = {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
// Where the search for an element that a start tag closes gives up: an open paragraph or list item
// inside these belongs to them.
const Names kScopeBoundaries = {"html", "body", "table", "ul", "ol", "dl", "div", "select", "button", "blockquote",
                                "section", "article", "nav", "aside", "main", "header", "footer", "form",
                                "td", "th", "caption", "object", "template"};

// closes lists the open names that a start tag of the key pops; boundaries lists the open names
// where the downward search for them stops.
struct ImplicitClose {
    Names closes;
    Names boundaries;
};

const std::map<std::string, ImplicitClose, std::less<>>& implicitCloses() {
    // Built on the first call and shared after. Chained assignments give every listed name the
    // same rule.
    static const std::map<std::string, ImplicitClose, std::less<>> rules = [] {
        std::map<std::string, ImplicitClose, std::less<>> made;
        made["p"] = {{"p"}, kScopeBoundaries};
        made["li"] = {{"li"}, kScopeBoundaries};
        made["dt"] = made["dd"] = {{"dt", "dd"}, kScopeBoundaries};
        made["option"] = {{"option"}, kScopeBoundaries};
        made["optgroup"] = {{"optgroup", "option"}, kScopeBoundaries};
        made["rb"] = made["rt"] = made["rp"] = {{"rb", "rt", "rp"}, kScopeBoundaries};
        // A new cell closes an open cell only within its own row, so the search stops at tr or
        // table rather than at the general boundaries, which include td and th themselves.
        made["td"] = made["th"] = {{"td", "th"}, {"tr", "table", "html"}};
        made["tr"] = {{"tr", "td", "th"}, {"table", "thead", "tbody", "tfoot", "html"}};
        made["thead"] = made["tbody"] = made["tfoot"] = {{"thead", "tbody", "tfoot", "tr", "td", "th"}, {"table", "html"}};
        return made;
    }();
    return rules;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameCharacter(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

class NestingFilter {
public:
    NestingFilter(std::string_view html, std::size_t maxDepth) : html_(html), maxDepth_(maxDepth) {
        // The output is made only of pieces of the input, so it never grows past the input's size
        // and this reserve avoids reallocations.
        out_.reserve(html.size());
    }

    // Each round copies the text before the next '<' and then lets readMarkup consume at least one
    // character, so at_ only moves forward and the loop ends.
    std::string run() {
        while (at_ < html_.size()) {
            const auto open = html_.find('<', at_);
            if (open == std::string_view::npos) {
                copyUpTo(html_.size());
                break;
            }
            copyUpTo(open);
            readMarkup();
        }
        return std::move(out_);
    }

private:
    // "<!--" runs to "-->", "<!" or "<?" runs to the next '>', "</" plus a letter is an end tag,
    // '<' plus a letter is a start tag, and any other '<' is copied as a single text character. An
    // unterminated comment or declaration takes the rest of the text.
    void readMarkup() {
        const std::string_view rest = html_.substr(at_);
        if (rest.starts_with("<!--")) {
            const auto end = html_.find("-->", at_ + 4);
            copyUpTo(end == std::string_view::npos ? html_.size() : end + 3);
        } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            const auto end = html_.find('>', at_);
            copyUpTo(end == std::string_view::npos ? html_.size() : end + 1);
        } else if (rest.size() > 2 && rest[1] == '/' && isLetter(rest[2])) {
            readEndTag();
        } else if (rest.size() > 1 && isLetter(rest[1])) {
            readStartTag();
        } else {
            copyUpTo(at_ + 1);
        }
    }

    // Advances position past the name, so the caller can look for the tag's end from there.
    std::string nameAt(std::size_t& position) const {
        std::string name;
        while (position < html_.size() && isNameCharacter(html_[position])) {
            name.push_back(lowered(html_[position++]));
        }
        return name;
    }

    // Just past the '>' that ends the tag, skipping quoted attribute values; the end of the text
    // for a tag that never ends.
    std::size_t tagEnd(std::size_t position) const {
        char lastMark = ' ';
        while (position < html_.size()) {
            const char c = html_[position];
            if (c == '>') {
                return position + 1;
            }
            // A quote counts only right after '=', so an apostrophe elsewhere cannot hide the '>'.
            // For <a title='x>y'> the search jumps to the closing quote and returns just past the
            // last '>'.
            if ((c == '"' || c == '\'') && lastMark == '=') {
                const auto close = html_.find(c, position + 1);
                if (close == std::string_view::npos) {
                    return html_.size();
                }
                position = close;
            }
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
                lastMark = c;
            }
            ++position;
        }
        return html_.size();
    }

    // A pending dropped start tag of the same name claims this end tag, which is then skipped.
    // Dropped counts are kept by name, not by position. Otherwise the innermost open element of
    // that name and everything above it are popped. An end tag that matches nothing pops nothing,
    // but it is still copied.
    void readEndTag() {
        std::size_t position = at_ + 2;
        const std::string name = nameAt(position);
        const std::size_t end = tagEnd(position);
        if (auto dropped = dropped_.find(name); dropped != dropped_.end() && dropped->second > 0) {
            --dropped->second;
            at_ = end;
            return;
        }
        for (std::size_t i = open_.size(); i > 0; --i) {
            if (open_[i - 1] == name) {
                open_.resize(i - 1);
                break;
            }
        }
        copyUpTo(end);
    }

    void readStartTag() {
        std::size_t position = at_ + 1;
        const std::string name = nameAt(position);
        const std::size_t end = tagEnd(position);
        // Raw-text and plaintext are checked first, so their content is never read for tags and
        // they never count toward the depth.
        if (kRawTextElements.contains(name)) {
            copyRawText(name, end);
            return;
        }
        if (name == "plaintext") {
            copyUpTo(html_.size());
            return;
        }
        // Implicit closes come before the depth check, so a tag that closes an open one can take
        // its slot: with maxDepth 3 and html, body, p open, a new p pops the old one and is kept,
        // not dropped.
        closeImplicitly(name);
        if (kVoidElements.contains(name)) {
            copyUpTo(end);
            return;
        }
        if (open_.size() >= maxDepth_) {
            // Only the tag itself is skipped; the text that follows is still copied on later
            // rounds.
            ++dropped_[name];
            at_ = end;
            return;
        }
        open_.push_back(name);
        copyUpTo(end);
    }

    // Looks for "</" followed by exactly this name, so "</scripts" does not end a script. The
    // element's content and its end tag are copied together; with no end tag the rest of the text
    // is copied.
    void copyRawText(const std::string& name, std::size_t contentStart) {
        std::size_t search = contentStart;
        while (search < html_.size()) {
            const auto close = html_.find("</", search);
            if (close == std::string_view::npos) {
                break;
            }
            std::size_t position = close + 2;
            if (nameAt(position) == name) {
                copyUpTo(tagEnd(position));
                return;
            }
            search = close + 2;
        }
        copyUpTo(html_.size());
    }

    void closeImplicitly(const std::string& name) {
        const auto rule = implicitCloses().find(name);
        if (rule == implicitCloses().end()) {
            return;
        }
        // Starting at the stack size means nothing is popped when no match is found before a
        // boundary. The walk goes on past a match, so the lowest match counts: a new tr with tr,
        // td open pops both.
        std::size_t closeFrom = open_.size();
        // Example: with html, body, ul, li, p open, a new li passes p, finds li at index 3 and
        // stops at ul, leaving html, body, ul.
        for (std::size_t i = open_.size(); i > 0; --i) {
            const std::string& open = open_[i - 1];
            if (rule->second.closes.contains(open)) {
                closeFrom = i - 1;
            } else if (rule->second.boundaries.contains(open)) {
                break;
            }
        }
        open_.resize(closeFrom);
    }

    void copyUpTo(std::size_t end) {
        // Callers always pass an end at or after at_, and at_ is moved there.
        out_.append(html_.substr(at_, end - at_));
        at_ = end;
    }

    std::string_view html_;
    std::size_t maxDepth_;
    std::size_t at_ = 0;
    std::string out_;
    std::vector<std::string> open_;
    // Start tags dropped per name and not yet matched by an end tag.
    std::map<std::string, std::size_t, std::less<>> dropped_;
};

}  // namespace

std::string htmlWithNestingLimited(std::string_view html, std::size_t maxDepth) {
    // A new filter is built on every call, because run moves out its output and leaves its
    // position at the end.
    return NestingFilter(html, maxDepth).run();
}

}  // namespace platform
