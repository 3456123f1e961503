/*
 * Implements the recognizer's base machinery: target bookkeeping, the state changes that gate a
 * start and fire actions, and the private deliver steps through which touches arrive. Each deliver
 * step returns at once when disabled, updates the tracked touch list and the remembered centroid,
 * and only then forwards to the subclass hook, and only while the recognizer has not ended, failed
 * or been cancelled. A finished recognizer goes back to Possible only when a touch begins and no
 * tracked touch is left. setState is the one place that asks mayBegin, counts starts and sends
 * actions.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include <algorithm>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

UIGestureRecognizer::UIGestureRecognizer(std::weak_ptr<ActionTarget> target, std::string selector) {
    addTarget(std::move(target), std::move(selector));
}

// A second add of the same target and selector does nothing. Targets are compared by the object
// they point at now, so an expired target compares as null.
void UIGestureRecognizer::addTarget(std::weak_ptr<ActionTarget> target, std::string selector) {
    const auto* wanted = target.lock().get();
    const bool known = std::any_of(targets_.begin(), targets_.end(), [&](const TargetAction& entry) {
        return entry.target.lock().get() == wanted && entry.selector == selector;
    });
    if (!known) {
        targets_.push_back({std::move(target), std::move(selector)});
    }
}

// A null target matches entries whose targets have expired, since those lock to null.
void UIGestureRecognizer::removeTarget(const ActionTarget* target, std::string_view selector) {
    std::erase_if(targets_, [&](const TargetAction& entry) {
        return entry.target.lock().get() == target && (selector.empty() || entry.selector == selector);
    });
}

// Enabling only sets the flag. Disabling drops the tracked touches and ends the gesture: one under
// way becomes Cancelled, which sends actions through setState; a Possible one becomes Failed,
// which sends none; a finished one keeps its state.
void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (enabled) {
        return;
    }
    touches_.clear();
    if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed) {
        setState(UIGestureRecognizerState::Cancelled);
    } else if (state_ == UIGestureRecognizerState::Possible) {
        setState(UIGestureRecognizerState::Failed);
    }
}

// The centroid is kept in window coordinates and converted from the recognizer's window into
// `view`.
Point UIGestureRecognizer::locationInView(const UIView* view) const {
    const Point centroid = centroidInWindow();
    return view != nullptr ? view->convertPointFromView(centroid, window_.lock().get()) : centroid;
}

// An index past the tracked touches falls back to the centroid instead of failing.
Point UIGestureRecognizer::locationOfTouch(std::size_t index, const UIView* view) const {
    if (index >= touches_.size()) {
        return locationInView(view);
    }
    return touches_[index]->locationInView(view);
}

// The default hooks do nothing; subclasses override them to drive setState.
void UIGestureRecognizer::touchesBegan(const UITouchSet&, const UIEvent&) {}

void UIGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent&) {}

void UIGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent&) {}

void UIGestureRecognizer::touchesCancelled(const UITouchSet&, const UIEvent&) {}

void UIGestureRecognizer::reset() {}

// Began, or Recognized straight from Possible, is a start and must pass mayBegin; a refusal stores
// Failed directly and sends nothing. Recognized equals Ended, so ending from Began or Changed is
// not a start. Every state but Failed and Possible sends actions, so each Changed sends them
// again.
void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    const bool starting = state == UIGestureRecognizerState::Began || (state == UIGestureRecognizerState::Recognized &&
                                                                       state_ == UIGestureRecognizerState::Possible);
    if (starting && !mayBegin()) {
        state_ = UIGestureRecognizerState::Failed;
        return;
    }
    if (starting) {
        ++starts_;
    }
    state_ = state;
    if (state != UIGestureRecognizerState::Failed && state != UIGestureRecognizerState::Possible) {
        sendActions();
    }
}

// The delegate is asked first, then each view a touch landed on since the last restart; a view
// that is gone does not refuse.
bool UIGestureRecognizer::mayBegin() {
    if (auto delegate = delegate_.lock(); delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
        return false;
    }
    // Iterates a copy, so changes to gestureViews_ during the views' answers do not disturb the
    // loop.
    const auto views = gestureViews_;
    return std::all_of(views.begin(), views.end(), [this](const std::weak_ptr<UIView>& weakView) {
        const auto view = weakView.lock();
        return !view || view->gestureRecognizerShouldBegin(*this);
    });
}

void UIGestureRecognizer::sendActions() {
    // Holds a shared reference for the loop, so the recognizer outlives an action that drops its
    // last owner; the copy of targets_ keeps the loop valid when an action adds or removes
    // targets.
    const auto keepAlive = weak_from_this().lock();
    const auto targets = targets_;
    for (const auto& entry : targets) {
        if (auto target = entry.target.lock()) {
            target->performAction(entry.selector, *this, nullptr);
        }
    }
}

bool UIGestureRecognizer::isFinished() const {
    return state_ == UIGestureRecognizerState::Ended || state_ == UIGestureRecognizerState::Cancelled ||
           state_ == UIGestureRecognizerState::Failed;
}

// The mean of the tracked touches' window locations, e.g. (0,0) and (10,20) give (5,10); with none
// tracked, the value rememberCentroid last stored.
Point UIGestureRecognizer::centroidInWindow() const {
    if (touches_.empty()) {
        return lastCentroid_;
    }
    Point sum;
    for (const auto& touch : touches_) {
        const Point location = touch->locationInView(nullptr);
        sum.x += location.x;
        sum.y += location.y;
    }
    const auto count = static_cast<double>(touches_.size());
    return {sum.x / count, sum.y / count};
}

// Converts both ends of the displacement, the origin and windowVector, and subtracts, so the
// offset between the spaces cancels and only their scale and rotation change the vector.
Point UIGestureRecognizer::vectorInView(Point windowVector, const UIView* view) const {
    if (view == nullptr) {
        return windowVector;
    }
    const auto* window = window_.lock().get();
    const Point start = view->convertPointFromView(Point{}, window);
    const Point end = view->convertPointFromView(windowVector, window);
    return {end.x - start.x, end.y - start.y};
}

// The same subtraction in the other direction, from `view` into the window.
Point UIGestureRecognizer::vectorFromView(Point vector, const UIView* view) const {
    if (view == nullptr) {
        return vector;
    }
    const auto* window = window_.lock().get();
    const Point start = view->convertPointToView(Point{}, window);
    const Point end = view->convertPointToView(vector, window);
    return {end.x - start.x, end.y - start.y};
}

// Each deliver step calls this before lifted touches are dropped, so once every finger is up the
// centroid stays where they were last.
void UIGestureRecognizer::rememberCentroid() { lastCentroid_ = centroidInWindow(); }

// Sets the state directly, so going back to Possible sends no actions.
void UIGestureRecognizer::restart() {
    state_ = UIGestureRecognizerState::Possible;
    gestureViews_.clear();
    reset();
}

void UIGestureRecognizer::deliverBegan(const UITouchSet& touches, const UIEvent& event) {
    if (!enabled_) {
        return;
    }
    // Requiring an empty list keeps a finger added to a finished gesture from restarting it.
    if (isFinished() && touches_.empty()) {
        restart();
    }
    // New touches and their views are recorded even while finished; the window is taken from the
    // latest touch.
    for (const auto& touch : touches) {
        touches_.push_back(touch);
        window_ = touch->window();
        const auto view = touch->view();
        const bool known = std::any_of(gestureViews_.begin(), gestureViews_.end(),
                                       [&](const std::weak_ptr<UIView>& seen) { return seen.lock() == view; });
        if (!known) {
            gestureViews_.push_back(view);
        }
    }
    rememberCentroid();
    if (!isFinished()) {
        touchesBegan(touches, event);
    }
}

void UIGestureRecognizer::deliverMoved(const UITouchSet& touches, const UIEvent& event) {
    if (!enabled_) {
        return;
    }
    rememberCentroid();
    if (!isFinished()) {
        touchesMoved(touches, event);
    }
}

void UIGestureRecognizer::deliverEnded(const UITouchSet& touches, const UIEvent& event, bool cancelled) {
    if (!enabled_) {
        return;
    }
    rememberCentroid();
    // Lifted touches leave the list even while finished, so the next touch finds it empty and can
    // restart.
    std::erase_if(touches_, [&](const std::shared_ptr<UITouch>& tracked) {
        return std::find(touches.begin(), touches.end(), tracked) != touches.end();
    });
    if (isFinished()) {
        return;
    }
    if (cancelled) {
        touchesCancelled(touches, event);
    } else {
        touchesEnded(touches, event);
    }
}

// Also turns a Possible recognizer into Failed, which sends nothing.
void UIGestureRecognizer::finishContinuousGesture(UIGestureRecognizerState whenUnderWay) {
    const bool underWay = state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
    setState(underWay ? whenUnderWay : UIGestureRecognizerState::Failed);
}

}  // namespace platform
