#include <cstdio>

#include "config/loadParameterPlist.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"

int main() {
    const auto parameters = velorin::loadParameterPlist::loadParameter();
    if (!parameters) {
        platform::systemLog("the configuration resource is missing or unreadable in " +
                            platform::Bundle::main().resourcePath());
        return 1;
    }
    std::printf("Velorin %s\nresources: %s\ndata: %s\n",
                platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").c_str(),
                platform::Bundle::main().resourcePath().c_str(), platform::AppFolders::dataRoot().c_str());
    return 0;
}
