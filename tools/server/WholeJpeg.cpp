#include "server/WholeJpeg.h"

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h, which it needs

namespace refserver {

namespace {

// Encoders write about ten scans; a hundred leaves room for any of them.
constexpr int mostScans = 100;

struct Reading {
    jpeg_error_mgr errors;  // first: libjpeg hands back its address as the error manager's
    jpeg_progress_mgr progress;
    std::jmp_buf stop;
};

Reading& readingOf(j_common_ptr info) { return *reinterpret_cast<Reading*>(info->err); }

bool damagesThePicture(int warning) {
    switch (warning) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void stop(j_common_ptr info) { std::longjmp(readingOf(info).stop, 1); }

void stopAtDamage(j_common_ptr info, int level) {
    if (level < 0 && damagesThePicture(info->err->msg_code)) {
        stop(info);
    }
}

void stopAtTooManyScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > mostScans) {
        stop(info);
    }
}

// Holds nothing that needs destroying besides libjpeg's own objects, which a jump out of libjpeg
// leaves to jpeg_destroy_decompress (safe on a zeroed, never created object too).
bool readsWhole(const unsigned char* bytes, unsigned long size, Reading& reading, jpeg_decompress_struct& info) {
    if (setjmp(reading.stop) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    reading.progress.progress_monitor = stopAtTooManyScans;
    info.progress = &reading.progress;
    jpeg_mem_src(&info, bytes, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool jpegReadsWhole(std::string_view bytes) {
    Reading reading{};
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = stop;
    reading.errors.emit_message = stopAtDamage;
    const bool whole = readsWhole(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), reading, info);
    jpeg_destroy_decompress(&info);
    return whole;
}

}  // namespace refserver
