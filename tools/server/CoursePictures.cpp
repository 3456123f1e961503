/*
 * Draws a head picture and a tail picture, once at construction, for every template that the
 * profile tables of both genders name and the loaded templates hold. It keeps them as PNG bytes
 * keyed by their URL path. drawCourse scales the template's mask onto a fixed 480 by 320 page,
 * inks the part being taught and fades the rest. It then places an eye from the brow's head and
 * tail and adds a guide line and hair arrows for that part. pictureAt only looks a path up.
 */
#include "server/CoursePictures.h"

#include "server/TemplateTable.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace refserver {

namespace {

const cv::Size pictureSize(480, 320);
const cv::Scalar paper(246, 244, 242);
const cv::Scalar faded(205, 200, 198);
const cv::Scalar ink(45, 55, 75);
const cv::Scalar guide(80, 140, 220);

constexpr double partShare = 0.3;  // of the brow, from its end

void drawEye(cv::Mat& picture, cv::Point centre, int width) {
    cv::ellipse(picture, centre, cv::Size(width / 2, width / 5), 0, 180, 360, faded, 2, cv::LINE_AA);
    cv::ellipse(picture, centre, cv::Size(width / 2, width / 7), 0, 0, 180, faded, 2, cv::LINE_AA);
    cv::circle(picture, centre, width / 8, faded, -1, cv::LINE_AA);
}

cv::Mat drawCourse(const BrowTemplate& brow, CoursePart part) {
    cv::Mat picture(pictureSize, CV_8UC3, paper);
    // The brow across the picture's upper half, head on the left.
    const double scale = 0.8 * pictureSize.width / brow.mask.cols;
    // Scales the mask so its width fills 80% of the page, then shifts it 10% of the width right
    // and 5% of the height down. onPicture uses the same matrix to place the spine points.
    const cv::Matx23d place(scale, 0, 0.1 * pictureSize.width, 0, scale, 0.05 * pictureSize.height);
    cv::Mat mask;
    cv::warpAffine(brow.mask, mask, place, pictureSize);

    const auto onPicture = [&](cv::Point2f p) { return cv::Point(cv::Point2d(place * cv::Vec3d(p.x, p.y, 1))); };
    const cv::Point head = onPicture(brow.spine[0]);
    const cv::Point tail = onPicture(brow.spine[4]);
    // With the head at x 60 and the tail at 420, the head part covers x below 168 and the tail
    // part x from 312 to the page's edge.
    const int partStart = part == CoursePart::Head ? 0 : int(head.x + (1.0 - partShare) * (tail.x - head.x));
    const int partEnd = part == CoursePart::Head ? int(head.x + partShare * (tail.x - head.x)) : pictureSize.width;

    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x) {
            // The warped mask is 0 outside the brow, so the paper shows there; elsewhere the pixel
            // blends towards ink inside the part and towards the faded grey outside it.
            const double alpha = mask.at<unsigned char>(y, x) / 255.0;
            const cv::Scalar tone = x >= partStart && x < partEnd ? ink : faded;
            cv::Vec3b& pixel = picture.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = cv::saturate_cast<unsigned char>(pixel[c] * (1 - alpha) + tone[c] * alpha);
            }
        }
    }

    // The two rules the pictures teach fix the eye: its inner corner lies straight below the brow's
    // head, its outer corner on the line from the nose wing to the brow's tail.
    const cv::Point2d noseWing(head.x - 0.05 * (tail.x - head.x), 0.98 * pictureSize.height);
    const double eyeLevel = 0.72 * pictureSize.height;
    const cv::Point2d toTail = cv::Point2d(tail) - noseWing;
    // Finds where the line from nose wing to tail crosses the eye's level. With the nose wing at y
    // 313.6, the eye at 230.4 and the tail at y 80, the point lies 0.356 of the way to the tail.
    const cv::Point2d outerCorner = noseWing + toTail * ((eyeLevel - noseWing.y) / toTail.y);
    const cv::Point2d innerCorner(head.x, eyeLevel);
    const int eyeWidth = int(outerCorner.x - innerCorner.x);
    drawEye(picture, cv::Point((innerCorner + outerCorner) * 0.5), eyeWidth);
    if (part == CoursePart::Head) {
        // innerCorner.x equals head.x, so this guide is a vertical line from below the eye to
        // above the brow's head.
        cv::line(picture, cv::Point(innerCorner) + cv::Point(0, 40), cv::Point(head.x, head.y - 50), guide, 2,
                 cv::LINE_AA);
        for (int i = 0; i < 3; ++i) {
            const cv::Point from(head.x + 14 + 24 * i, head.y + 14);
            cv::arrowedLine(picture, from, from + cv::Point(5, -30), ink, 2, cv::LINE_AA, 0, 0.25);
        }
    } else {
        cv::line(picture, cv::Point(noseWing), cv::Point(noseWing + toTail * 1.15), guide, 2, cv::LINE_AA);
        for (int i = 0; i < 3; ++i) {
            const cv::Point from(partStart + 4 + 22 * i, tail.y - 28 + 5 * i);
            cv::arrowedLine(picture, from, from + cv::Point(30, 6), ink, 2, cv::LINE_AA, 0, 0.25);
        }
    }
    return picture;
}

std::string pngBytes(const cv::Mat& picture) {
    std::vector<unsigned char> bytes;
    cv::imencode(".png", picture, bytes);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

CoursePictures::CoursePictures(const BrowTemplates& templates) {
    for (const Gender gender : {Gender::Woman, Gender::Man}) {
        for (const TemplateProfile& profile : templateProfiles(gender)) {
            const BrowTemplate* brow = templates.find(profile.id);
            if (brow == nullptr) {
                continue;
            }
            for (const CoursePart part : {CoursePart::Head, CoursePart::Tail}) {
                // An id listed for both genders keeps the picture emplaced first, since emplace
                // leaves an existing key alone.
                picturesByPath_.emplace(pathOf(profile.id, part), pngBytes(drawCourse(*brow, part)));
            }
        }
    }
}

std::string CoursePictures::pathOf(std::string_view templateId, CoursePart part) {
    return "/course/" + std::string(templateId) + (part == CoursePart::Head ? "/bhead.png" : "/btail.png");
}

std::optional<std::string> CoursePictures::pictureAt(std::string_view path) const {
    const auto found = picturesByPath_.find(path);
    if (found == picturesByPath_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace refserver
