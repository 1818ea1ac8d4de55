#include "devnet/server.h"

#include <chrono>
#include <thread>

#include "devnet/http_util.h"
#include "devnet/routes.h"

namespace devnet {
namespace {

constexpr char kAdminPrefix[] = "/devnet/";

// Faults never touch the administration paths, so a test can always clear them.
httplib::Server::HandlerResponse ApplyFault(Service& service, const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind(kAdminPrefix, 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    const std::optional<Fault> fault = TakeFault(service.faults, req.path, FaultStage::Request);
    if (!fault) return httplib::Server::HandlerResponse::Unhandled;
    switch (fault->kind) {
        case FaultKind::RateLimit:
            res.set_header("Retry-After", "1");
            SendError(res, 429, "rate limited");
            return httplib::Server::HandlerResponse::Handled;
        case FaultKind::HtmlError:
            res.status = fault->status;
            res.set_content(ErrorPage(fault->status), "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        case FaultKind::Delay:
            // Before the handler: a broadcast held this way has not reached
            // the ledger yet (accept_then_drop holds it after).
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
            break;
        case FaultKind::AcceptThenDrop:
        case FaultKind::MissingInputs:
        case FaultKind::WrongTxid:
            break;  // taken by the broadcast itself
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

httplib::Server::HandlerResponse ExplainError(const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    switch (res.status) {
        case 404:
            SendError(res, 404, "no such path");
            break;
        case 413:
            SendError(res, 413, "request body larger than " + std::to_string(kMaxBodyBytes) + " bytes");
            break;
        default:
            SendError(res, res.status, "request refused");
            break;
    }
    return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

base::Result<std::unique_ptr<httplib::SSLServer>> CreateServer(const std::string& certFile, const std::string& keyFile,
                                                               Service& service) {
    auto server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!server->is_valid()) {
        return base::Fail(base::ErrorKind::Unavailable, "cannot load the TLS certificate " + certFile);
    }
    server->set_payload_max_length(kMaxBodyBytes);
    // An idle kept-alive connection holds a worker until this runs out, and
    // a stop waits for every worker: keep it short.
    server->set_keep_alive_timeout(1);
    // Small request/answer pairs: without this every answer waits for the
    // client's delayed acknowledgement (tens of milliseconds on loopback).
    server->set_tcp_nodelay(true);
    server->set_pre_routing_handler(
        [&service](const httplib::Request& req, httplib::Response& res) { return ApplyFault(service, req, res); });
    server->set_error_handler(httplib::Server::HandlerWithResponse(ExplainError));
    server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        SendError(res, 500, "internal error");
    });
    AddExplorerRoutes(*server, service);
    AddArcRoutes(*server, service);
    AddPlatformRoutes(*server, service);
    AddContentRoutes(*server, service);
    AddAdminRoutes(*server, service);
    return server;
}

}  // namespace devnet
