/*
 * Stacks a muted title and then the widgets given to add() in one vertical layout, kept at the top
 * when there is height to spare.
 */
#include "Pages/InspectorSection.hpp"

#include "Kit/PageFrame.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QVBoxLayout>

namespace ostrel {

InspectorSection::InspectorSection(const QString& title, double spacing, QWidget* parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(0, 0, 0, 0);
    // A fractional spacing is cut to whole pixels.
    m_content->setSpacing(static_cast<int>(spacing));
    m_content->setAlignment(Qt::AlignTop);
    m_content->addWidget(new Kicker(title, ZephylTheme::muted(), this));
}

void InspectorSection::add(QWidget* widget)
{
    m_content->addWidget(widget);
}

} // namespace ostrel
