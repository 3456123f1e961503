/*
 * Loads the brow templates described by templates.json in a folder. For each template id that
 * templateProfiles names, women's first and then men's, it reads that entry's five spine points
 * and mask file, derives the shape and hair flow, and stores the template by id. Any missing
 * entry, malformed entry or unreadable mask stops the whole load and leaves a message in `error`.
 * find and all then hand out pointers into the stored templates.
 */
#include "server/BrowTemplates.h"

#include "server/BrowHairGrain.h"

#include "server/TemplateTable.h"

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <sstream>

namespace refserver {

namespace {

// The file is read in binary so the text reaches the JSON parser byte for byte.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The spine must be exactly five [x, y] pairs of numbers. Four points, or a coordinate given as a
// string, gives nothing.
std::optional<std::array<cv::Point2f, 5>> spineFrom(const nlohmann::json& entry) {
    const auto spine = entry.find("spine");
    if (spine == entry.end() || !spine->is_array() || spine->size() != 5) {
        return std::nullopt;
    }
    std::array<cv::Point2f, 5> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const nlohmann::json& point = (*spine)[i];
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) {
            return std::nullopt;
        }
        points[i] = cv::Point2f(point[0].get<float>(), point[1].get<float>());
    }
    return points;
}

std::optional<BrowTemplate> loadOne(const std::string& folder, const nlohmann::json& table, std::string_view id,
                                    std::string& error) {
    const auto entry = table.find(std::string(id));
    if (entry == table.end() || !entry->is_object()) {
        error = "no entry for template " + std::string(id);
        return std::nullopt;
    }
    const auto spine = spineFrom(*entry);
    const auto file = entry->find("file");
    if (!spine || file == entry->end() || !file->is_string()) {
        error = "malformed entry for template " + std::string(id);
        return std::nullopt;
    }
    BrowTemplate brow;
    brow.id = id;
    brow.spine = *spine;
    brow.shape = browShape(brow.spine, {1, 0}, {0, -1});
    brow.mask = cv::imread(folder + "/" + file->get<std::string>(), cv::IMREAD_GRAYSCALE);
    if (brow.mask.empty()) {
        error = "cannot read the mask of template " + std::string(id);
        return std::nullopt;
    }
    brow.hairFlow = hairFlowOf(brow.mask);
    return brow;
}

}  // namespace

std::optional<BrowTemplates> BrowTemplates::load(const std::string& folder, std::string& error) {
    const auto text = readText(folder + "/templates.json");
    if (!text) {
        error = "cannot read " + folder + "/templates.json";
        return std::nullopt;
    }
    // With exceptions off, bad JSON is marked as discarded instead of throwing, so it is reported
    // through `error` like every other fault.
    const nlohmann::json manifest = nlohmann::json::parse(*text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("templates") ||
        !manifest["templates"].is_object()) {
        error = "malformed " + folder + "/templates.json";
        return std::nullopt;
    }
    BrowTemplates templates;
    // An id listed under both genders is loaded twice, and emplace keeps the first copy.
    for (const Gender gender : {Gender::Woman, Gender::Man}) {
        for (const TemplateProfile& profile : templateProfiles(gender)) {
            auto brow = loadOne(folder, manifest["templates"], profile.id, error);
            // `error` already holds loadOne's message, which names the template.
            if (!brow) {
                return std::nullopt;
            }
            templates.templates_.emplace(brow->id, std::move(*brow));
        }
    }
    return templates;
}

// Returns null for an unknown id.
const BrowTemplate* BrowTemplates::find(std::string_view id) const {
    const auto found = templates_.find(id);
    return found == templates_.end() ? nullptr : &found->second;
}

std::vector<const BrowTemplate*> BrowTemplates::all() const {
    std::vector<const BrowTemplate*> every;
    for (const auto& [id, brow] : templates_) {
        every.push_back(&brow);
    }
    return every;
}

}  // namespace refserver
