/*
 * Builds coloured labels and fits long text to a label's width. The first setElidedText call hangs
 * an Elision on the label as a named child, and later calls find that child again, so one event
 * filter serves the label and dies with it. It refits from the full text it keeps, not from the
 * shortened text on show.
 */
#include "Kit/KitLabel.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QPalette>

namespace ostrel {

namespace {

// Keeps a label's whole text and shortens it again whenever the label's width changes.
class Elision final : public QObject {
public:
    explicit Elision(QLabel& label)
        : QObject(&label)
        , m_label(label)
    {
        setObjectName("kitElision");
        label.installEventFilter(this);
    }

    void show(const QString& text, Qt::TextElideMode mode, int lines)
    {
        m_text = text;
        m_mode = mode;
        // A count of zero or less is taken as one line.
        m_lines = std::max(lines, 1);
        m_label.setToolTip(text);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_label && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            fit();
        return false;
    }

private:
    void fit()
    {
        // The indent is taken off both sides; Qt's default of -1 counts as none.
        const int room = std::max(m_label.contentsRect().width() - 2 * std::max(m_label.indent(), 0), 0);
        const QFontMetrics metrics = m_label.fontMetrics();
        QStringList shown;
        QString rest = m_text;
        // The last line is left for the elision below: with three lines this loop breaks off two
        // at most.
        while (static_cast<int>(shown.size()) + 1 < m_lines && metrics.horizontalAdvance(rest) > room) {
            // The most words that fit, and at least one.
            const QStringList words = rest.split(' ');
            // Starting at one keeps the loop moving when a single word is wider than the label.
            qsizetype taken = 1;
            while (taken < words.size() && metrics.horizontalAdvance(words.mid(0, taken + 1).join(' ')) <= room)
                ++taken;
            // A lone word that is too wide cannot be broken here, so it goes to the elision.
            if (taken == words.size())
                break;
            shown << words.mid(0, taken).join(' ');
            rest = words.mid(taken).join(' ');
        }
        shown << metrics.elidedText(rest, m_mode, room);
        m_label.setText(shown.join('\n'));
    }

    QLabel& m_label;
    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
    int m_lines = 1;
};

} // namespace

QLabel* kitLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    setLabelColor(*label, color);
    return label;
}

void setLabelColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

void setElidedText(QLabel& label, const QString& text, Qt::TextElideMode mode, int lines)
{
    auto* elision = label.findChild<Elision*>(QStringLiteral("kitElision"), Qt::FindDirectChildrenOnly);
    if (!elision) {
        elision = new Elision(label);
        // Markup would make the drawn width differ from the measured one, and Qt's own wrapping
        // would compete with the breaks that fit() puts in.
        label.setTextFormat(Qt::PlainText);
        label.setWordWrap(false);
        // Ignored lets the layout make the label narrower than its text; otherwise the text's
        // width would push back.
        label.setSizePolicy(QSizePolicy::Ignored, label.sizePolicy().verticalPolicy());
    }
    elision->show(text, mode, lines);
}

} // namespace ostrel
