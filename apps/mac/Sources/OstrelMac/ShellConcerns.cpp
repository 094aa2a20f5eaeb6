/*
 * Fills each page's set of concerns from the one menu passed in. The values are matched by
 * position, so their order here must follow the order in that page's Concerns; the menu itself
 * comes last in all four.
 */
#include "ShellConcerns.hpp"

#include "Controllers/StudioMenu.hpp"

namespace ostrel::ShellConcerns {

StudioPreview::Concerns studio(StudioMenu& menu)
{
    return {menu.windows(), menu.bubble(), menu.looks(), menu.output(), menu.captures(), menu.prompter(),
        menu.pages(), menu.catalog(), menu};
}

LooksPage::Concerns looks(StudioMenu& menu)
{
    return {menu.windows(), menu.bubble(), menu.looks(), menu.output(), menu.captures(), menu.presets(),
        menu.pages(), menu.folds(), menu};
}

QuickPage::Concerns quick(StudioMenu& menu)
{
    return {menu.windows(), menu.bubble(), menu.looks(), menu.captures(), menu.recovery(), menu.pages(),
        menu.catalog(), menu};
}

ProjectPage::Concerns project(StudioMenu& menu)
{
    return {menu.windows(), menu.captures(), menu.output(), menu.pages(), menu};
}

} // namespace ostrel::ShellConcerns
