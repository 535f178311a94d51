#pragma once

#include <memory>
#include <string>

#include "Accounts.h"
#include "SimulatedDay.h"
#include "TestControl.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace glucolamp::sample {

struct ServerOptions {
    std::string certFile, keyFile;  // both empty: plain HTTP
    bool log = false;               // one line per request on standard error
};

// The glucose service on loopback: the four API endpoints over the simulated day and the demo
// account, and the control endpoints through which tests script answers and read requests.
class SampleServer {
public:
    // Nothing when the certificate or key cannot be loaded.
    static std::unique_ptr<SampleServer> create(const ServerOptions& options);
    ~SampleServer();

    // Binds 127.0.0.1 on the port (0: a free one); false when that fails.
    bool bind(int port);
    std::string url() const;
    // Serves until stop(); false when serving could not go on.
    bool run();
    void stop();  // from any thread

private:
    SampleServer(std::unique_ptr<httplib::Server> server, const ServerOptions& options);
    void route();
    void dispatch(const httplib::Request& request, httplib::Response& response);
    bool answerFromScript(const httplib::Request& request, httplib::Response& response);
    void api(const httplib::Request& request, httplib::Response& response);
    void control(const httplib::Request& request, httplib::Response& response);
    bool authorised(const httplib::Request& request) const;

    std::unique_ptr<httplib::Server> server_;
    bool https_;
    bool log_;
    int port_ = 0;
    SimulatedDay day_;
    Accounts accounts_;
    TestControl control_;
};

}  // namespace glucolamp::sample
