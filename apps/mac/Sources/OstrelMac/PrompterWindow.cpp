#include "PrompterWindow.hpp"

#include "StudioMenu.hpp"
#include "ZephylTheme.hpp"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

PrompterWindow::PrompterWindow(StudioMenu& menu, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_menu(&menu)
    , m_script(new QLabel(this))
{
    setObjectName(identifier);
    setWindowTitle("Prompter");
    resize(960, 360);
    setMinimumSize(480, 180);
    auto* column = new QVBoxLayout(this);
    m_script->setObjectName("prompterScript");
    m_script->setWordWrap(true);
    column->addWidget(m_script, 1);
    connect(&menu, &StudioMenu::changed, this, &PrompterWindow::refresh);
    refresh();
}

void PrompterWindow::refresh()
{
    if (!m_menu)
        return;
    const PrompterScript& script = m_menu->prompter();
    const int margin = static_cast<int>(script.margin);
    layout()->setContentsMargins(margin, margin, margin, margin);
    m_script->setText(QString::fromStdString(script.text));
    m_script->setFont(ZephylTheme::font(static_cast<double>(script.fontSize), ZephylTheme::Weight::semibold));
    QPalette ink = m_script->palette();
    const QColor color(QString::fromStdString(script.color));
    ink.setColor(QPalette::WindowText, color.isValid() ? color : ZephylTheme::text());
    m_script->setPalette(ink);
    const Qt::Alignment horizontal = script.align == "left" ? Qt::AlignLeft
        : script.align == "right"                          ? Qt::AlignRight
                                                           : Qt::AlignHCenter;
    m_script->setAlignment(horizontal | Qt::AlignTop);
}

void PrompterWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_menu)
        return;
    (void)m_menu->loadPrompter();
    m_menu->notePrompterCapture(static_cast<std::uint32_t>(winId()));
}

void PrompterWindow::closeEvent(QCloseEvent* event)
{
    if (m_menu) {
        m_menu->notePrompterCapture(std::nullopt);
        m_menu->setPrompterOpen(false);
    }
    QWidget::closeEvent(event);
}

void PrompterWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

} // namespace ostrel
