// The one log of a program: a line per event a person would want after a failure (a device lost,
// a child process ended, a retry, a refusal, a step that failed and was let go), never a line per
// frame. A line is "<UTC time> <program>: <text>"; line breaks inside the text become spaces, so
// one event is one line.
//
// Every line goes to standard error. Once a program opens a log file (the studio does at its
// start, in its data folder) every line goes there too: the file is owner-only (0600, its folder
// 0700) and, before a line would take it past its size limit, it becomes "<name>.1" (the previous
// "<name>.1" becoming "<name>.2", the one before that dropped) and a new file starts. Without a
// file (tests, the other programs, a file that could not be opened) the log is standard error
// alone.
//
// Texts pass through the redactor the program installs (the studio's keeps stream keys and
// tokens out) before they go anywhere; callers that hold secrets of their own redact them first.
//
// Any thread; a line is written whole under one lock. Never throws.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ostrel::Log {

using Redactor = std::function<std::string(std::string_view)>;

inline constexpr std::uintmax_t defaultFileLimit = 1024 * 1024;

// One event.
void write(std::string_view text);
// A step that failed and was let go: "<what>: <the error's text>".
void failure(std::string_view what, const std::exception& error);

// Lines from now on also go to `file` (created with its folder when missing). False when it could
// not be opened; the log then stays on standard error and says why there. A file already open is
// closed first.
bool openFile(const std::filesystem::path& file, std::uintmax_t limit = defaultFileLimit);
void closeFile();

// Replaces the redactor (none: texts go out as given).
void setRedactor(Redactor redactor);

} // namespace ostrel::Log
