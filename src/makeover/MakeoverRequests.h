#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/ParameterTable.h"
#include "platform/net/FormDataRequest.h"
#include "platform/net/HttpRequest.h"
#include "platform/values/Value.h"

namespace velorin {

// The requests of the makeover exchanges, configured for the place that sends them and not started.
// Each screen is the delegate of its own requests and tells them apart by these tags. Cookie
// persistence stays on: the server recognises the makeover by the cookies of its answers.

namespace UploadScreenTag {
inline constexpr int photoUpload = 1;
inline constexpr int makeover = 2;
inline constexpr int resultImage = 3;
}  // namespace UploadScreenTag

namespace ResultScreenTag {
inline constexpr int makeover = 1;
inline constexpr int resultImage = 2;
inline constexpr int browLineImage = 3;
}  // namespace ResultScreenTag

// The answers to the form requests (a JSON object or a path) are a few kilobytes; one past this size
// fails like a broken connection. A larger one would be held and read on the main thread, and its
// "recommend" could cut into millions of template ids.
inline constexpr std::uint64_t kTextAnswerMaxBytes = 1u << 20;

// The advice screen's two course pictures, each asked for by path first, then fetched.
enum class CoursePicture { BrowHead, BrowTail };
int coursePathTag(CoursePicture picture);
int coursePictureTag(CoursePicture picture);

// The upload's file name: the user id followed by the hardware model in parentheses.
std::string uploadFileName(std::string_view userId, std::string_view model);

// The form requests go to an address of the table's "URL" map and are nothing when it has none.

// POST to "upLoadImageURL", multipart: "sex" ("woman" for womanManFlag 0, else "man"), then
// "upfile", the JPEG bytes named by uploadFileName. Tag 1, 20 s, one retry, a fresh connection.
std::shared_ptr<platform::FormDataRequest> makePhotoUploadRequest(const ParameterTable& table,
                                                                  std::int64_t womanManFlag,
                                                                  platform::Bytes jpeg, std::string_view userId,
                                                                  std::string_view model);

// The upload screen's makeover request. POST to "makeUpURLnew", URL-encoded: "templateID",
// "browSize", "density", "color" of the brow settings; a key that is missing (or holds no text) is
// sent as "NJ001" for a man or "B004" for a woman, "M", "0.7" and "black". Tag 2, 20 s, one retry,
// a fresh connection.
std::shared_ptr<platform::FormDataRequest> makeUploadScreenMakeoverRequest(const ParameterTable& table,
                                                                           const platform::Map& browAdjustKeys,
                                                                           std::int64_t womanManFlag);

// The result screen's makeover request. POST to "makeUpURLnew", URL-encoded: "density",
// "templateID", "color", "browSize" of the brow settings; a key that is missing (or holds no text)
// is left out of the form. Tag 1, 20 s, one retry, a fresh connection.
std::shared_ptr<platform::FormDataRequest> makeResultScreenMakeoverRequest(const ParameterTable& table,
                                                                           const platform::Map& browAdjustKeys);

// POST to "makeUpBrowCourse", URL-encoded: "trans_data" is "bheadURL" or "btailURL". Tag 20 or 30,
// 60 s, the client's defaults otherwise.
std::shared_ptr<platform::FormDataRequest> makeCoursePathRequest(const ParameterTable& table, CoursePicture picture);

// The image requests GET an address made by resultImageAddress or pathImageAddress.

// Tag 3, 20 s, no retry, a fresh connection.
std::shared_ptr<platform::HttpRequest> makeUploadScreenResultImageRequest(std::string address);
// Tag 2, 30 s, one retry, a fresh connection.
std::shared_ptr<platform::HttpRequest> makeResultScreenResultImageRequest(std::string address);
// Tag 3, 30 s, one retry, a fresh connection.
std::shared_ptr<platform::HttpRequest> makeBrowLineImageRequest(std::string address);
// Tag 2 or 3, the client's defaults otherwise.
std::shared_ptr<platform::HttpRequest> makeCoursePictureRequest(std::string address, CoursePicture picture);

}  // namespace velorin
