#pragma once

#include "platform/image/ObjectCascade.h"

// The entry of the module on OpenCV's object detection: the cascade of a file, or null when it
// holds none. Never throws.
extern "C" __attribute__((visibility("default"))) platform::ObjectCascade* velorinReadObjectCascade(const char* path);
