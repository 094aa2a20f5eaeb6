// The review's "Share link", under the names its page uses: the take's kept clips exported and a
// private copy shared by the one share flow (ShareFlow), and the flow's rules for the page's note
// and link.
#pragma once

#include "Share/ShareFlow.hpp"

namespace ostrel::ReviewShare {

inline constexpr std::string_view label = ShareFlow::reviewLabel;
using ShareFlow::copyFailed;
using ShareFlow::copyFolderPrefix;

using ShareFlow::Outcome;
using ShareFlow::ShareClient;
using ShareFlow::ShareFinish;
using ShareFlow::ShownLink;

using ShareFlow::appeared;
using ShareFlow::base;
using ShareFlow::completed;
using ShareFlow::run;
using ShareFlow::signInHelp;
using ShareFlow::signInReady;

} // namespace ostrel::ReviewShare
