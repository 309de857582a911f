// A link preview's page download and its cache.
//
// Download: a 256 KiB page from the loopback server (playing a public host)
// through the guarded preview download, against plain libcurl fetching the
// same address with a fresh handle each time, as the download makes a fresh
// transfer each time. Aim: at most 1.1 times the floor.
//
// Cache hit: the preview store answering a cached address, in nanoseconds a
// call and allocations a call (aim: under 5 µs, none).
// Run by hand: build/bench/bench_web_preview_bench
#include "bench_ratio.h"
#include "core/messaging/message_web_preview_store.h"
#include "core/messaging/public_preview_request.h"
#include "core/net/public_host_guard.h"
#include "support/test_gateway.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using tavik::MessageWebMetadata;
using tavik::MessageWebPreviewStore;
using tavik::PublicPreviewRequest;
using tavik::bench::BenchClock;
using tavik::bench::msSince;

constexpr std::size_t kPage = 256 * 1024;

PublicPreviewRequest::Options loopbackIsPublic(const tavik::test::TestGateway& web) {
    const std::string base = web.baseUrl();
    const int port = web.port();
    PublicPreviewRequest::Options o;
    o.hosts = PublicPreviewRequest::HostCheck{[base](const std::string& url) { return url.rfind(base + "/", 0) == 0; },
                                              [port](const sockaddr* sa, socklen_t) {
                                                  if (sa->sa_family != AF_INET) return false;
                                                  auto* in = reinterpret_cast<const sockaddr_in*>(sa);
                                                  return ntohl(in->sin_addr.s_addr) == INADDR_LOOPBACK &&
                                                         ntohs(in->sin_port) == port;
                                              }};
    return o;
}

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void PageDownload(benchmark::State& state) {
    tavik::test::TestGateway web;
    web.setCompression(false);
    std::string page = "<html><head><title>Bench</title></head><body>";
    page.resize(kPage, 'x');
    web.on("GET", "/page", tavik::test::Reply::text(page, 200, "text/html"));
    const std::string url = web.baseUrl() + "/page";
    const auto options = loopbackIsPublic(web);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    for (auto _ : state) {
        auto [ours, raw] = tavik::bench::alternate(
            30,
            [&] {
                const auto start = BenchClock::now();
                auto body = PublicPreviewRequest::read(url, PublicPreviewRequest::kPageCap, false, false, options);
                const double ms = msSince(start);
                if (!body || body->bytes.size() != kPage) std::abort();
                return ms;
            },
            [&] {
                const auto start = BenchClock::now();
                std::string body;
                body.reserve(kPage);
                CURL* e = curl_easy_init();
                curl_easy_setopt(e, CURLOPT_URL, url.c_str());
                curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
                curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
                curl_easy_perform(e);
                curl_easy_cleanup(e);
                const double ms = msSince(start);
                if (body.size() != kPage) std::abort();
                return ms;
            });
        tavik::bench::report(state, "256 KiB page, guarded download vs plain libcurl", ours, raw, 1.1);
    }
}
BENCHMARK(PageDownload)->Iterations(1)->Unit(benchmark::kMillisecond);

void CacheHit(benchmark::State& state) {
    MessageWebPreviewStore::Options o;
    o.fetch = [](const std::string&) {
        MessageWebMetadata m;
        m.title = "The spring cohort guide, twelve weeks of coaching";
        return m;
    };
    o.runTask = [](std::function<void()> task) { task(); };
    MessageWebPreviewStore store(std::move(o));
    const std::string url = "https://example.com/guides/spring-cohort?utm_source=instagram";
    const std::string scope = "ana@example.com";
    std::size_t titles = 0;
    store.metadata(url, scope, [&](const MessageWebPreviewStore::Preview& p) { titles += p->title.size(); });

    constexpr int kCalls = 200'000;
    for (auto _ : state) {
        std::vector<double> perCall;
        long allocations = 0;
        for (int run = 0; run < 3; ++run) {
            const long before = gAllocations.load();
            const auto start = BenchClock::now();
            for (int i = 0; i < kCalls; ++i)
                store.metadata(url, scope,
                               [&](const MessageWebPreviewStore::Preview& p) { titles += p->title.size(); });
            perCall.push_back(msSince(start) * 1e6 / kCalls);
            allocations += gAllocations.load() - before;
        }
        const auto s = tavik::bench::spread(perCall);
        std::printf("cache hit: min %.0f ns, median %.0f ns a call (aim: under 5000); %.3f allocations a call\n", s.min,
                    s.median, double(allocations) / (3.0 * kCalls));
        state.counters["hit_ns_median"] = s.median;
        state.counters["allocations_per_call"] = double(allocations) / (3.0 * kCalls);
    }
    benchmark::DoNotOptimize(titles);
}
BENCHMARK(CacheHit)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
