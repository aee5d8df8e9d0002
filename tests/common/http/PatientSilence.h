#pragma once

// The silence limit the HTTP tests give their exchanges.

namespace http_test {

// Far longer than any pause of the tests' own servers, so that a busy
// machine holding a test back for a moment is no silence.
constexpr int kPatientSilenceMs = 20000;

}  // namespace http_test
