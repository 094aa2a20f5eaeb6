/*
 * Builds the labels, fields and rows the panes share, words their caught errors, and keeps one
 * note whose text and flag are pushed to its followers on each set().
 */
#include "Pages/Settings/SettingsPaneKit.hpp"

#include "Capture/SourceBoard.hpp"
#include "Kit/KitField.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Pages/PageText.hpp"
#include "Support/StoredFile.hpp"
#include "Support/UserError.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QLabel>

namespace ostrel {

LegacyPaths SettingsPaneContext::paths()
{
    return LegacyPaths {SourceBoard::defaultHome()};
}

void SettingsSharedNote::set(const QString& text, bool done)
{
    m_text = text;
    m_done = done;
    // Followers run in the order they joined and must not call follow() from here: push_back could
    // move the vector under this loop.
    for (const auto& show : m_shows)
        show(m_text, m_done);
}

void SettingsSharedNote::follow(std::function<void(const QString&, bool)> show)
{
    // Called before the move below, which would leave `show` empty. There is no unfollow, so
    // whatever the callback captures must live as long as set() can be called.
    show(m_text, m_done);
    m_shows.push_back(std::move(show));
}

QLabel* SettingsPaneKit::text(const QString& content, double size, const QColor& color, QWidget* parent)
{
    auto* result = new QLabel(content, parent);
    result->setFont(ZephylTheme::font(size));
    result->setWordWrap(true);
    QPalette ink = result->palette();
    ink.setColor(QPalette::WindowText, color);
    result->setPalette(ink);
    return result;
}

KitField* SettingsPaneKit::field(const QString& placeholder, bool mono, int width, QWidget* parent)
{
    auto* result = new KitField(KitField::Kind::paper, placeholder, mono, parent);
    result->setFont(mono ? ZephylTheme::monoFont(12) : ZephylTheme::font(13));
    result->setFixedSize(width, 28);
    result->setTextMargins(10, 0, 10, 0);
    return result;
}

SettingsRow* SettingsPaneKit::fieldRow(const QString& title, KitField*& made, const QString& label, bool divider,
    QWidget* parent)
{
    made = field(title, /*mono=*/true, 320, nullptr);
    made->setAccessibleName(label);
    return new SettingsRow(title, {}, 52, divider, made, parent);
}

QString SettingsPaneKit::sentence(const std::exception& error)
{
    // A UserError's own text is shown as it is, read as UTF-8; any other exception goes through
    // StoredFile::failure for its wording.
    if (dynamic_cast<const UserError*>(&error))
        return QString::fromUtf8(error.what());
    return pageText(StoredFile::failure(error));
}

} // namespace ostrel
