/*
 * Runs the loopback test server on one background thread that accepts a connection, answers it and
 * closes it before taking the next. Serve fills a path-to-Answer map under lock_, and Handle reads
 * that map from the server thread. Url builds addresses from the port that the constructor reads
 * back. Every blocking step is bounded: poll waits 50 ms, socket reads and writes 5 s, and stalls
 * sleep in 10 ms steps. Setting stop_ in the destructor therefore ends the thread quickly.
 */
#include "DownloadTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace wyntest {

DownloadTestServer::DownloadTestServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and the system chooses a free one; getsockname then
    // writes the chosen port back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("test server cannot listen");
    port_ = ntohs(address.sin_port);
    // Started last, once listener_ and port_ are set, because Run reads them on the new thread.
    thread_ = std::thread([this] { Run(); });
}

DownloadTestServer::~DownloadTestServer()
{
    // Joining before closing keeps Run from polling a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void DownloadTestServer::Serve(const std::string& path, const Answer& answer)
{
    std::lock_guard<std::mutex> hold(lock_);
    // A later Serve for the same path replaces the earlier answer.
    answers_[path] = answer;
}

std::string DownloadTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void DownloadTestServer::Sleep(int ms)
{
    // Checks stop_ every 10 ms, so a 30000 ms stall ends within about 10 ms of the destructor
    // asking.
    for (int waited = 0; waited < ms && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void DownloadTestServer::Run()
{
    while (!stop_) {
        pollfd ready{listener_, POLLIN, 0};
        // A timeout or error loops back to recheck stop_.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        timeval limit{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Handle(client);
        ::close(client);
    }
}

void DownloadTestServer::Handle(int client)
{
    std::string request;
    char buffer[4096];
    // Reads only the request head, up to the blank line; the 65536-byte cap ends the loop for a
    // client that never sends one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, size_t(n));
    }
    ++requests_;
    // The path is the second word of the request line: "GET /big HTTP/1.1" gives "/big".
    size_t start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    // Copied out under the lock, so the slow sends below run without holding it.
    Answer answer;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = answers_.find(path);
        if (found != answers_.end())
            answer = found->second;
        else
            answer.status = 404, answer.body = std::string(20000, 'x');  // a large error page
    }
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Length: " +
                       std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    auto send = [&](const char* data, size_t n) {
        while (n > 0 && !stop_) {
            // MSG_NOSIGNAL turns a write to a client that has hung up into an error return instead
            // of a signal.
            ssize_t sent = ::send(client, data, n, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            n -= size_t(sent);
        }
        return !stop_;
    };
    if (!send(head.data(), head.size()))
        return;
    // With the default npos the whole body goes out at once. With 12000 of 40000 bytes, 12000 go
    // out, then the stall, then the other 28000.
    size_t first = std::min(answer.stallAfter, answer.body.size());
    if (!send(answer.body.data(), first))
        return;
    if (first < answer.body.size()) {
        Sleep(answer.stallMs);
        send(answer.body.data() + first, answer.body.size() - first);
    }
}

}  // namespace wyntest
