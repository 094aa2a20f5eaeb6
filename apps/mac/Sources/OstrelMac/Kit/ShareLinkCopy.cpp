/*
 * Runs the copy as a background task and posts its outcome to the main thread, turning both a
 * returned reason and a thrown exception into one failure sentence.
 */
#include "Kit/ShareLinkCopy.hpp"

#include "Platform/Clipboard/Clipboard.hpp"
#include "Share/ShareLinkActions.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"

#include <exception>

namespace ostrel {

void ShareLinkCopy::start(Clipboard& clipboard, BackgroundTasks& background, MainExecutor& main, std::string link,
    std::function<void(const std::optional<std::string>& failure)> done)
{
    background.launch([&clipboard, &main, link = std::move(link), done = std::move(done)] {
        std::optional<std::string> failure;
        try {
            // A returned reason means the copy failed; an empty result leaves `failure` unset,
            // which is success.
            if (const auto reason = clipboard.copyText(link))
                failure = ShareLinkActions::copyFailure(*reason);
        } catch (const std::exception& error) {
            failure = ShareLinkActions::copyFailure(error.what());
        }
        // Posted on both paths, so a caught exception still gets its answer.
        main.post([done, failure] { done(failure); });
    });
}

} // namespace ostrel
