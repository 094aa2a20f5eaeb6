#include "Kit/KitLabel.hpp"

#include <QEvent>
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

    void show(const QString& text, Qt::TextElideMode mode)
    {
        m_text = text;
        m_mode = mode;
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
        const int room = m_label.contentsRect().width() - 2 * std::max(m_label.indent(), 0);
        m_label.setText(m_label.fontMetrics().elidedText(m_text, m_mode, std::max(room, 0)));
    }

    QLabel& m_label;
    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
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

void setElidedText(QLabel& label, const QString& text, Qt::TextElideMode mode)
{
    auto* elision = label.findChild<Elision*>(QStringLiteral("kitElision"), Qt::FindDirectChildrenOnly);
    if (!elision) {
        elision = new Elision(label);
        label.setTextFormat(Qt::PlainText);
        label.setWordWrap(false);
        label.setSizePolicy(QSizePolicy::Ignored, label.sizePolicy().verticalPolicy());
    }
    elision->show(text, mode);
}

} // namespace ostrel
