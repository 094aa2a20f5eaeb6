// Running one transcriber program: the studio decides its whole environment, its standard output
// goes to /dev/null, and its error output is drained on its own thread (so a chatty child never
// stalls on a full pipe) and kept whole, for the one line a failure shows. Blocks until the child
// has exited; a stop asked through `cancel` terminates the child, then kills it if it lingers.
// Nothing throws; any thread, several launches at once.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::SpeechDesk {

struct Launch {
    enum class Outcome { didNotStart, exited, cancelled };
    Outcome outcome = Outcome::exited;
    std::string failure;     // didNotStart: the system's description of the error
    int status = 0;          // exited: the exit code (128 + the signal for a killed child)
    std::string errorOutput; // exited: the whole error output, decoded as UTF-8 (invalid bytes U+FFFD)
};

// How long a cancelled child is given to end after SIGTERM before it is killed.
inline constexpr std::chrono::milliseconds cancelGrace {3000};

[[nodiscard]] Launch launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, std::stop_token cancel = {});

// The first line of the error output that holds more than white space, untrimmed; lines end at
// LF, VT, FF, CR, CR LF, U+0085, U+2028 and U+2029. None when every line is blank.
[[nodiscard]] std::optional<std::string> firstErrorLine(std::string_view errorOutput);

} // namespace ostrel::SpeechDesk
