/*
 * Shows a floating bar for the picked takes, with their count and buttons that tag, move, share,
 * trash or unpick them. Button presses go to the page model, and the model's changed signal brings
 * the bar back in step through refresh, so the bar holds no copy of the picks or of the tag text.
 * Whether the tag popover should be open is also the model's state: a press on Tag flips it and
 * refresh shows or hides the window. When the popover is closed from outside, the event filter
 * carries that back to the model.
 */
#include "Pages/Library/LibraryBulkBar.hpp"

#include "Kit/PopoverPlace.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/Paper.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryTags.hpp"
#include "Library/LibraryTrash.hpp"
#include "Pages/Library/LibraryLabel.hpp"
#include "Pages/Library/LibraryOffer.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace ostrel {

// The build order matters: connectActions dereferences the buttons and the tag field, so both
// build steps run first. The last refresh fills in the count and button states, which would
// otherwise wait for the model's next change.
LibraryBulkBar::LibraryBulkBar(LibraryPageModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
{
    setObjectName(QStringLiteral("bulkBar"));
    buildRow();
    buildTagPopover();
    connectActions();
    connect(&model, &LibraryPageModel::changed, this, &LibraryBulkBar::refresh);
    refresh();
}

void LibraryBulkBar::buildRow()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::largeWide, Space::small, Space::small, Space::small);
    row->setSpacing(Space::tight);
    m_count = libraryLabel({}, ZephylTheme::font(13, ZephylTheme::Weight::semibold), ZephylTheme::text(), this);
    m_count->setObjectName(QStringLiteral("bulkCount"));
    m_count->setContentsMargins(0, 0, Space::mediumWide, 0);
    row->addWidget(m_count);
    auto* divider = new QWidget(this);
    // A bare QWidget has nothing of its own to draw; the 1 by 20 line appears only because the
    // background is filled from the palette's Window colour set below.
    divider->setFixedSize(1, 20);
    divider->setAutoFillBackground(true);
    QPalette clip = divider->palette();
    clip.setColor(QPalette::Window, Paper::clip());
    divider->setPalette(clip);
    row->addWidget(divider);
    const TextButtonStyle plain {ZephylTheme::text(), 13, ZephylTheme::Weight::regular, 32, 12};
    m_tag = new KitButton(QStringLiteral("Tag"), plain, this);
    m_tag->setObjectName(QStringLiteral("bulkTag"));
    m_move = new KitButton(QStringLiteral("Move to…"), plain, this);
    m_move->setObjectName(QStringLiteral("bulkMove"));
    m_move->setAccessibleName(QStringLiteral("Move selected"));
    m_share = new KitButton(QStringLiteral("Share"), plain, this);
    m_share->setObjectName(QStringLiteral("bulkShare"));
    m_trash = new KitButton(QStringLiteral("Trash"), TextButtonStyle {Paper::danger(), 13, ZephylTheme::Weight::regular, 32, 12}, this);
    m_trash->setObjectName(QStringLiteral("bulkTrash"));
    m_trash->setAccessibleName(QStringLiteral("Trash selected"));
    m_clear = new KitButton(QStringLiteral("×"), IconButtonStyle {32, 7, Paper::track()}, this);
    m_clear->setObjectName(QStringLiteral("bulkClear"));
    m_clear->setAccessibleName(QStringLiteral("Clear selection"));
    for (QWidget* button : {static_cast<QWidget*>(m_tag), static_cast<QWidget*>(m_move),
             static_cast<QWidget*>(m_share), static_cast<QWidget*>(m_trash), static_cast<QWidget*>(m_clear)})
        row->addWidget(button);
}

// The Tag popover: a field and "Tag selected", hanging below the bar's Tag button.
void LibraryBulkBar::buildTagPopover()
{
    // Qt::Popup makes this a window of its own although the bar is its parent: the bar still owns
    // and deletes it, but its place is given in screen coordinates and a click outside closes it.
    m_popover = new QWidget(this, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("tagPopover"));
    m_popover->setAutoFillBackground(true);
    QPalette surface = m_popover->palette();
    surface.setColor(QPalette::Window, ZephylTheme::surface());
    m_popover->setPalette(surface);
    auto* pop = new QHBoxLayout(m_popover);
    pop->setContentsMargins(Space::large, Space::large, Space::large, Space::large);
    pop->setSpacing(Space::regular);
    m_tagField = new KitField(KitField::Kind::paper, QStringLiteral("Tag the selected takes"), false, m_popover);
    m_tagField->setObjectName(QStringLiteral("bulkTagField"));
    m_tagField->setFixedWidth(220);
    m_tagSelected = new KitButton(QStringLiteral("Tag selected"), FillButtonStyle::signal(), m_popover);
    m_tagSelected->setObjectName(QStringLiteral("tagSelected"));
    m_tagSelected->setAccessibleName(QStringLiteral("Tag selected"));
    pop->addWidget(m_tagField);
    pop->addWidget(m_tagSelected);
    m_popover->installEventFilter(this);
}

// A popover the desktop closed (a click outside it, Escape) ends the model's tagging too, or the
// next Tag press would only turn tagging off and show nothing.
bool LibraryBulkBar::eventFilter(QObject* watched, QEvent* event)
{
    // The tagging check tells the two ways of hiding apart. When refresh hides the popover,
    // tagging is already false and nothing happens here; when the desktop closes it, tagging is
    // still true and must be ended.
    if (watched == m_popover && event->type() == QEvent::Hide && m_model && m_model->tagging()) {
        // True only when a mouse button is down over Tag. Escape with the pointer resting on Tag
        // leaves it false, so the next click opens the popover as usual.
        m_closedOverTag = m_tag->rect().contains(m_tag->mapFromGlobal(QCursor::pos()))
            && QGuiApplication::mouseButtons() != Qt::NoButton;
        m_model->setTagging(false);
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryBulkBar::connectActions()
{
    connect(m_tag, &QAbstractButton::clicked, this, [this] {
        // The press that closed the popover comes again to Tag: it closed it, and that is all.
        if (std::exchange(m_closedOverTag, false))
            return;
        if (m_model)
            m_model->setTagging(!m_model->tagging());
    });
    // textEdited fires for the user's typing only, so the setText in refresh does not come back
    // through here.
    connect(m_tagField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_model)
            return;
        m_model->setBulkTag(text.toStdString());
        offerChange(*m_tagSelected, m_model->library(), LibraryTag::canTag(m_model->pickedTakes(), m_model->bulkTag()));
    });
    // Shared by the field's submit and the button. The field's text is stored first because
    // tagSelected takes no argument and works from the model; tagging ends last, which lets
    // refresh close the popover.
    const auto tag = [this] {
        if (!m_model)
            return;
        m_model->setBulkTag(m_tagField->text().toStdString());
        m_model->tagSelected();
        m_model->setTagging(false);
    };
    connect(m_tagField, &KitField::submitted, this, tag);
    connect(m_tagSelected, &QAbstractButton::clicked, this, tag);
    connect(m_move, &QAbstractButton::clicked, this, [this] {
        if (!m_model)
            return;
        // Built anew at each press, so it lists the folders as they are now. exec runs its own
        // event loop, during which the library may change: each action therefore keeps a copy of
        // the folder's id, not a reference, and checks the model again.
        QMenu menu;
        for (const LibraryFolder& folder : m_model->library().folders) {
            menu.addAction(pageText(LibraryCollections::folderButtonLabel(folder)), this, [this, id = folder.id] {
                if (m_model)
                    m_model->moveSelected(id);
            });
        }
        menu.exec(PopoverPlace::under(*m_move, menu));
    });
    connect(m_share, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->shareSelected();
    });
    connect(m_trash, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->trashSelectedTakes();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->clearPicks();
    });
}

// Safe to call repeatedly: the text field and the popover are touched only when they differ from
// the model.
void LibraryBulkBar::refresh()
{
    if (!m_model)
        return;
    m_count->setText(QStringLiteral("%1 selected").arg(m_model->pickedTakes().size()));
    const LibraryView& library = m_model->library();
    offerChange(*m_tag, library);
    offerChange(*m_move, library, !library.folders.empty());
    offerChange(*m_trash, library, LibraryTrashSelected::canTrash(m_model->pickedTakes()));
    offerChange(*m_tagSelected, library, LibraryTag::canTag(m_model->pickedTakes(), m_model->bulkTag()));
    // Setting the text moves the cursor to the end, so an unconditional call would disturb someone
    // typing in the middle of a tag.
    if (m_tagField->text() != pageText(m_model->bulkTag()))
        m_tagField->setText(pageText(m_model->bulkTag()));
    // The popover hangs from the Tag button, so it opens only while the bar itself is visible.
    if (m_model->tagging() && isVisible() && !m_popover->isVisible()) {
        // The size has to be settled before the move, since the placement is worked out from it.
        m_popover->adjustSize();
        // Below the button, or above it where the bar sits at the bottom of the window.
        m_popover->move(PopoverPlace::beside(*m_tag, m_popover->size(), PopoverPlace::Side::below, 6));
        m_closedOverTag = false;
        m_popover->show();
    } else if (!m_model->tagging() && m_popover->isVisible()) {
        // This sends a Hide event through eventFilter, which ignores it because tagging is already
        // off.
        m_popover->hide();
    }
    // The row's width follows the count's text, for example when "9 selected" becomes "10
    // selected", so the bar is fitted again after each update.
    adjustSize();
}

void LibraryBulkBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline is one pixel wide and centred on the path, so the half-pixel inset keeps it on
    // whole pixels inside the widget. At a width of 400 the path runs from 0.5 to 399.5 and the
    // stroke covers 0 to 1 and 399 to 400; without the inset its outer half would be clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Paper::floatFill());
    painter.setPen(QPen(Paper::floatEdge(), 1));
    painter.drawPath(shape);
}

} // namespace ostrel
