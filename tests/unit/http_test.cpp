#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "util/http.hpp"

// A server that sends its headers and then nothing is given up on: by the
// speed floor, not by the server ending the transfer (which it does after a
// minute, so that it always stops).
TEST(HttpGet, StalledTransferIsAborted) {
    httplib::Server server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        auto rounds = std::make_shared<int>(0);
        res.set_content_provider(100, "application/octet-stream",
                                 [rounds](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) sink.write("abc", 3);
                                     std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                     return ++*rounds < 600 && sink.is_writable();
                                 });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    vorn::http::Options options;
    options.low_speed_bytes = 100;
    options.low_speed_time_s = 1;
    auto answer = vorn::http::fetch(vorn::http::Method::Get, "http://127.0.0.1:" + std::to_string(port) + "/slow",
                                    options);
    server.stop();
    t.join();

    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.failure.value_or("").find("too slow"), std::string::npos) << answer.failure.value_or("");
}

// A server that trickles just above the speed floor is given up on at the
// total deadline, not hours later (here: not when the server ends the
// transfer a minute later, which would be no failure at all).
TEST(HttpGet, TricklingTransferEndsAtTheDeadline) {
    httplib::Server server;
    server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        auto rounds = std::make_shared<int>(0);
        res.set_chunked_content_provider("application/octet-stream", [rounds](size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return ++*rounds < 1200 && sink.is_writable();
        });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    vorn::http::Options options;
    options.low_speed_bytes = 100;  // 200 bytes a second pass the floor
    options.low_speed_time_s = 1;
    options.total_time_s = 1;
    auto answer = vorn::http::fetch(vorn::http::Method::Get, "http://127.0.0.1:" + std::to_string(port) + "/trickle",
                                    options);
    server.stop();
    t.join();

    EXPECT_NE(answer.failure.value_or("").find("timed out"), std::string::npos) << answer.failure.value_or("");
}
