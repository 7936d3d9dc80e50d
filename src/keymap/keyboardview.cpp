/*
 * Paints the key map as a board of caps scaled to fit the widget, a row for keys that are not on
 * the board, and a legend of the states, and it answers tooltips with a key's details. keyRect is
 * the one source of positions: paintEvent draws each key at its rect, and keyAt finds a key by
 * testing the same rects, so drawing and hit testing agree. Each state is told apart by its fill,
 * its mark and its pattern, not by colour alone.
 */
#include "keymap/keyboardview.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// The other keys row below the board, and the gap above it, in key units.
constexpr double kOtherRowGap = 0.5;
// In the other keys row each key is two units wide; keyRect leaves out keys that would pass the
// board's width.
constexpr double kOtherRowHeight = 1.0;
constexpr double kOtherKeyWidth = 2.0;
// The legend of the states, below the other keys row.
constexpr double kLegendHeight = 0.7;
constexpr double kLegendItemWidth = 3.5;
// The board plus the rows beneath it, in key units; unit() fits this height and kBoardWidth into
// the widget.
constexpr double kTotalHeight = kBoardHeight + kOtherRowGap + kOtherRowHeight + kLegendHeight;
// Space between two caps, in key units.
constexpr double kCapGap = 0.08;
// A key's width in pixels at 96 DPI when the window has room.
constexpr int kPreferredUnit = 40;
// The unit that minimumSizeHint asks for, scaled like kPreferredUnit.
constexpr int kSmallestUnit = 22;

// Colour-blind safe fills; each state also has its own mark and pattern.
const QColor kNotTried(0xee, 0xee, 0xee);
const QColor kTried(0x00, 0x55, 0x8c);   // dark blue, with a check mark
const QColor kHeld(0xf0, 0xe4, 0x42);    // yellow, with a thick frame
const QColor kStuck(0xd5, 0x5e, 0x00);   // vermilion, cross-hatched, "!"
const QColor kChatter(0xcc, 0x79, 0xa7); // purple, striped, "≈"
// The keys the rollover test asks to hold: a dashed frame around the cap, in the gap between caps, so
// the cap keeps the fill of its state.
// Black like the frame of a held key, but dashed, and never filled.
const QColor kToHold(0x00, 0x00, 0x00);
// A width in key units; drawToHold keeps it at 2 px at least.
constexpr double kToHoldWidth = 0.07;

// The mark for a cap's top right corner; NotTried gets an empty string, so nothing is drawn.
QString markOf(KeyState state)
{
    switch (state) {
    case KeyState::Tried:
        return QStringLiteral("✓");
    case KeyState::Held:
        return QStringLiteral("▼");
    case KeyState::Stuck:
        return QStringLiteral("!");
    case KeyState::Chatter:
        return QStringLiteral("≈");
    case KeyState::NotTried:
        break;
    }
    return {};
}

Qt::BrushStyle patternOf(KeyState state)
{
    switch (state) {
    case KeyState::Stuck:
        return Qt::DiagCrossPattern;
    case KeyState::Chatter:
        return Qt::BDiagPattern;
    default:
        return Qt::NoBrush;
    }
}

// States whose fill is dark enough to need white text.
bool darkFill(KeyState state)
{
    return state == KeyState::Tried || state == KeyState::Stuck;
}

} // namespace

KeyboardView::KeyboardView(const KeyMap& keys, QWidget* parent) : QWidget(parent), keys_(keys)
{
    // Like every control of the window, it takes no keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QColor KeyboardView::fillOf(KeyState state)
{
    switch (state) {
    case KeyState::Tried:
        return kTried;
    case KeyState::Held:
        return kHeld;
    case KeyState::Stuck:
        return kStuck;
    case KeyState::Chatter:
        return kChatter;
    case KeyState::NotTried:
        break;
    }
    return kNotTried;
}

QSize KeyboardView::sizeHint() const
{
    // At 144 DPI the scale is 1.5, so the 40 px preferred unit becomes 60 px.
    const double scale = logicalDpiX() / 96.0;
    return QSize(qRound(kBoardWidth * kPreferredUnit * scale), qRound(kTotalHeight * kPreferredUnit * scale));
}

QSize KeyboardView::minimumSizeHint() const
{
    const double scale = logicalDpiX() / 96.0;
    return QSize(qRound(kBoardWidth * kSmallestUnit * scale), qRound(kTotalHeight * kSmallestUnit * scale));
}

double KeyboardView::unit() const
{
    // The smaller of the units that fit across and down, so the board and the rows beneath it
    // always fit whole.
    return std::min(width() / kBoardWidth, height() / kTotalHeight);
}

// The board sits in the middle of the view, at the largest scale that fits.
QPointF KeyboardView::origin() const
{
    const double u = unit();
    return {(width() - kBoardWidth * u) / 2, (height() - kTotalHeight * u) / 2};
}

QRectF KeyboardView::keyRect(PhysicalKey key) const
{
    const double u = unit();
    const QPointF at = origin();
    // A board key's rect comes from its layout position in key units, scaled and moved by the
    // origin.
    for (const BoardKey& cap : boardKeys(keys_.board())) {
        if (cap.key == key)
            return QRectF(at.x() + cap.x * u, at.y() + cap.y * u, cap.width * u, cap.height * u);
    }
    const std::vector<PhysicalKey> others = keys_.otherKeys();
    const auto found = std::find(others.begin(), others.end(), key);
    // Other keys are placed by their position in otherKeys: the third sits at x = 4 units. A key
    // that is not listed, or one that would pass the board's width, gets an empty rect.
    const auto index = found - others.begin();
    const double x = static_cast<double>(index) * kOtherKeyWidth;
    if (found == others.end() || x + kOtherKeyWidth > kBoardWidth)
        return {};
    return QRectF(at.x() + x * u, at.y() + (kBoardHeight + kOtherRowGap) * u, kOtherKeyWidth * u, kOtherRowHeight * u);
}

void KeyboardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Board caps are drawn in board order; keyRect searches the board again for each one.
    for (const BoardKey& cap : boardKeys(keys_.board()))
        drawKey(painter, cap.key, keyRect(cap.key));
    const double u = unit();
    const QPointF at = origin();
    const QRectF otherRow(at.x(), at.y() + (kBoardHeight + kOtherRowGap) * u, kBoardWidth * u, kOtherRowHeight * u);
    const std::vector<PhysicalKey> others = keys_.otherKeys();
    // Until any other key is pressed, the row shows a hint in the placeholder colour.
    if (others.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(otherRow, Qt::AlignLeft | Qt::AlignVCenter,
                         tr("Other keys (media keys, F13 to F24, ...) appear here when pressed."));
    }
    for (const PhysicalKey key : others) {
        // Keys past the row's width have empty rects and are skipped.
        if (const QRectF rect = keyRect(key); !rect.isEmpty())
            drawKey(painter, key, rect);
    }
    // The legend starts under the other keys row, at the board's left edge.
    drawLegend(painter, QPointF(at.x(), otherRow.bottom()));
}

void KeyboardView::drawKey(QPainter& painter, PhysicalKey key, const QRectF& rect) const
{
    QString counts;
    // Only pressed keys show counts: "12", or "12 ≈3" with chatters.
    if (const int presses = keys_.presses(key); presses > 0) {
        const int chatters = keys_.chatters(key);
        counts = chatters > 0 ? QStringLiteral("%1 ≈%2").arg(presses).arg(chatters) : QString::number(presses);
    }
    drawCap(painter, rect, keys_.state(key), QString::fromStdString(keys_.caption(key)), counts);
    // The to-hold frame is drawn after the cap, so it lies on top.
    if (keys_.rolloverTest().asked(key))
        drawToHold(painter, rect);
}

void KeyboardView::drawToHold(QPainter& painter, const QRectF& rect) const
{
    const double u = unit();
    // Kept at 2 px or more so the dashes stay visible; at u = 40 the width is 2.8.
    const double width = std::max(2.0, kToHoldWidth * u);
    QPen pen(kToHold, width, Qt::DashLine);
    pen.setDashPattern({1.5, 1});
    // Flat ends: square ones would close the gaps between the dashes.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width, so the whole stroke stays inside the key's rect.
    painter.drawRoundedRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2), 0.12 * u, 0.12 * u);
}

void KeyboardView::drawCap(QPainter& painter, const QRectF& rect, KeyState state, const QString& caption,
                           const QString& counts) const
{
    const double u = unit();
    // Each side is shrunk by half the gap, so neighbouring caps end up kCapGap apart.
    const QRectF cap = rect.adjusted(kCapGap * u / 2, kCapGap * u / 2, -kCapGap * u / 2, -kCapGap * u / 2);
    const double radius = 0.1 * u;
    const QColor text = darkFill(state) ? Qt::white : Qt::black;

    // A held key gets a black frame of 0.05 u, at least 2 px wide; the others get a thin grey one.
    painter.setPen(QPen(state == KeyState::Held ? Qt::black : QColor(0x60, 0x60, 0x60),
                        state == KeyState::Held ? std::max(2.0, 0.05 * u) : 1.0));
    painter.setBrush(fillOf(state));
    painter.drawRoundedRect(cap, radius, radius);
    if (const Qt::BrushStyle pattern = patternOf(state); pattern != Qt::NoBrush) {
        // Only on the cap's right half, so its fill stays readable under the caption.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(fillOf(state).darker(170), pattern));
        painter.drawRoundedRect(cap.adjusted(cap.width() / 2, 0, 0, 0), radius, radius);
    }

    QFont font = painter.font();
    // Captions start at 0.26 of a unit and never under 6 px: at u = 40 that is 10 px.
    font.setPixelSize(std::max(6, qRound(0.26 * u)));
    painter.setFont(font);
    painter.setPen(text);
    // A strip along the left edge shows the fill alone.
    const QRectF inner = cap.adjusted(0.12 * u, 0.06 * u, -0.08 * u, -0.06 * u);
    // Long captions ("Print Screen") shrink until their longest word fits the cap.
    for (const QString& word : caption.split(QLatin1Char(' '))) {
        // Each word can only shrink the font further; the 6 px floor ends the loop even when a
        // word is still wider than the cap.
        while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(word) > inner.width())
            font.setPixelSize(font.pixelSize() - 1);
    }
    painter.setFont(font);
    // Word wrap lets a caption of several words take several lines at the shrunken size.
    painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, caption);
    painter.drawText(inner, Qt::AlignTop | Qt::AlignRight, markOf(state));
    if (!counts.isEmpty()) {
        // Counts use a smaller font, 0.2 of a unit.
        font.setPixelSize(std::max(6, qRound(0.2 * u)));
        painter.setFont(font);
        painter.drawText(inner, Qt::AlignBottom | Qt::AlignRight, counts);
    }
}

void KeyboardView::drawLegend(QPainter& painter, QPointF at) const
{
    const double u = unit();
    // Each legend sample is a small cap in its state, with no caption and no counts.
    const std::pair<KeyState, QString> items[] = {{KeyState::NotTried, tr("not tried")},
                                                  {KeyState::Tried, tr("tried")},
                                                  {KeyState::Held, tr("held now")},
                                                  {KeyState::Stuck, tr("stuck")},
                                                  {KeyState::Chatter, tr("chatter")}};
    QFont font = painter.font();
    font.setPixelSize(std::max(6, qRound(0.28 * u)));
    // label draws the name beside the sample, then moves at one item width to the right, where the
    // next item starts.
    const auto label = [&](const QString& name) {
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(at.x() + 1.35 * u, at.y(), (kLegendItemWidth - 1.4) * u, kLegendHeight * u),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        at.rx() += kLegendItemWidth * u;
    };
    for (const auto& [state, name] : items) {
        drawCap(painter, QRectF(at, QSizeF(1.2 * u, kLegendHeight * u)), state, {}, {});
        label(name);
    }
    // The to-hold sample shows only while a test runs: a not-tried cap with the dashed frame.
    if (keys_.rolloverTest().running()) {
        const QRectF sample(at, QSizeF(1.2 * u, kLegendHeight * u));
        drawCap(painter, sample, KeyState::NotTried, {}, {});
        drawToHold(painter, sample);
        label(tr("to hold"));
    }
}

PhysicalKey KeyboardView::keyAt(QPointF position) const
{
    // Hit testing uses the same rects as painting, board keys first; 0 means no key is under the
    // point.
    for (const BoardKey& cap : boardKeys(keys_.board())) {
        if (keyRect(cap.key).contains(position))
            return cap.key;
    }
    for (const PhysicalKey key : keys_.otherKeys()) {
        if (keyRect(key).contains(position))
            return key;
    }
    return 0;
}

bool KeyboardView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // ToolTip events are QHelpEvents, so the cast holds.
    const auto* help = static_cast<QHelpEvent*>(event);
    const PhysicalKey key = keyAt(help->pos());
    // Away from any key, the tooltip is hidden and the event still counts as handled.
    if (key == 0) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(), QString::fromStdString(keys_.keyDetails(key)), this);
    return true;
}
