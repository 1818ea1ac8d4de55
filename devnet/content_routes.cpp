// Ordinals content by inscription id, and the maker's download page, which
// names the current build in the words the game's update check reads.
#include <cstdio>

#include "devnet/directory.h"
#include "devnet/http_util.h"
#include "devnet/routes.h"

namespace devnet {
namespace {

// The build number is divided by 1000 and shown with three decimals: 1234 becomes "1.234" and 5
// becomes "0.005".
std::string BuildText(int build) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", build / 1000.0);
    return text;
}

// The same version text appears in the visible label and in the archive's file name, so the two
// always agree.
std::string DownloadPage(int build) {
    const std::string version = BuildText(build);
    return "<!DOCTYPE html>\n"
           "<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Wyrmstrike &ndash; download</title></head>\n"
           "<body>\n<h1>Wyrmstrike</h1>\n"
           "<p>Current build: <strong>Version " +
           version +
           "</strong></p>\n"
           "<p><a href=\"/download/wyrmstrike/wyrmstrike-" +
           version + "-linux-x86_64.tar.gz\">Download for Linux</a></p>\n</body>\n</html>\n";
}

}  // namespace

void AddContentRoutes(httplib::Server& server, Service& service) {
    // The pattern captures a single path segment, so ids containing '/' do not match this route.
    server.Get("/content/([^/]+)", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::optional<Content> content = GetContent(service.store, req.matches[1].str());
        if (!content) return SendError(res, 404, "unknown inscription");
        res.status = 200;
        // The body is sent with the media type stored alongside it.
        res.set_content(reinterpret_cast<const char*>(content->body.data()), content->body.size(), content->type);
    });
    server.Get("/download/wyrmstrike", [&service](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        // The build is read from settings on each request.
        res.set_content(DownloadPage(service.settings.downloadBuild), "text/html; charset=utf-8");
    });
}

}  // namespace devnet
