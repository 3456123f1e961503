#pragma once

#include "server/FaceMeasures.h"
#include "server/TemplateTable.h"

#include <string>
#include <vector>

namespace refserver {

// How far a face is from the one a template suits: 0 for a perfect match, about 1 for each step of
// face proportion or brow height that a person would notice.
double fitDistance(const TemplateProfile& profile, const FaceMeasures& measures);

// The gender's template ids, closest fit first; equal fits keep the table's order.
std::vector<std::string> rankTemplates(Gender gender, const FaceMeasures& measures);

// The upload answer's "recommend": the best few of the ranked ids run together.
std::string recommendation(const std::vector<std::string>& ranked);

// The makeover answer's "scoreAfter": "0." and two digits, from 0.60 (far) towards 0.99 (perfect).
std::string scoreText(double distance);

}  // namespace refserver
