// Where the share side posts its notices ("ostrel.account"). The shell hands it the studio's
// notification center once at start; until then, and in tests that install none, notices go
// nowhere. Posting is safe from any thread; observers run on the main thread.
#pragma once

#include <memory>
#include <string_view>

namespace ostrel {

class NotificationCenter;

namespace ShareNotices {

void useCenter(std::shared_ptr<NotificationCenter> center);
void post(std::string_view name);

} // namespace ShareNotices
} // namespace ostrel
