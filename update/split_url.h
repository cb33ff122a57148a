// Splitting an address into its parts, as the HTTP client needs them.
#pragma once

#include <string>

namespace qv {

struct TUrlParts {
    std::string Scheme, User, Password, Host, Port, Path;
};

// Splits "scheme://user:password@host:port/path". Parts that are absent stay
// empty. A text starting with a single "/" is an http path alone; a text
// without "://" is taken as host[:port][/path] with an empty scheme.
TUrlParts SplitUrl(const std::string& url);

}  // namespace qv
