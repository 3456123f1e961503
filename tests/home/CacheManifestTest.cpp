/*
 * Feeds manifest texts to analyseCache and checks the version it reads and the listed files in
 * order, with one named case per input. A carriage return stays in the version and keeps "CACHE:"
 * from opening the list, and lines of one or two characters are skipped. A "#v" line gives the
 * version wherever it stands, and the last one wins. Inside an open list every longer line is
 * listed, comments and "CACHE:" included. "NETWORK:" closes the list and "CACHE:" reopens it, and
 * text with no manifest gives "0" and no files.
 */
#include "home/CacheManifest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velorin {
namespace {

using Names = std::vector<std::string>;

struct ManifestCase {
    const char* name;
    const char* text;
    const char* version;
    Names files;
};

class ManifestReading : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestReading, GivesTheVersionAndTheListedFilesInOrder) {
    const CacheManifest manifest = analyseCache(GetParam().text);
    EXPECT_EQ(manifest.httpVersion, GetParam().version);
    EXPECT_EQ(manifest.updateFile, GetParam().files);
}

// Each generated test name ends with the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestReading,
    ::testing::Values(
        ManifestCase{"Plain", "CACHE MANIFEST\n#v1.2\nCACHE:\nstyle.css\nimg/a/b.png\nNETWORK:\n*\n", "1.2",
                     {"style.css", "img/a/b.png"}},
        ManifestCase{"CarriageReturnsKeepCacheFromOpeningTheList", "CACHE MANIFEST\r\n#v2\r\nCACHE:\r\nstyle.css\r\n",
                     "2\r", {}},
        ManifestCase{"LinesOfOneOrTwoCharactersAreNeverListed", "CACHE:\nab\nc\nabc\n", "0", {"abc"}},
        ManifestCase{"VersionLineInsideTheListIsBothVersionAndName", "CACHE:\n#v3.0\nx.css\n", "3.0", {"#v3.0", "x.css"}},
        ManifestCase{"CommentInsideTheListIsListed", "CACHE:\n# a comment\n", "0", {"# a comment"}},
        ManifestCase{"LaterVersionLineWins", "#v1\n#v 4.5 \n", " 4.5 ", {}},
        ManifestCase{"NetworkClosesAndCacheReopens", "CACHE:\naaa\nNETWORK:\nbbb\nCACHE:\nccc\n", "0", {"aaa", "ccc"}},
        ManifestCase{"CacheWhileOpenIsListedLikeAnyLine", "CACHE:\nCACHE:\naaa\n", "0", {"CACHE:", "aaa"}},
        ManifestCase{"LastLineWithoutLineFeedCounts", "CACHE:\nlast.png", "0", {"last.png"}},
        ManifestCase{"AnErrorPageIsNoManifest", "<html><body>Not Found</body></html>", "0", {}},
        ManifestCase{"Empty", "", "0", {}}),
    [](const ::testing::TestParamInfo<ManifestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin
