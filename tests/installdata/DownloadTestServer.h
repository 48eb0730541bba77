// A small HTTP server for the download tests, on 127.0.0.1 only, at a port the system
// picks. It serves fixed answers by path, one connection at a time, and can stall part way
// through a body. Every wait is bounded, and the destructor stops it at once.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace wyntest {

class DownloadTestServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        size_t stallAfter = std::string::npos;  // bytes of body sent before going silent
        int stallMs = 0;
    };

    DownloadTestServer();
    ~DownloadTestServer();

    void Serve(const std::string& path, const Answer& answer);
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    int Requests() const { return requests_.load(); }

private:
    void Run();
    void Handle(int client);
    void Sleep(int ms);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex lock_;
    std::map<std::string, Answer> answers_;
    std::thread thread_;
};

}  // namespace wyntest
