#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/photos/PhotoLibraryScan.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

namespace platform {

// The picker's screen: every picture of the library, newest first, four thumbnails to a row. The
// list is read on a background queue, and so are the thumbnails of the rows that come into view;
// only the rows in view hold images, so the memory it takes is that of one screenful, whatever
// the size of the library. A touch on a thumbnail picks its picture; "取消" cancels.
class PhotoGridViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr int kColumns = 4;

    std::string_view className() const override { return "PhotoGridViewController"; }

    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath) override;

    void photoTapped(UITapGestureRecognizer& tap);
    void cancelPressed();

    // Once read; empty before.
    const std::vector<PhotoFile>& photos() const { return photos_; }
    bool hasListed() const { return listed_; }
    const std::shared_ptr<UITableView>& gridView() const { return grid_; }
    // The thumbnail views of the rows in view, with the index of the photo each shows as its tag
    // (-1 for an empty place).
    std::vector<std::shared_ptr<UIImageView>> visibleThumbnailViews();

    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    void listed(std::vector<PhotoFile> photos);
    void showThumbnail(const std::shared_ptr<UIImageView>& view, int index);

    std::shared_ptr<UITableView> grid_;
    std::vector<PhotoFile> photos_;
    bool listed_ = false;
};

}  // namespace platform
