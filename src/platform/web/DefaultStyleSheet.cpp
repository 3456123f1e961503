/*
 * Holds the default style sheet as CSS text and gives out one litehtml context that has parsed it
 * as the master style sheet. The rules set which elements are blocks, list items, table parts or
 * hidden, and the default fonts, margins, list markers, link colors and form control looks; a
 * page's own styles apply over them. The context is built on the first call to defaultStyleContext
 * and the same one is returned on every later call, so the sheet is parsed once however many pages
 * use it.
 */
#include "platform/web/DefaultStyleSheet.h"

#include <litehtml/litehtml.h>

namespace platform {
namespace {

// Sizes and spacings follow what mainstream browsers show, so that a page looks here as it does
// there; phrasing elements are inline by default and need no rule.
constexpr const char* kDefaultStyleSheet = R"CSS(
html, address, article, aside, blockquote, body, center, dd, details, dialog, dir, div, dl, dt,
fieldset, figcaption, figure, footer, form, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend,
li, main, menu, nav, ol, p, pre, section, summary, ul {
    display: block;
}
head, link, meta, script, style, title, template, noscript, datalist, area, base, param, source,
track, [hidden] {
    display: none;
}

html { color: black; font-family: sans-serif; font-size: 16px; line-height: normal; }
body { margin: 8px; }

p, dl, pre, blockquote, figure, fieldset, menu { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
address { font-style: italic; }

h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }

ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }

hr {
    margin: 0.5em auto;
    border-style: inset;
    border-width: 1px;
    border-color: #9a9a9a;
    height: 0;
}

pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
nobr { white-space: nowrap; }

a:link, a:visited, a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }

img { display: inline-block; }

table {
    display: table;
    border-collapse: separate;
    border-spacing: 2px;
    border-color: gray;
    box-sizing: border-box;
}
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }

input, button, select, textarea { display: inline-block; }
button {
    padding: 1px 6px;
    border: 2px outset #e0e0e0;
    background-color: #efefef;
}
)CSS";

}  // namespace

// The sheet is loaded in the constructor of a function-local static, so the language runs it
// exactly once, on the first call, and any other thread making a first call at the same time waits
// until it has finished.
litehtml::context& defaultStyleContext() {
    struct LoadedContext {
        // The context is never handed out before this load has run, so no caller can see a context
        // with no master rules.
        LoadedContext() { context.load_master_stylesheet(kDefaultStyleSheet); }
        litehtml::context context;
    };
    // It lives until the program ends; every caller gets a reference to this one shared context,
    // not a copy of its own.
    static LoadedContext loaded;
    return loaded.context;
}

}  // namespace platform
