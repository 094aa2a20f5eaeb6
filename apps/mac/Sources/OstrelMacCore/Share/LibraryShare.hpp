// The library page's "Share" button, under the names its page uses: the take's own file shared by
// the one share flow (ShareFlow), and the flow's rules for the page's note and link.
#pragma once

#include "Share/ShareFlow.hpp"

namespace ostrel::LibraryShare {

inline constexpr std::string_view label = ShareFlow::libraryLabel;
using ShareFlow::alreadyRunning;
using ShareFlow::missingFile;
using ShareFlow::noneSelected;

using ShareFlow::Outcome;
using ShareFlow::ShareFinish;
using ShareFlow::ShownLink;

using ShareFlow::appeared;
using ShareFlow::base;
using ShareFlow::canShare;
using ShareFlow::claim;
using ShareFlow::completed;
using ShareFlow::help;
using ShareFlow::run;
using ShareFlow::signInHelp;
using ShareFlow::signInReady;

} // namespace ostrel::LibraryShare
