#include <gtest/gtest.h>

#include "makeover/UploadPreparation.h"
#include "platform/runtime/DispatchQueue.h"

namespace {

// A test process ends the upload preparations and background tasks its screens left running before
// its statics go, as the app's own end does: they would otherwise run beside the teardown.
class PreparationsEndFirst : public testing::Environment {
public:
    void TearDown() override {
        velorin::UploadPreparation::abandonAllAndWait();
        platform::DispatchQueue::global().waitUntilIdle();
    }
};

const testing::Environment* const kPreparationsEndFirst =
    testing::AddGlobalTestEnvironment(new PreparationsEndFirst);

}  // namespace
