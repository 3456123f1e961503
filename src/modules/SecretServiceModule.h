#pragma once

#include <optional>
#include <string>

// The entries of the module on libsecret and GIO, which keeps texts in the desktop session's Secret
// Service. Each call blocks on the session bus; a failure answers false and the service's reason in
// `failure`. Never throws.
#define VELORIN_SECRET_SERVICE_ENTRY extern "C" __attribute__((visibility("default")))

// Whether the session bus has a Secret Service running now.
VELORIN_SECRET_SERVICE_ENTRY bool velorinSecretServiceRunning();
// The text kept under the access group and identifier, or nothing in `text` when there is none.
VELORIN_SECRET_SERVICE_ENTRY bool velorinLookUpSecret(const char* accessGroup, const char* identifier,
                                                      std::optional<std::string>* text, std::string* failure);
// Keeps the text in the default collection under that label, replacing an earlier one.
VELORIN_SECRET_SERVICE_ENTRY bool velorinStoreSecret(const char* accessGroup, const char* identifier, const char* label,
                                                     const char* text, std::string* failure);
