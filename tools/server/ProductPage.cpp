/*
 * Returns one fixed HTML page, in Chinese, with no input and no state.
 */
#include "server/ProductPage.h"

namespace refserver {

std::string productPageHtml() {
    // The raw string keeps the markup's quotes and the Chinese text as written; the page declares
    // UTF-8, so the source bytes must be UTF-8.
    return R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>眉妆套装</title>
<style>
body { font-family: sans-serif; margin: 0; background: #f6f3f1; color: #333; }
main { max-width: 480px; margin: 0 auto; padding: 24px; }
h1 { font-size: 22px; }
.price { color: #c0392b; font-size: 20px; }
li { margin: 6px 0; }
</style>
</head>
<body>
<main>
<h1>眉妆套装</h1>
<p class="price">¥ 89.00</p>
<ul>
<li>双头眉笔：黑色、棕色各一支</li>
<li>眉粉盘：三色可调，自然晕染</li>
<li>眉形卡：与试妆眉形一一对应</li>
</ul>
<p>按照试妆结果选择颜色和眉形卡，三分钟画出同款眉形。</p>
</main>
</body>
</html>
)";
}

}  // namespace refserver
