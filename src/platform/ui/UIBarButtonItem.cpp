/*
 * Makes bar button items in three forms: a title or an image, each with a style, a weak target and
 * an action name, or a custom view alone. The custom-view form leaves title, image, target and
 * action empty, with Plain style.
 */
#include "platform/ui/UIBarButtonItem.h"

#include <utility>

namespace platform {

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, std::weak_ptr<ActionTarget> target,
                                 std::string action)
    : title_(std::move(title)), style_(style), target_(std::move(target)), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(UIImagePtr image, UIBarButtonItemStyle style, std::weak_ptr<ActionTarget> target,
                                 std::string action)
    : image_(std::move(image)), style_(style), target_(std::move(target)), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView) : customView_(std::move(customView)) {}

}  // namespace platform
