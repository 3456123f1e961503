#pragma once

#include <memory>

#include "platform/ui/UIView.h"

namespace platform {

class UIScrollView;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    // After every change of the content offset, however it came.
    virtual void scrollViewDidScroll(UIScrollView&) {}
    virtual void scrollViewWillBeginDragging(UIScrollView&) {}
    virtual void scrollViewDidEndDragging(UIScrollView&, [[maybe_unused]] bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView&) {}
};

// A window onto content larger than itself; the content offset is the bounds' origin.
//
// A finger that lands in the scroll view (or in a subview that passes its touches on) drags the
// content along the axes where the content is larger than the bounds. Beyond the edges the content
// follows at half the finger's pace when it bounces and stops at the edge when it does not. There is
// no momentum: when the finger lifts, the offset settles at once, with no timer, on the nearest page
// when paging is on (pages are the bounds' size) or back inside the edges otherwise. A drag that
// settles (always, with paging) reports scrollViewDidEndDragging with willDecelerate true and then
// scrollViewDidEndDecelerating; one that stays where the finger left it reports only
// scrollViewDidEndDragging with false.
class UIScrollView : public UIView {
public:
    UIScrollView() = default;
    explicit UIScrollView(Rect frame) : UIView(frame) {}

    std::string_view className() const override { return "UIScrollView"; }

    void setBounds(Rect bounds) override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated moves take effect at once, like the others.
    void setContentOffset(Point offset, bool animated);

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows);
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool isDragging() const { return dragging_; }

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

private:
    // The largest offset on each axis; zero where the content fits.
    Point maximumOffset() const;
    double dragAxis(double start, double moved, double maximum) const;
    Point settledOffset() const;
    Point fingerInSuperview(const UITouch& touch) const;
    void finishDrag();

    Size contentSize_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool scrollEnabled_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
    bool dragging_ = false;
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::shared_ptr<UITouch> dragTouch_;
    Point dragStartFinger_;
    Point dragStartOffset_;
};

}  // namespace platform
