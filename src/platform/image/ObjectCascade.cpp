/*
 * Loads the object detection module once and reads cascade files through its reader.
 */
#include "platform/image/ObjectCascade.h"

#include "modules/ObjectCascadeModule.h"
#include "platform/runtime/LoadableModule.h"

namespace platform {

std::unique_ptr<ObjectCascade> loadObjectCascade(const std::string& path) {
    // Function-local statics: the module is loaded and its reader looked up on the first call
    // only.
    static LoadableModule objectDetection(VELORIN_OBJECT_CASCADE_MODULE, "look for faces in a photo");
    static auto* const read = objectDetection.function<decltype(velorinReadObjectCascade)>("velorinReadObjectCascade");
    if (read == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<ObjectCascade>(read(path.c_str()));
}

}  // namespace platform
