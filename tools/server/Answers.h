#pragma once

#include "server/Advice.h"

#include <string>

namespace refserver {

// The JSON bodies as the app reads them. Every answer carries all of its fields; a refusal has
// "header" "fail" and empty values.

struct UploadAccepted {
    std::string sessionId;
    std::string newFileUrl;
    std::string externalLink;
    std::string recommend;
};

std::string uploadAnswer(const UploadAccepted& upload);
std::string uploadRefusal(const std::string& reason);

struct MakeUpAccepted {
    std::string resultUrl;
    std::string scoreAfter;
    std::string browLineUrl;
    Advice advice;
};

std::string makeUpAnswer(const MakeUpAccepted& makeUp);
std::string makeUpRefusal();

}  // namespace refserver
