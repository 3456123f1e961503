#pragma once

#include <compare>

namespace platform {

// A row of a table: its section and its row within the section, both from 0.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section = 0) { return {section, row}; }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace platform
