// Swaps an environment variable for one test, and puts back what it was.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ostrel::testing {

struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(std::string key, const std::string& value) : name(std::move(key))
    {
        if (const char* before = std::getenv(name.c_str()))
            old = before;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

} // namespace ostrel::testing
