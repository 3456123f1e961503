/*
 * Adds row highlighting and touch selection on top of the scroll view's dragging. Each handler
 * first lets UIScrollView move the content, then follows a touch of its own, rowTouch_, and the
 * row it landed on, touchedRow_. Once the scroll view reports a drag, the row is forgotten, so
 * lifting that touch selects nothing. endTouchTracking clears the highlight and both fields on
 * lift or cancel.
 */
#include <algorithm>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITouch.h"

namespace platform {

void UITableView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesBegan(touches, event);
    // The row touch is taken even when the scroll view is already following another finger, but
    // only one row touch at a time.
    if (rowTouch_ || touches.empty() || !allowsSelection_) {
        return;
    }
    loadIfNeeded();
    rowTouch_ = touches.front();
    // Measured in the table's own coordinates, which already include the scroll offset, so the
    // point maps straight to content rows.
    touchedRow_ = indexPathForRowAtPoint(rowTouch_->locationInView(this));
    if (touchedRow_) {
        if (const auto cell = cellForRowAtIndexPath(*touchedRow_)) {
            cell->setHighlighted(true);
        }
    }
}

void UITableView::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesMoved(touches, event);
    // isDragging turns true only once the offset has moved, so a finger that wanders without
    // scrolling keeps the highlight.
    if (touchedRow_ && isDragging()) {
        if (const auto cell = cellForRowAtIndexPath(*touchedRow_)) {
            cell->setHighlighted(false);
        }
        touchedRow_.reset();
    }
}

void UITableView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    // Keeps the table alive through the delegate calls made in selectTouchedRow.
    const auto keepAlive = weak_from_this().lock();
    UIScrollView::touchesEnded(touches, event);
    if (!rowTouch_ || std::find(touches.begin(), touches.end(), rowTouch_) == touches.end()) {
        return;
    }
    const auto landedOn = touchedRow_;
    const auto liftedOn = indexPathForRowAtPoint(rowTouch_->locationInView(this));
    // Runs before selectTouchedRow so the highlight is off before the delegate hears of the
    // selection.
    endTouchTracking();
    if (landedOn && landedOn == liftedOn) {
        selectTouchedRow(*landedOn);
    }
}

void UITableView::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesCancelled(touches, event);
    if (rowTouch_ && std::find(touches.begin(), touches.end(), rowTouch_) != touches.end()) {
        endTouchTracking();
    }
}

void UITableView::endTouchTracking() {
    if (touchedRow_) {
        if (const auto cell = cellForRowAtIndexPath(*touchedRow_)) {
            cell->setHighlighted(false);
        }
    }
    touchedRow_.reset();
    rowTouch_.reset();
}

void UITableView::selectTouchedRow(const IndexPath& indexPath) {
    const auto delegate = tableDelegate_.lock();
    // Touching the row that is already selected reports didSelect again without a deselect.
    if (selectedRow_ && *selectedRow_ != indexPath) {
        const IndexPath previous = *selectedRow_;
        setSelectedCellLook(false);
        selectedRow_.reset();
        if (delegate) {
            delegate->didDeselectRowAtIndexPath(*this, previous);
        }
    }
    selectedRow_ = indexPath;
    setSelectedCellLook(true);
    if (delegate) {
        delegate->didSelectRowAtIndexPath(*this, indexPath);
    }
}

}  // namespace platform
