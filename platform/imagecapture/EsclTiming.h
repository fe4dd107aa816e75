#pragma once

namespace imagecapture {

// Time limits of the eSCL backing, in milliseconds; tests make them small.
struct EsclTiming {
    int requestTimeoutMs = 15000; // a request without any answer for this long fails
    int retryFirstMs = 250;       // first pause after "503 busy", doubled on each retry
    int retryMaxMs = 4000;        // longest pause between retries
    int busyLimitMs = 120000;     // a request answered "busy" for this long fails
    int statusPollMs = 1000;      // status (feeder loaded) read while a session is open
};

} // namespace imagecapture
