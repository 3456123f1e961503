// velorin-brow-quality: how believable the reference server's brow removal and rendering are.
//   velorin-brow-quality [--templates DIR] [--shape-predictor FILE] [--brisque DIR] [--template ID]
//                        [--figures DIR] PHOTO...
// For every frontal face of every photo that the app's face check could keep (80 pixels wide or more)
// it removes the brows (density 0.00), renders the template in black at density 1.00 and prints one
// row of a Markdown table: texture kept, seam, darkness of the brow band before and after, and the
// natural-image score of the brow crop for the photo and both results. With --figures it writes, per
// face, the brow crop of the photo, density 0, black at density 1 and brown at 0.5 side by side.

#include "quality/BrowQuality.h"
#include "server/BrowRemoval.h"
#include "server/BrowRenderer.h"
#include "server/BrowTemplates.h"
#include "server/FaceLandmarker.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using refserver::FaceLandmarks;

// Faces whose jaw-to-jaw width (faceWidth) is under this are counted as left out and not measured.
constexpr double smallestFaceWidth = 80.0;  // pixels: the app's face check finds no smaller face
// Example: nose distances of 40 and 60 along the face pass, since 40 ≥ 0.5 × 60 = 30; distances of
// 25 and 75 fail.
constexpr double frontalBalance = 0.5;      // the nose's distances to both cheeks differ at most this much
// Every crop of a figure is scaled to this height, so pictures of any size line up side by side.
constexpr int figureHeight = 240;

// Defaults used when a flag is absent; templates comes from the macro VELORIN_SERVER_TEMPLATES,
// which the build must define.
struct Options {
    std::string templates = VELORIN_SERVER_TEMPLATES;
    std::string shapePredictor = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
    std::string brisque = "/usr/share/opencv4/quality";
    std::string templateId = "B004";
    // Empty means no figures are written.
    std::string figures;
    std::vector<std::string> photos;
};

// A flag takes the next argument as its value. A flag given last without a value, or any unknown
// argument starting with "--", fails the parse; every other argument is a photo. Success also
// needs at least one photo.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--templates" && hasValue) {
            options.templates = argv[++i];
        } else if (argument == "--shape-predictor" && hasValue) {
            options.shapePredictor = argv[++i];
        } else if (argument == "--brisque" && hasValue) {
            options.brisque = argv[++i];
        } else if (argument == "--template" && hasValue) {
            options.templateId = argv[++i];
        } else if (argument == "--figures" && hasValue) {
            options.figures = argv[++i];
        } else if (argument.starts_with("--")) {
            return false;
        } else {
            options.photos.emplace_back(argument);
        }
    }
    return !options.photos.empty();
}

// Distance between landmarks 0 and 16, the two ends of the jaw line in the 68-point scheme of the
// default shape predictor.
double faceWidth(const FaceLandmarks& landmarks) { return cv::norm(landmarks[16] - landmarks[0]); }

// Projects the nose tip's (landmark 30) offsets from both jaw ends onto the jaw-to-jaw direction;
// a face turned aside brings the nose much nearer one end.
bool isFrontal(const FaceLandmarks& landmarks) {
    const cv::Point2f across = landmarks[16] - landmarks[0];
    const double toLeft = std::abs((landmarks[30] - landmarks[0]).dot(across));
    const double toRight = std::abs((landmarks[16] - landmarks[30]).dot(across));
    return std::min(toLeft, toRight) >= frontalBalance * std::max(toLeft, toRight);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A score beside the photo's: as a ratio, and in points, which say more where the photo scores near 0.
std::string againstPhoto(double score, double photoScore) {
    char text[64];
    // The ratio is printed only for a positive photo score, so there is no division by zero or
    // flipped sign; example: 24.0 against 20.0 gives "24.0 (1.20x, +4.0)".
    if (photoScore > 0) {
        std::snprintf(text, sizeof text, "%.1f (%.2fx, %+.1f)", score, score / photoScore, score - photoScore);
    } else {
        std::snprintf(text, sizeof text, "%.1f (%+.1f)", score, score - photoScore);
    }
    return text;
}

// Scales the same crop of each picture to figureHeight and joins them left to right with 4-pixel
// white strips; the last strip is popped so none trails. hconcat needs equal heights and types, so
// the pictures must share size and a three-channel 8-bit type.
cv::Mat figureOf(const std::vector<cv::Mat>& pictures, cv::Rect crop) {
    std::vector<cv::Mat> crops;
    const double scale = double(figureHeight) / crop.height;
    for (const cv::Mat& picture : pictures) {
        cv::Mat resized;
        // Area averaging when shrinking, cubic interpolation when enlarging.
        cv::resize(picture(crop), resized, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
        crops.push_back(resized);
        crops.push_back(cv::Mat(resized.rows, 4, CV_8UC3, cv::Scalar(255, 255, 255)));
    }
    crops.pop_back();
    cv::Mat figure;
    cv::hconcat(crops, figure);
    return figure;
}

// Bundles what every face needs: built once in main and passed by const reference to measureFace.
struct Tools {
    refserver::FaceLandmarker landmarker;
    refserver::BrowTemplates templates;
    browquality::NaturalImageScore score;
    const refserver::BrowTemplate* brow;
};

// Removes the brows, renders the template in black at density 1 over the browless picture, times
// both steps and prints one table row. The measures use regions drawn from the photo's landmarks,
// and the three BRISQUE scores judge the same crop.
void measureFace(const Tools& tools, const Options& options, const std::string& photoPath, const cv::Mat& photo,
                 const FaceLandmarks& landmarks, int faceNumber) {
    const auto removalStart = std::chrono::steady_clock::now();
    const cv::Mat browless = refserver::removeBrows(photo, landmarks);
    const double removalMs = millisecondsSince(removalStart);
    const auto renderStart = std::chrono::steady_clock::now();
    const cv::Mat black =
        refserver::renderTryOn(photo, browless, landmarks, *tools.brow, {refserver::BrowColour::Black, 1.0}).result;
    const double renderMs = millisecondsSince(renderStart);

    const browquality::MeasureRegions regions = browquality::measureRegions(photo, landmarks);
    const cv::Mat changed = browquality::changedRegion(photo, browless);
    const cv::Rect crop = browquality::browCrop(photo.size(), landmarks);
    const double scorePhoto = tools.score.of(photo(crop));
    const double scoreBrowless = tools.score.of(browless(crop));
    const double scoreBlack = tools.score.of(black(crop));
    const std::string name = std::filesystem::path(photoPath).stem().string();
    // Columns follow main's header: name and face number, width, texture kept, seam, brow darkness
    // of the photo and of the browless picture, the three scores, then the two times.
    std::printf("| %s #%d | %.0f | %.2f | %.2f | %+.3f | %+.3f | %.1f | %s | %s | %.0f | %.0f |\n", name.c_str(),
                faceNumber, faceWidth(landmarks), browquality::textureKept(browless, changed, regions, landmarks),
                browquality::seam(browless, changed, landmarks), browquality::browDarkness(photo, regions),
                browquality::browDarkness(browless, regions), scorePhoto,
                againstPhoto(scoreBrowless, scorePhoto).c_str(), againstPhoto(scoreBlack, scorePhoto).c_str(),
                removalMs, renderMs);

    if (!options.figures.empty()) {
        // The brown rendering at 0.5 is made only for the figure, after the timings, so it adds to
        // no measured time.
        const cv::Mat brown =
            refserver::renderTryOn(photo, browless, landmarks, *tools.brow, {refserver::BrowColour::Brown, 0.5}).result;
        const std::string out = options.figures + "/" + name + "-" + std::to_string(faceNumber) + ".png";
        if (!cv::imwrite(out, figureOf({photo, browless, black, brown}, crop))) {
            std::fprintf(stderr, "velorin-brow-quality: cannot write %s\n", out.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: velorin-brow-quality [--templates DIR] [--shape-predictor FILE] [--brisque DIR] "
                     "[--template ID] [--figures DIR] PHOTO...\n");
        return 2;
    }
    // All three loaders run before any failure is reported; the message names the first that
    // failed, in the order shape predictor, templates, BRISQUE files.
    auto landmarker = refserver::FaceLandmarker::load(options.shapePredictor);
    std::string error;
    auto templates = refserver::BrowTemplates::load(options.templates, error);
    auto score = browquality::NaturalImageScore::load(options.brisque);
    if (!landmarker || !templates || !score) {
        std::fprintf(stderr, "velorin-brow-quality: cannot load %s\n",
                     !landmarker  ? options.shapePredictor.c_str()
                     : !templates ? error.c_str()
                                  : (options.brisque + "/brisque_*_live.yml").c_str());
        return 1;
    }
    Tools tools{std::move(*landmarker), std::move(*templates), std::move(*score), nullptr};
    // find is called on tools.templates, the object moved into tools, so the pointer refers to
    // templates that live for the rest of main.
    tools.brow = tools.templates.find(options.templateId);
    if (tools.brow == nullptr) {
        std::fprintf(stderr, "velorin-brow-quality: no template %s\n", options.templateId.c_str());
        return 1;
    }

    // The thresholds in brackets are labels for whoever reads the table; no code here checks them.
    std::printf(
        "| face | width px | texture kept (>= 0.7) | seam (<= 1.3) | brow darkness, photo | "
        "brow darkness, density 0 (within 5 %%) | BRISQUE photo | BRISQUE density 0 (<= 1.15x) | "
        "BRISQUE black 1.00 (<= 1.15x) | removal ms | render ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    int skipped = 0;
    for (const std::string& path : options.photos) {
        // An unreadable photo is reported and skipped; it does not count among the left-out faces.
        const cv::Mat photo = cv::imread(path, cv::IMREAD_COLOR);
        if (photo.empty()) {
            std::fprintf(stderr, "velorin-brow-quality: cannot read %s\n", path.c_str());
            continue;
        }
        int faceNumber = 0;
        for (const FaceLandmarks& landmarks : tools.landmarker.findAll(photo)) {
            // Counted before the filter, so face numbers follow findAll's order and skipped faces
            // leave gaps.
            ++faceNumber;
            if (faceWidth(landmarks) < smallestFaceWidth || !isFrontal(landmarks)) {
                ++skipped;
                continue;
            }
            measureFace(tools, options, path, photo, landmarks, faceNumber);
        }
    }
    // skipped counts faces across all photos, not photos.
    std::printf("\n%d faces left out: narrower than %.0f pixels or turned aside.\n", skipped, smallestFaceWidth);
    return 0;
}
