/*
 * Thin wrappers over libcurl's global init and cleanup.
 */
#include "net/http_global.h"

#include <curl/curl.h>

namespace net {

bool InitHttpClient() { return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; }

void CleanupHttpClient() { curl_global_cleanup(); }

}  // namespace net
