/*
 * Tests jpegReadsWhole, which judges from the bytes alone whether a JPEG decodes completely. Whole
 * baseline and progressive files must pass, and so must a file missing its end marker. Files cut
 * short, a file damaged mid-scan, a PNG, and a progressive file with one scan per coefficient must
 * fail. The odd files are built here from the astronaut fixture; the last is written with libjpeg
 * directly so that its scan script can be set.
 */
#include "server/WholeJpeg.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace servertest;

std::string astronaut() { return fixtureBytes("astronaut.jpg"); }

std::string progressiveAstronaut() {
    std::vector<unsigned char> bytes;
    // Re-encodes the decoded fixture with OpenCV's progressive flag, so the picture matches the
    // baseline case.
    cv::imencode(".jpg", decoded(astronaut()), bytes, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    return std::string(bytes.begin(), bytes.end());
}

// A progressive JPEG with a scan for each coefficient of each component: valid, and one pass over
// the picture per scan.
std::string scanPerCoefficient() {
    cv::Mat rgb;
    // OpenCV decodes to BGR while libjpeg is told JCS_RGB below, so the channels are swapped
    // first.
    cv::cvtColor(decoded(astronaut()), rgb, cv::COLOR_BGR2RGB);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(rgb.cols);
    info.image_height = JDIMENSION(rgb.rows);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults resets scan_info, so it runs after in_color_space is set and before the
    // custom scan script is installed.
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    // The first scan carries the DC coefficient of all three components together.
    scans.push_back(jpeg_scan_info{3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int component = 0; component < 3; ++component) {
        // Then comes one AC scan per component for each coefficient 1 to 63: 3 × 63 = 189 scans,
        // or 190 in all.
        for (int coefficient = 1; coefficient < 64; ++coefficient) {
            scans.push_back(jpeg_scan_info{1, {component, 0, 0, 0}, coefficient, coefficient, 0, 0});
        }
    }
    // libjpeg reads the script through this pointer while compressing, so scans must stay alive
    // until jpeg_finish_compress.
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Hands over one row at a time; rgb is 8-bit with three channels, matching
        // input_components.
        JSAMPROW row = rgb.ptr(int(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(memory), size);
    // libjpeg allocates the memory destination's buffer with malloc, so the bytes are copied out
    // before std::free releases it.
    std::free(memory);
    return bytes;
}

// Truncates toward zero: 1000 bytes at 0.95 keep 950.
std::string cutTo(std::string bytes, double share) { return bytes.substr(0, std::size_t(double(bytes.size()) * share)); }

struct JpegCase {
    const char* name;
    std::string (*bytes)();
    bool whole;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

class JpegWholeness : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegWholeness, IsToldFromTheBytes) { EXPECT_EQ(refserver::jpegReadsWhole(GetParam().bytes()), GetParam().whole); }

INSTANTIATE_TEST_SUITE_P(
    Files, JpegWholeness,
    testing::Values(
        JpegCase{"Baseline", &astronaut, true},
        JpegCase{"Progressive", &progressiveAstronaut, true},
        // Some writers leave the end marker out; the picture is all there.
        JpegCase{"WithoutItsEndMarker",
                 [] {
                     std::string bytes = astronaut();
                     // Drops the final two bytes, where the end marker sits.
                     bytes.resize(bytes.size() - 2);
                     return bytes;
                 },
                 true},
        JpegCase{"CutShortAtHalf", [] { return cutTo(astronaut(), 0.5); }, false},
        JpegCase{"CutShortNearItsEnd", [] { return cutTo(astronaut(), 0.95); }, false},
        JpegCase{"ProgressiveCutShort", [] { return cutTo(progressiveAstronaut(), 0.7); }, false},
        JpegCase{"DamagedInItsScan",
                 [] {
                     std::string bytes = astronaut();
                     // Flips 200 bytes starting 60% of the way into the file, which lands inside
                     // the entropy-coded data.
                     for (std::size_t at = bytes.size() * 6 / 10; at < bytes.size() * 6 / 10 + 200; ++at) {
                         bytes[at] = char(bytes[at] ^ 0x5A);
                     }
                     return bytes;
                 },
                 false},
        JpegCase{"ScanPerCoefficient", &scanPerCoefficient, false},
        JpegCase{"NoJpeg", [] { return fixtureBytes("astronaut.png"); }, false}),
    [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

}  // namespace
