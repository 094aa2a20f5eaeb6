// The concerns of the studio the shell hands each record page it builds, read off the router the
// shell owns: every page gets only what it reaches. Main thread.
#pragma once

#include "Pages/Looks/LooksPage.hpp"
#include "Pages/Project/ProjectPage.hpp"
#include "Pages/Quick/QuickPage.hpp"
#include "Pages/Record/StudioPreview.hpp"

namespace ostrel {

class StudioMenu;

namespace ShellConcerns {

[[nodiscard]] StudioPreview::Concerns studio(StudioMenu& menu);
[[nodiscard]] LooksPage::Concerns looks(StudioMenu& menu);
[[nodiscard]] QuickPage::Concerns quick(StudioMenu& menu);
[[nodiscard]] ProjectPage::Concerns project(StudioMenu& menu);

} // namespace ShellConcerns

} // namespace ostrel
