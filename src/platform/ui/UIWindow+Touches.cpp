/*
 * Turns finger input into touch events. sendTouches updates the per-finger UITouch objects in
 * touches_, builds one event holding every held touch, gives the changed touches to gesture
 * recognizers and then to views, and finally drops lifted fingers while remembering the last lift
 * for tap counting. A touch's recognizers are collected when it lands, from the hit view up
 * through its superviews. A recognizer that takes touches while set to cancel touches in its view
 * marks them; the view then gets one touchesCancelled for each and no later calls. A view without
 * multiple touch gets only one unlifted touch at a time.
 */
#include <algorithm>
#include <cmath>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

bool isLift(UITouchPhase phase) { return phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled; }

// Touches grouped by one key, groups in the order of their first touch.
template <class Key, class KeyOf>
std::vector<std::pair<Key, UITouchSet>> groupTouches(const UITouchSet& touches, KeyOf keyOf) {
    // Linear search over the groups, each keeping its touches in input order: touches a (key 1), b
    // (key 2), c (key 1) give [1: a, c] and [2: b].
    std::vector<std::pair<Key, UITouchSet>> groups;
    for (const auto& touch : touches) {
        const Key key = keyOf(*touch);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == key; });
        if (group == groups.end()) {
            groups.push_back({key, {}});
            group = std::prev(groups.end());
        }
        group->second.push_back(touch);
    }
    return groups;
}

}  // namespace

void UIWindow::sendTouches(const std::vector<TouchInput>& inputs) {
    // Keeps the window alive while views and recognizers run, and lays it out first so hit tests
    // see current frames.
    const auto keepAlive = window();
    layoutIfNeeded();
    const TimePoint time = now();
    UITouchSet changed;
    for (const auto& input : inputs) {
        if (auto touch = updateTouch(input, time)) {
            changed.push_back(std::move(touch));
        }
    }
    // Input that changes no touch, such as a second landing for a finger already down, a move for
    // an unknown finger or a landing that hits no view, sends no event.
    if (changed.empty()) {
        return;
    }
    UITouchSet all;
    for (const auto& [finger, touch] : touches_) {
        // Held touches absent from this input are marked Stationary, so only the changed ones
        // carry a moving phase in the event.
        if (std::find(changed.begin(), changed.end(), touch) == changed.end()) {
            touch->phase_ = UITouchPhase::Stationary;
        }
        all.push_back(touch);
    }
    const UIEvent event(time, std::move(all));
    // Recognizers go first so they can mark touches cancelled before views see them; lifted
    // touches are forgotten last so both still see the lift.
    deliverToRecognizers(changed, event);
    deliverToViews(changed, event);
    forgetLiftedTouches();
}

std::shared_ptr<UITouch> UIWindow::updateTouch(const TouchInput& input, TimePoint time) {
    const auto existing = touches_.find(input.finger);
    // A landing for a finger already down is dropped, and a touch that hits no view is never
    // stored, so later moves and lifts of that finger are dropped too.
    if (input.phase == UITouchPhase::Began) {
        if (existing != touches_.end()) {
            return nullptr;
        }
        auto touch = std::make_shared<UITouch>();
        startTouch(*touch, input, time);
        if (!touch->view()) {
            return nullptr;
        }
        touches_[input.finger] = touch;
        return touch;
    }
    if (existing == touches_.end()) {
        return nullptr;
    }
    UITouch& touch = *existing->second;
    touch.previousLocation_ = touch.location_;
    touch.location_ = input.location;
    // A Stationary input for a known finger is delivered as a move.
    touch.phase_ = input.phase == UITouchPhase::Stationary ? UITouchPhase::Moved : input.phase;
    touch.timestamp_ = time;
    return existing->second;
}

void UIWindow::startTouch(UITouch& touch, const TouchInput& input, TimePoint time) {
    touch.phase_ = UITouchPhase::Began;
    touch.location_ = input.location;
    touch.previousLocation_ = input.location;
    touch.startLocation_ = input.location;
    touch.timestamp_ = time;
    touch.window_ = window();
    const auto hitView = hitTest(input.location, nullptr);
    touch.view_ = hitView;
    if (!hitView) {
        return;
    }
    // A landing continues a tap run when the last lift ended a tap, came within
    // kMultipleTapInterval and lies within kMultipleTapDistance: lastTapCount_ 1 and a quick
    // nearby landing give tapCount 2.
    const bool continuesTaps = lastTapCount_ > 0 && time - lastLiftTime_ <= kMultipleTapInterval &&
                               std::hypot(input.location.x - lastLiftLocation_.x,
                                          input.location.y - lastLiftLocation_.y) <= kMultipleTapDistance;
    touch.tapCount_ = continuesTaps ? lastTapCount_ + 1 : 1;
    // The list is fixed at landing, so recognizers added afterwards never see this touch.
    const auto recognizers = recognizersFor(*hitView, touch);
    touch.recognizers_.assign(recognizers.begin(), recognizers.end());
}

std::vector<std::shared_ptr<UIGestureRecognizer>> UIWindow::recognizersFor(const UIView& hitView,
                                                                           const UITouch& touch) const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> found;
    // Walks from the hit view up to the root, so the hit view's own recognizers come first; a
    // recognizer is skipped when disabled or when its delegate refuses the touch.
    for (auto view = std::const_pointer_cast<UIView>(hitView.weak_from_this().lock()); view; view = view->superview()) {
        const auto recognizers = view->gestureRecognizers();
        for (const auto& recognizer : recognizers) {
            const auto delegate = recognizer->delegate();
            if (recognizer->isEnabled() &&
                (!delegate || delegate->gestureRecognizerShouldReceiveTouch(*recognizer, touch))) {
                found.push_back(recognizer);
            }
        }
    }
    return found;
}

void UIWindow::deliverToRecognizers(const UITouchSet& changed, const UIEvent& event) {
    // Each recognizer is listed once, in order of first appearance, even when several of its
    // touches changed.
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
    for (const auto& touch : changed) {
        for (const auto& recognizer : touch->gestureRecognizers()) {
            if (std::find(recognizers.begin(), recognizers.end(), recognizer) == recognizers.end()) {
                recognizers.push_back(recognizer);
            }
        }
    }
    for (const auto& recognizer : recognizers) {
        UITouchSet mine;
        std::copy_if(changed.begin(), changed.end(), std::back_inserter(mine), [&](const auto& touch) {
            const auto list = touch->gestureRecognizers();
            return std::find(list.begin(), list.end(), recognizer) != list.end();
        });
        // A change of starts_ across the deliveries below is what triggers failing the waiting
        // recognizers around this one.
        const unsigned startsBefore = recognizer->starts_;
        const auto inPhase = [&mine](auto accepts) {
            UITouchSet selected;
            std::copy_if(mine.begin(), mine.end(), std::back_inserter(selected),
                         [&](const auto& touch) { return accepts(touch->phase_); });
            return selected;
        };
        // Each phase goes to the recognizer as one batch of its own touches, in the fixed order
        // Began, Moved, Ended, Cancelled.
        if (auto began = inPhase([](UITouchPhase phase) { return phase == UITouchPhase::Began; }); !began.empty()) {
            recognizer->deliverBegan(began, event);
        }
        if (auto moved = inPhase([](UITouchPhase phase) { return phase == UITouchPhase::Moved; }); !moved.empty()) {
            recognizer->deliverMoved(moved, event);
        }
        if (auto ended = inPhase([](UITouchPhase phase) { return phase == UITouchPhase::Ended; }); !ended.empty()) {
            recognizer->deliverEnded(ended, event, false);
        }
        if (auto cancelled = inPhase([](UITouchPhase phase) { return phase == UITouchPhase::Cancelled; });
            !cancelled.empty()) {
            recognizer->deliverEnded(cancelled, event, true);
        }
        if (recognizer->starts_ != startsBefore) {
            failWaitingRecognizersAround(*recognizer, mine);
        }
        const auto state = recognizer->state();
        // Any state other than Began, Changed and Ended leaves the touches with their views.
        const bool tookTouches = state == UIGestureRecognizerState::Began ||
                                 state == UIGestureRecognizerState::Changed || state == UIGestureRecognizerState::Ended;
        if (recognizer->cancelsTouchesInView() && tookTouches) {
            for (const auto& touch : mine) {
                touch->cancelledForView_ = true;
            }
            // Touches the recognizer tracks that did not change in this input are marked too, so
            // fingers held still are taken from the view as well.
            for (const auto& touch : recognizer->trackedTouches()) {
                touch->cancelledForView_ = true;
            }
        }
    }
}

// Fails each recognizer still Possible that shares a touch with the winner and sits on a view the
// winner's view lies inside; recognizers on the winner's own view or on views inside it are left
// alone.
void UIWindow::failWaitingRecognizersAround(const UIGestureRecognizer& winner, const UITouchSet& touches) {
    const auto winnerView = winner.view();
    if (!winnerView) {
        return;
    }
    UITouchSet shared = touches;
    shared.insert(shared.end(), winner.trackedTouches().begin(), winner.trackedTouches().end());
    for (const auto& touch : shared) {
        for (const auto& other : touch->gestureRecognizers()) {
            const auto otherView = other->view();
            if (other.get() != &winner && other->state() == UIGestureRecognizerState::Possible && otherView &&
                otherView != winnerView && winnerView->isDescendantOfView(otherView.get())) {
                other->setState(UIGestureRecognizerState::Failed);
            }
        }
    }
}

void UIWindow::deliverToViews(const UITouchSet& changed, const UIEvent& event) {
    // Touches marked cancelled for views get their cancel here first and are then left out of
    // every further view call.
    sendCancellations(changed, event);
    UITouchSet live;
    std::copy_if(changed.begin(), changed.end(), std::back_inserter(live),
                 [](const auto& touch) { return !touch->cancelledForView_; });
    // Grouping by phase and view gives each view its touches of one phase in one call; the loop
    // below sends phases in order, so a view's landings in an event go out before its lifts.
    const auto groups = groupTouches<std::pair<UITouchPhase, UIView*>>(live, [](const UITouch& touch) {
        return std::pair{touch.phase_, touch.view().get()};
    });
    for (const UITouchPhase phase :
         {UITouchPhase::Began, UITouchPhase::Moved, UITouchPhase::Ended, UITouchPhase::Cancelled}) {
        for (const auto& [key, group] : groups) {
            if (key.first != phase) {
                continue;
            }
            const auto view = group.front()->view();
            if (!view) {
                continue;
            }
            UITouchSet seen;
            for (const auto& touch : group) {
                // viewSawBegan_ is set only at landing, so a touch refused then never reaches its
                // view, even after the other touch lifts.
                if (phase == UITouchPhase::Began && viewTakesAnotherTouch(*view, *touch)) {
                    touch->viewSawBegan_ = true;
                }
                if (touch->viewSawBegan_) {
                    seen.push_back(touch);
                }
            }
            if (seen.empty()) {
                continue;
            }
            switch (phase) {
                case UITouchPhase::Began: view->touchesBegan(seen, event); break;
                case UITouchPhase::Moved: view->touchesMoved(seen, event); break;
                case UITouchPhase::Ended: view->touchesEnded(seen, event); break;
                // Only Cancelled reaches the default branch, since groups are matched against the
                // four listed phases.
                default: view->touchesCancelled(seen, event); break;
            }
        }
    }
}

// Every touch that a recognizer has just taken from its view, moving or not, is cancelled there once.
void UIWindow::sendCancellations(const UITouchSet& changed, const UIEvent& event) {
    UITouchSet taken;
    const auto collect = [&taken](const std::shared_ptr<UITouch>& touch) {
        // viewSawCancel_ limits the cancel to once per touch, and a touch its view never saw land
        // gets none.
        if (touch->cancelledForView_ && touch->viewSawBegan_ && !touch->viewSawCancel_ &&
            std::find(taken.begin(), taken.end(), touch) == taken.end()) {
            touch->viewSawCancel_ = true;
            taken.push_back(touch);
        }
    };
    // Every held touch is scanned, not only the changed ones, because a recognizer may have marked
    // tracked touches that did not change.
    for (const auto& [finger, touch] : touches_) {
        collect(touch);
    }
    for (const auto& touch : changed) {
        collect(touch);
    }
    for (const auto& [view, group] :
         groupTouches<UIView*>(taken, [](const UITouch& touch) { return touch.view().get(); })) {
        if (const auto view = group.front()->view()) {
            view->touchesCancelled(group, event);
        }
    }
}

bool UIWindow::viewTakesAnotherTouch(const UIView& view, const UITouch& touch) const {
    // Without multiple touch the view accepts a touch only when none of its other touches that it
    // saw land is still down and uncancelled.
    if (view.isMultipleTouchEnabled()) {
        return true;
    }
    return std::none_of(touches_.begin(), touches_.end(), [&](const auto& entry) {
        const auto& other = entry.second;
        return other.get() != &touch && other->view().get() == &view && other->viewSawBegan_ && !other->viewSawCancel_ &&
               !isLift(other->phase_);
    });
}

// Runs after delivery. Each lift sets lastTapCount_, lastLiftTime_ and lastLiftLocation_ for the
// next landing; a cancel, or a lift more than kMultipleTapDistance from the start, sets the count
// to 0 and breaks the tap run. With several lifts in one input, the last one in touches_ order
// wins.
void UIWindow::forgetLiftedTouches() {
    for (auto entry = touches_.begin(); entry != touches_.end();) {
        const auto& touch = *entry->second;
        if (!isLift(touch.phase_)) {
            ++entry;
            continue;
        }
        const bool stayedInPlace = std::hypot(touch.location_.x - touch.startLocation_.x,
                                              touch.location_.y - touch.startLocation_.y) <= kMultipleTapDistance;
        lastTapCount_ = touch.phase_ == UITouchPhase::Ended && stayedInPlace ? touch.tapCount_ : 0;
        lastLiftTime_ = touch.timestamp_;
        lastLiftLocation_ = touch.location_;
        entry = touches_.erase(entry);
    }
}

}  // namespace platform
