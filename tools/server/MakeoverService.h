#pragma once

#include "server/BrowTemplates.h"
#include "server/CoursePictures.h"
#include "server/FaceLandmarker.h"
#include "server/PixelBudget.h"
#include "server/ResultStore.h"
#include "server/SessionStore.h"
#include "server/UploadForm.h"

#include <httplib.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>

namespace refserver {

struct MakeoverLimits {
    std::size_t maxPhotoBytes;
    std::size_t maxPhotoPixels;
    std::size_t decodingPixels;  // the pixels of the photos that uploads hold decoded at once
};

// The makeover peer of the app: photo upload, makeover, stored pictures, course pictures and the
// product page of the upload answer.
class MakeoverService {
public:
    static constexpr const char* uploadPath = "/makeover/upload";
    static constexpr const char* makeUpPath = "/makeover/makeup";
    static constexpr const char* coursePath = "/makeover/course";

    // `baseUrl` is this server's own address ("http://127.0.0.1:<port>"), for the product link.
    MakeoverService(const FaceLandmarker& landmarker, const BrowTemplates& templates, const CoursePictures& courses,
                    ResultStore store, SessionStore& sessions, MakeoverLimits limits, std::string baseUrl);

    void route(httplib::Server& server);

private:
    void upload(const std::variant<UploadForm, Refusal>& read, httplib::Response& response);
    void makeUp(const httplib::Request& request, httplib::Response& response);
    void course(const httplib::Request& request, httplib::Response& response);
    void storedFile(const httplib::Request& request, httplib::Response& response);
    void coursePicture(const httplib::Request& request, httplib::Response& response);

    // The result files this server has rendered and stored since it started.
    bool wasRendered(const std::string& resultFile) const;
    void noteRendered(const std::string& resultFile);

    const FaceLandmarker& landmarker_;
    const BrowTemplates& templates_;
    const CoursePictures& courses_;
    const ResultStore store_;
    SessionStore& sessions_;
    const MakeoverLimits limits_;
    PixelBudget decodingPixels_;
    const std::string baseUrl_;
    mutable std::mutex renderedMutex_;
    std::unordered_set<std::string> rendered_;
};

}  // namespace refserver
