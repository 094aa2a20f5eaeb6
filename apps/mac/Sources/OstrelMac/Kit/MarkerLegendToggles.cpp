/*
 * Builds a chip for each entry of MarkerLegend::choices and keeps it in m_chips at the same index,
 * which restyle and chip rely on. A click flips one group in the widget's own copy of the legend,
 * redraws the chips and then emits the result. A legend set from outside takes the same redraw but
 * emits nothing, so a page can pass back what it received without a loop.
 */
#include "Kit/MarkerLegendToggles.hpp"

#include "Kit/KitButton.hpp"

#include <QHBoxLayout>

#include <cstddef>

namespace ostrel {

namespace {

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

MarkerLegendToggles::MarkerLegendToggles(MarkerLegend legend, QWidget* parent) : QWidget(parent), m_legend(legend)
{
    setObjectName(QStringLiteral("markerLegendToggles"));
    setAccessibleName(qText(MarkerLegend::groupLabel));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->setAlignment(Qt::AlignVCenter);
    for (std::size_t index = 0; index < MarkerLegend::choices.size(); ++index) {
        const MarkerLegend::Group group = MarkerLegend::choices[index];
        auto* chip = new KitButton(qText(MarkerLegend::label(group)), TagChipStyle{m_legend.shows(group), 24, 9, 6}, this);
        chip->setObjectName(QStringLiteral("markerLegend-%1").arg(qText(MarkerLegend::id(group))));
        chip->setAccessibleName(qText(MarkerLegend::label(group)));
        connect(chip, &QAbstractButton::clicked, this, [this, group] {
            m_legend = m_legend.toggled(group);
            // The chips are redrawn before the signal, so a listener that reads them or the legend
            // finds both already in the new state.
            restyle();
            emit changed(m_legend);
        });
        m_chips[index] = chip;
        row->addWidget(chip);
    }
    // The loop gave the chips their look but no "on" or "off" description; this adds it.
    restyle();
}

void MarkerLegendToggles::setLegend(MarkerLegend legend)
{
    m_legend = legend;
    restyle();
}

KitButton* MarkerLegendToggles::chip(MarkerLegend::Group group) const
{
    for (std::size_t index = 0; index < MarkerLegend::choices.size(); ++index) {
        if (MarkerLegend::choices[index] == group)
            return m_chips[index];
    }
    // A group that is not among the choices has no chip, so callers must allow for null.
    return nullptr;
}

void MarkerLegendToggles::restyle()
{
    for (std::size_t index = 0; index < MarkerLegend::choices.size(); ++index) {
        const bool on = m_legend.shows(MarkerLegend::choices[index]);
        m_chips[index]->setLook(TagChipStyle{on, 24, 9, 6});
        m_chips[index]->setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    }
}

} // namespace ostrel
