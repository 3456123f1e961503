/*
 * Turns the upload's status and body into an UploadAnswer: readJsonAnswer supplies the verdict and
 * fields, and only an accepted answer is read further for the picture id, external link and
 * recommended template ids; a field without text leaves its part empty.
 */
#include "makeover/UploadAnswer.h"

namespace velorin {

namespace {

constexpr std::size_t kPictureIdLength = 64;
constexpr std::size_t kCharactersAfterPictureId = 4;

// Copies the field's text, or gives nothing when the field holds no text.
std::optional<std::string> textField(const platform::Map& fields, std::string_view key) {
    const std::string* text = fields.get(key).text();
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

UploadAnswer readUploadAnswer(int statusCode, std::string_view body, std::int64_t womanManFlag) {
    JsonAnswer json = readJsonAnswer(statusCode, body);
    UploadAnswer answer{json.verdict, std::move(json.fields), std::nullopt, std::nullopt, {}};
    if (answer.verdict != AnswerVerdict::Accepted) {
        return answer;
    }
    if (const std::optional<std::string> newFileURL = textField(answer.fields, "newFileURL")) {
        answer.pictureId = pictureIdFromNewFileURL(*newFileURL);
    }
    answer.externalLink = textField(answer.fields, "externalLink");
    if (const std::optional<std::string> recommend = textField(answer.fields, "recommend")) {
        answer.recommendedTemplateIds = templateIdsFromRecommend(*recommend, womanManFlag);
    }
    return answer;
}

std::optional<std::string> pictureIdFromNewFileURL(std::string_view newFileURL) {
    // Example: a 70-character URL yields characters 2 through 65 (counting from 0), and 67
    // characters or fewer yield nothing.
    if (newFileURL.size() < kPictureIdLength + kCharactersAfterPictureId) {
        return std::nullopt;
    }
    return std::string(newFileURL.substr(newFileURL.size() - kCharactersAfterPictureId - kPictureIdLength,
                                         kPictureIdLength));
}

std::vector<std::string> templateIdsFromRecommend(std::string_view recommend, std::int64_t womanManFlag) {
    const std::size_t idLength = womanManFlag != 0 ? 5 : 4;
    std::vector<std::string> ids;
    // The bound offset + idLength <= size drops a short trailing piece: "12345678ab" with
    // 4-character ids gives "1234" and "5678".
    for (std::size_t offset = 0; offset + idLength <= recommend.size(); offset += idLength) {
        ids.emplace_back(recommend.substr(offset, idLength));
    }
    return ids;
}

}  // namespace velorin
