/*
 * Lays the editor's tools out as a centred row of painted buttons, each wired to an action on the
 * page model, and moves those that do not fit into the menu of a "More" button. The constructor
 * adds the tools from left to right, and fit() runs at its end and on each resize, hiding tools
 * from the right and rebuilding the menu. A menu entry clicks its hidden button, so a tool's
 * action is connected in one place. The image and audio tools ask for a file first and place a
 * clip only if they get one.
 */
#include "Pages/Editor/EditorToolRow.hpp"

#include "Kit/KitSymbols.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace ostrel {

namespace {

// Used for both measuring and painting the symbol, so the button's width and its contents stay in
// step.
constexpr double symbolSize = 11;

// One tool: its symbol (when the kit draws it), its label and its key hint, in the muted colour,
// 9 pt from each side and 26 pt high; the whole rectangle takes the click.
class ToolButton final : public QAbstractButton {
public:
    ToolButton(const char* image, const QString& label, const QString& key, bool sparkle, QWidget* parent)
        : QAbstractButton(parent), m_symbol(KitSymbols::named(image)), m_key(key), m_sparkle(sparkle)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Comes after setText(), because sizeHint() measures the button's text. The fixed width
        // also lets fit() add up tools that are hidden.
        setFixedSize(sizeHint());
    }

    // Adds up the parts that paintEvent() draws: 9 on each side, the symbol column plus 6, the
    // label, and 6 plus the key hint. A label 48.2 wide with a column of 14 and no key gives 18 +
    // 48.2 + 20 = 86.2, rounded up to 87 so the text is not cut. The sparkle adds no width.
    [[nodiscard]] QSize sizeHint() const override
    {
        double width = 18 + QFontMetricsF(ZephylTheme::font(12)).horizontalAdvance(text());
        if (m_symbol)
            width += KitSymbols::columnWidth(symbolSize) + 6;
        if (!m_key.isEmpty())
            width += 6 + QFontMetricsF(ZephylTheme::monoFont(11)).horizontalAdvance(m_key);
        return {static_cast<int>(std::ceil(width)), 26};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.7);
        // Walks from left to right with the same gaps as sizeHint(). A gap changed in one of them
        // has to change in the other, or the last part is clipped or off centre.
        double x = 9;
        const QColor ink = ZephylTheme::muted();
        if (m_symbol) {
            const double column = KitSymbols::columnWidth(symbolSize);
            KitSymbols::draw(painter, *m_symbol, QRectF(x, 0, column, height()), symbolSize, ink, ZephylTheme::Weight::medium);
            x += column + 6;
        }
        painter.setFont(ZephylTheme::font(12));
        painter.setPen(ink);
        const double label = QFontMetricsF(painter.font()).horizontalAdvance(text());
        // The extra 1 keeps a fractional text width from clipping the last letter.
        painter.drawText(QRectF(x, 0, label + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        x += label + 6;
        if (!m_key.isEmpty()) {
            painter.setFont(ZephylTheme::monoFont(11));
            painter.setPen(ZephylTheme::faint());
            painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_key);
        }
        // Drawn in the top corner of the right-hand padding, which is why sizeHint() can leave it
        // out.
        if (m_sparkle)
            KitSymbols::draw(painter, KitSymbol::sparkle, QRectF(width() - 9, 0, 9, 9), 8, ZephylTheme::signal());
    }

private:
    std::optional<KitSymbol> m_symbol;
    QString m_key;
    bool m_sparkle;
};

// Opens a modal file panel and waits for it. Each kind other than "audio" gets the image filter,
// and a cancelled panel gives nothing.
std::optional<QString> chooseWithPanel(const QString& kind, QWidget* parent)
{
    const QString filter = kind == QLatin1String("audio")
        ? QStringLiteral("Audio (*.m4a *.mp3 *.wav *.aac *.aif *.aiff *.flac *.ogg *.opus *.caf)")
        : QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.webp *.heic)");
    QFileDialog panel(parent);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setNameFilter(filter);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().front();
}

} // namespace

// The model is kept by reference and has to outlive the row. The file panel is the default
// chooser, held as a callable that pickClip() goes through.
EditorToolRow::EditorToolRow(EditorPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_choose(chooseWithPanel)
{
    setObjectName(QStringLiteral("editorTools"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::tight);
    // This stretch and the one after "More" share the spare width, which centres the tools.
    row->addStretch(1);
    // As narrow as the first tool and "More": the tools that do not fit are in its menu.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Builds a tool, connects it and appends it to both the layout and m_tools. The order of the
    // calls below is therefore the order on screen, and the last tools are the first to move into
    // the menu.
    const auto tool = [&](const char* image, const QString& label, const QString& key, const char* name, auto action,
                          bool sparkle = false) {
        auto* button = new ToolButton(image, label, key, sparkle, this);
        button->setObjectName(QLatin1String(name));
        connect(button, &QAbstractButton::clicked, this, action);
        row->addWidget(button);
        m_tools.push_back(button);
    };
    tool("scissors", QStringLiteral("Split"), {}, "toolSplit", [this] { m_model.split(); });
    tool("scissors", QStringLiteral("Clean cut"), {}, "toolCleanCut", [this] { m_model.openCleanCut(); }, true);
    tool("plus.magnifyingglass", QStringLiteral("Add zoom"), QStringLiteral("Z"), "toolZoom", [this] { m_model.toggleZoom(); });
    tool("captions.bubble", QStringLiteral("Captions"), {}, "toolCaptions", [this] { m_model.addCaptions(); });
    tool("film.stack", QStringLiteral("Take"), {}, "toolTake", [this] { m_model.setPickingTake(true); });
    tool("textformat", QStringLiteral("Text"), {}, "toolText", [this] { m_model.placeClip("text", "Title"); });
    tool("rectangle.on.rectangle", QStringLiteral("Card"), {}, "toolCard", [this] { m_model.placeClip("card", "Card"); });
    tool("photo", QStringLiteral("Image"), {}, "toolImage", [this] { pickClip(QStringLiteral("image")); });
    tool("waveform", QStringLiteral("Audio"), {}, "toolAudio", [this] { pickClip(QStringLiteral("audio")); });
    tool("square.on.square", QStringLiteral("Overlay"), {}, "toolOverlay", [this] { m_model.placeClip("overlay", "Overlay"); });
    // Kept out of m_tools, since fit() sets its width aside separately and decides by itself when
    // it shows.
    m_more = new ToolButton("ellipsis", QStringLiteral("More"), {}, false, this);
    m_more->setObjectName(QStringLiteral("toolMore"));
    m_moreMenu = new QMenu(m_more);
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        m_moreMenu->popup(PopoverPlace::under(*m_more, *m_moreMenu));
    });
    row->addWidget(m_more);
    row->addStretch(1);
    // Room for the first tool, a gap and "More", so at the narrowest width the first tool still
    // shows.
    setMinimumWidth(m_tools.front()->width() + Space::tight + m_more->width());
    fit();
}

void EditorToolRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void EditorToolRow::fit()
{
    // Starts one gap below zero because the loop adds a gap for each tool, and there is one gap
    // fewer than there are tools.
    int all = -Space::tight;
    for (const QAbstractButton* tool : m_tools)
        all += tool->width() + Space::tight;
    // "More" takes room only when the tools do not all fit. With gaps of 6, tools of 80, 100 and
    // 90 need 282. At a width of 250 and a "More" of 60 the room is 184, so the first tool fits at
    // 80 and the second, reaching 186, does not.
    const int room = all <= width() ? all : width() - m_more->width() - Space::tight;
    QMenu* menu = m_moreMenu;
    // Deletes the entries of the previous layout along with their connections, so a tool is not
    // listed twice after a resize.
    menu->clear();
    int used = -Space::tight;
    for (QAbstractButton* tool : m_tools) {
        // Grows for hidden tools as well, so once one tool does not fit, none after it does, even
        // a narrower one. The row keeps an unbroken run from the left.
        used += tool->width() + Space::tight;
        const bool fits = used <= room;
        tool->setVisible(fits);
        // click() works on a hidden button as long as it is enabled, so the entry runs the same
        // action as the tool.
        if (!fits)
            connect(menu->addAction(tool->text()), &QAction::triggered, tool, &QAbstractButton::click);
    }
    m_more->setVisible(!menu->isEmpty());
}

// The kind serves twice, choosing the panel's filter and naming the kind of the placed clip. No
// chooser, a cancelled panel or an empty path places nothing.
void EditorToolRow::pickClip(const QString& kind)
{
    const std::optional<QString> file = m_choose ? m_choose(kind, window()) : std::nullopt;
    if (!file || file->isEmpty())
        return;
    m_model.placeClip(kind.toStdString(), file->toStdString());
}

} // namespace ostrel
