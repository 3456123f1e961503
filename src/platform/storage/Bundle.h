#pragma once

#include <optional>
#include <string>

#include "platform/values/Value.h"

namespace platform {

// The app's resource bundle: a folder of resources (the source tree's "resources" unless the host
// sets another), with "Info.plist" as its information map.
class Bundle {
public:
    static Bundle& main();

    const std::string& resourcePath() const { return root_; }
    void setResourcePath(std::string root);

    // The path of the resource "<name>.<type>" (or "<name>" when the type is empty), searched in
    // the bundle's root and its sub-folders; nothing when it does not exist.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    // The path of a named image: "<name>@2x.png", "<name>.png", "<name>@2x.jpg", "<name>.jpg",
    // or the name itself when it carries an extension.
    std::optional<std::string> pathForImageNamed(const std::string& name) const;

    // The map read from "Info.plist"; empty when there is none.
    Map infoDictionary() const;
    std::string objectForInfoDictionaryKey(const std::string& key) const;

private:
    std::string root_;
};

}  // namespace platform
