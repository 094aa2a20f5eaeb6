// The chip row that shows or hides the marker groups (Clicks, Drags, Keys) of a page's legend. The
// legend lives with the page: a press flips that chip's group only and reports the new legend;
// all three may be off. The row reads as one accessible group, "Marker types", whose chips say
// "on" or "off". Main thread.
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Editor/MarkerLegend.hpp"
#endif

#include <QWidget>

#include <array>

namespace ostrel {

class KitButton;

class MarkerLegendToggles final : public QWidget {
    Q_OBJECT
public:
    explicit MarkerLegendToggles(MarkerLegend legend, QWidget* parent = nullptr);

    // Redraws the chips from the page's legend; reports nothing.
    void setLegend(MarkerLegend legend);
    [[nodiscard]] MarkerLegend legend() const { return m_legend; }
    [[nodiscard]] KitButton* chip(MarkerLegend::Group group) const;

signals:
    // After each flip, with the legend that the page now keeps.
    void changed(ostrel::MarkerLegend legend);

private:
    void restyle();

    MarkerLegend m_legend;
    std::array<KitButton*, 3> m_chips{};
};

} // namespace ostrel
