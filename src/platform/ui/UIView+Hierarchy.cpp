/*
 * Maintains the view tree: adding, removing and reordering subviews with superview and window
 * callbacks, finding views by tag and by ancestry, two-flag layout scheduling, and attaching
 * gesture recognizers. A view owns its subviews through shared_ptr and refers to its superview and
 * window weakly, so a parent must be held by a shared_ptr. Every insertion goes through
 * placeSubview, which calls willMoveToSuperview, then the old parent's willRemoveSubview, then
 * inserts the view, sets its superview, moves the subtree to the new window, and calls
 * didMoveToSuperview and didAddSubview.
 */
#include <algorithm>
#include <optional>

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

std::shared_ptr<UIWindow> UIView::window() const { return window_.lock(); }

// Returns subviews_.size() when the view is not a subview, and callers compare against that.
std::size_t UIView::indexOfSubview(const UIView* view) const {
    const auto found =
        std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& subview) { return subview.get() == view; });
    return static_cast<std::size_t>(found - subviews_.begin());
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { placeSubview(view, subviews_.size()); }

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index) { placeSubview(view, index); }

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const UIView* sibling) {
    // The sibling's index is counted without the moving view, matching placeSubview; a missing
    // sibling puts the view on top here and at the bottom below.
    const auto siblingIndex = indexAmongOthers(sibling, view.get());
    placeSubview(view, siblingIndex ? *siblingIndex + 1 : subviews_.size());
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const UIView* sibling) {
    placeSubview(view, indexAmongOthers(sibling, view.get()).value_or(0));
}

// Example: with subviews [A, V, B], moving V and sibling B gives 1, since A counts and V is
// skipped; after V is taken out of [A, B], index 2 puts it above B and index 1 below.
std::optional<std::size_t> UIView::indexAmongOthers(const UIView* sibling, const UIView* moving) const {
    std::size_t index = 0;
    for (const auto& subview : subviews_) {
        if (subview.get() == sibling) {
            return index;
        }
        if (subview.get() != moving) {
            ++index;
        }
    }
    return std::nullopt;
}

// `index` counts the subviews without `view` itself when `view` is already one of them.
void UIView::placeSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
    // Refuses null, the view itself and any ancestor of this view, since these would make a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get())) {
        return;
    }
    // A view that is already a child is only reordered, without any move callbacks; the index is
    // clamped to the end.
    if (view->superview().get() == this) {
        subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(indexOfSubview(view.get())));
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
        setNeedsDisplay();
        return;
    }
    const auto newWindow = window();
    view->willMoveToSuperview(this);
    if (auto oldSuperview = view->superview()) {
        oldSuperview->willRemoveSubview(*view);
        oldSuperview->setNeedsDisplay();
        oldSuperview->subviews_.erase(oldSuperview->subviews_.begin() +
                                      static_cast<std::ptrdiff_t>(oldSuperview->indexOfSubview(view.get())));
    }
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    view->superview_ = weak_from_this();
    // The subview takes this parent's window, so a parent outside any window takes the subtree out
    // of its window.
    view->moveTreeToWindow(newWindow);
    view->didMoveToSuperview();
    didAddSubview(*view);
    setNeedsLayout();
    setNeedsDisplay();
}

void UIView::removeFromSuperview() {
    const auto parent = superview();
    if (!parent) {
        return;
    }
    // Erasing from the parent can drop the last owning reference, so this view is kept alive until
    // the callbacks below have run.
    const auto keepAlive = weak_from_this().lock();
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(*this);
    parent->setNeedsDisplay();
    parent->subviews_.erase(parent->subviews_.begin() + static_cast<std::ptrdiff_t>(parent->indexOfSubview(this)));
    superview_.reset();
    moveTreeToWindow(nullptr);
    didMoveToSuperview();
}

void UIView::bringSubviewToFront(const UIView* view) {
    // A view that is not a subview is ignored here and in sendSubviewToBack.
    const std::size_t index = indexOfSubview(view);
    if (index >= subviews_.size()) {
        return;
    }
    auto moving = subviews_[index];
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(index));
    subviews_.push_back(std::move(moving));
    setNeedsDisplay();
}

void UIView::sendSubviewToBack(const UIView* view) {
    const std::size_t index = indexOfSubview(view);
    if (index >= subviews_.size()) {
        return;
    }
    auto moving = subviews_[index];
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(index));
    subviews_.insert(subviews_.begin(), std::move(moving));
    setNeedsDisplay();
}

std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
    // Depth-first search: this view first, then each subtree in subview order. It returns null for
    // a matching view not held by a shared_ptr.
    if (tag_ == tag) {
        return weak_from_this().lock();
    }
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    // A view counts as its own descendant.
    if (view == this) {
        return true;
    }
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (parent.get() == view) {
            return true;
        }
    }
    return false;
}

// Every view of the tree hears that it will move before any hears that it did.
void UIView::moveTreeToWindow(const std::shared_ptr<UIWindow>& window) {
    // When the root already has this window, the whole subtree is skipped and hears no
    // notifications.
    if (window_.lock() == window) {
        return;
    }
    notifyWillMoveToWindow(window.get());
    assignWindow(window);
    notifyDidMoveToWindow();
    setNeedsDisplay();
}

void UIView::notifyWillMoveToWindow(UIWindow* window) {
    willMoveToWindow(window);
    for (const auto& subview : subviews_) {
        subview->notifyWillMoveToWindow(window);
    }
}

void UIView::assignWindow(const std::weak_ptr<UIWindow>& window) {
    window_ = window;
    for (const auto& subview : subviews_) {
        subview->assignWindow(window);
    }
}

void UIView::notifyDidMoveToWindow() {
    didMoveToWindow();
    // Iterates over a copy so callbacks that add or remove subviews do not break the loop.
    const auto subviews = subviews_;
    for (const auto& subview : subviews) {
        subview->notifyDidMoveToWindow();
    }
}

void UIView::setNeedsLayout() {
    needsLayout_ = true;
    // Marks this view and every ancestor as having layout pending below, so layoutIfNeeded from
    // the root can find the path down to this view.
    for (UIView* view = this; view != nullptr; view = view->superview_.lock().get()) {
        view->layoutPendingBelow_ = true;
    }
}

void UIView::layoutIfNeeded() {
    // Subtrees with nothing pending are skipped. The flags are cleared before layoutSubviews, so a
    // layout request made during it marks the view again for the next pass, while subviews flagged
    // during it are still laid out by the loop below.
    if (!layoutPendingBelow_) {
        return;
    }
    layoutPendingBelow_ = false;
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    const auto subviews = subviews_;
    for (const auto& subview : subviews) {
        subview->layoutIfNeeded();
    }
}

void UIView::layoutSubviews() {}

void UIView::willMoveToSuperview(UIView*) {}

void UIView::didMoveToSuperview() {}

void UIView::willMoveToWindow(UIWindow*) {}

void UIView::didMoveToWindow() {}

void UIView::didAddSubview(UIView&) {}

void UIView::willRemoveSubview(UIView&) {}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) {
        return;
    }
    // A recognizer belongs to one view at a time, so it is taken off its previous view first.
    if (auto previous = recognizer->view()) {
        previous->removeGestureRecognizer(recognizer);
    }
    recognizers_.push_back(recognizer);
    recognizer->view_ = weak_from_this();
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    const auto found = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    // A recognizer that is not attached to this view is ignored.
    if (found == recognizers_.end()) {
        return;
    }
    recognizer->view_.reset();
    recognizers_.erase(found);
}

void UIView::setOwningResponder(std::weak_ptr<UIResponder> responder) { owningResponder_ = std::move(responder); }

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // An owning responder that is still alive comes before the superview in the responder chain.
    if (auto owner = owningResponder_.lock()) {
        return owner;
    }
    return superview();
}

}  // namespace platform
