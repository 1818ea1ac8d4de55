// libcurl's process-wide set-up: once in main before any worker starts, and
// the clean-up after the last request has finished.
#pragma once

namespace net {

// Initialises libcurl with every global feature. Returns false when libcurl
// could not start; requests will then fail with "curl init failed" or
// libcurl's own text.
bool InitHttpClient();

// Releases what InitHttpClient set up. No request may be running.
void CleanupHttpClient();

}  // namespace net
