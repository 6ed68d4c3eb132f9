/*
 * Draws one service as a row and turns clicks on it into requests to the manager. A refresh
 * derives a complete look from the service, compares it with the one last applied and, where they
 * differ, updates the child widgets, lays them out and shortens the texts to the room they got.
 * Clearing the remembered look is how a new service or a new palette forces everything to be
 * applied again. Clicks on the switch and clicks on the rest of the row take separate paths, and
 * both end in the manager's setActive().
 */
#include "menubar/qt/VPNRowView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "menubar/qt/PlainToolTip.h"
#include "menubar/qt/QtColours.h"

namespace keelbar {

namespace {

// The row's metrics in device-independent pixels.
constexpr int sideInset = 14;
constexpr int badgeSize = 28;
constexpr int stackGap = 10;
constexpr int switchGap = 8;
constexpr int lineSpacing = 1;
constexpr double highlightInsetX = 5;
constexpr double highlightInsetY = 1;
constexpr double highlightRadius = 6;
constexpr double highlightOpacity = 0.08;

QFont fontOf(const QFont& base, int pixels, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    // Keeps a name that happens to contain markup from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // As wide as the row gives, whatever its text: a long text is shortened, never widens it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

PointerButton pointerButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return PointerButton::left;
        case Qt::MiddleButton:
            return PointerButton::middle;
        case Qt::RightButton:
            return PointerButton::right;
        default:
            return PointerButton::other;
    }
}

}  // namespace

// Members are initialised in the order the header declares them, so badge_ must stay ahead of
// glyph_, and stack_ ahead of the three labels, which take them as parents.
VPNRowView::VPNRowView(std::shared_ptr<VPNService> service, VPNManager& manager,
                       const Translator& translator, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      translator_(translator),
      badge_(new BadgeView(badgeSize / 2.0, this)),
      glyph_(new SymbolView(Symbol::lockShieldFill, 13, 1.4, badge_)),
      stack_(new QWidget(this)),
      title_(makeLabel(stack_, fontOf(font(), 13, QFont::DemiBold))),
      subtitle_(makeLabel(stack_, fontOf(font(), 11, QFont::Normal))),
      addressLine_(makeLabel(stack_, fontOf(font(), 11, QFont::Normal))),
      toggle_(new SwitchControl(this)) {
    resize(naturalWidth, RowAppearance::compactHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Moves without a pressed button must get through here: the row does not handle them, so they
    // pass on to the list's viewport, which sets the highlight.
    setMouseTracking(true);

    badge_->setFixedSize(badgeSize, badgeSize);
    auto* centred = new QHBoxLayout(badge_);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(glyph_, 0, Qt::AlignCenter);

    // The name and the status are for reading: clicks on them are the row's.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The address is for selecting and copying; it is only as wide as its text, so that a
    // click beside it is the row's.
    addressLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressLine_->setContextMenuPolicy(Qt::NoContextMenu);
    addressLine_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets the layout make the label narrower than its text, which elide() then shortens.
    addressLine_->setMinimumWidth(1);
    // A label with selectable text handles presses itself, so the row learns of them through this
    // filter.
    addressLine_->installEventFilter(this);

    auto* lines = new QVBoxLayout(stack_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(lineSpacing);
    // This stretch and its twin below centre the lines vertically, also when the address is hidden
    // and takes no room.
    lines->addStretch();
    lines->addWidget(title_);
    lines->addWidget(subtitle_);
    lines->addWidget(addressLine_, 0, Qt::AlignLeft);
    lines->addStretch();
    stack_->installEventFilter(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideInset, 0, sideInset, 0);
    row->setSpacing(0);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    row->addSpacing(stackGap);
    // The texts get all the width that is left: of 290 pixels, the insets, badge and gaps take 74,
    // which leaves 216 less the switch's own width.
    row->addWidget(stack_, 1);
    row->addSpacing(switchGap);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);

    // Bound to clicked rather than toggled, because apply() calls setChecked(), which emits
    // toggled: a mere refresh would otherwise switch the VPN.
    QObject::connect(toggle_, &QAbstractButton::clicked, this, [this] { switchFlipped(); });
    // Comes last because it runs a full refresh, which needs every child and both layouts in
    // place. The service must not be null, as its name and look are read at once.
    setService(std::move(service));
}

void VPNRowView::setService(std::shared_ptr<VPNService> service) {
    // A press begun while the row showed one service must not, on release, switch another.
    press_.reset();
    if (service != service_) {
        service_ = std::move(service);
        shown_.reset();
        // The switch keeps the name it was given, as a rename does not reach it.
        toggle_->setAccessibleName(QString::fromStdString(service_->name));
    }
    refresh();
}

bool VPNRowView::refresh() {
    const RowAppearance look = rowAppearance(*service_, translator_);
    // An empty shown_ equals no look, so the first refresh after a reset always applies.
    if (shown_ == look) return false;
    apply(look);
    return true;
}

void VPNRowView::apply(const RowAppearance& look) {
    // The differences are taken before shown_ is overwritten, and shown_ is overwritten before the
    // lay-out, since elide() reads the new texts from it.
    const bool texts = !shown_ || shown_->title != look.title ||
                       shown_->subtitle != look.subtitle || shown_->address != look.address;
    const bool colours =
        !shown_ || shown_->badge != look.badge || shown_->glyphTint != look.glyphTint;
    shown_ = look;
    if (texts) addressLine_->setHidden(look.addressHidden);
    const bool resized = height() != look.rowHeight;
    if (resized) {
        setFixedHeight(look.rowHeight);
        resize(width(), look.rowHeight);
    }
    if (texts || resized) layOutNow();
    toggle_->setChecked(look.switchOn);
    toggle_->setEnabled(look.switchEnabled);
    setToolTip(plainToolTip(QString::fromStdString(look.toolTip)));
    if (colours) {
        const QPalette& pal = palette();
        glyph_->setTint(QtColours::resolve(look.glyphTint, pal));
        badge_->setBackgroundColour(QtColours::resolve(look.badge, pal));
        // The text colours have the same roles in every look, so they go stale only with the
        // palette, and that clears shown_ and brings the code here.
        setTextColour(*title_, QtColours::resolve({SemanticColour::label}, pal));
        setTextColour(*subtitle_, QtColours::resolve({SemanticColour::secondaryLabel}, pal));
        setTextColour(*addressLine_, QtColours::resolve({SemanticColour::secondaryLabel}, pal));
    }
}

void VPNRowView::layOutNow() {
    // A row that is not on screen yet is laid out at once all the same, so that its parts
    // have their places from the start.
    layout()->invalidate();
    layout()->setGeometry(rect());
    // Called outright because new texts in an unchanged width cause no resize of stack_ that would
    // trigger it.
    elide();
}

void VPNRowView::elide() {
    if (!shown_) return;
    const int room = stack_->width();
    // Starts from the full text in shown_, not from what the label holds, so that a row growing
    // wider gets back the letters it had lost.
    const auto fit = [room](QLabel& label, const std::string& text, Qt::TextElideMode mode) {
        const QString full = QString::fromStdString(text);
        const QString shown = label.fontMetrics().elidedText(full, mode, room);
        if (label.text() != shown) label.setText(shown);
    };
    fit(*title_, shown_->title, Qt::ElideRight);
    fit(*subtitle_, shown_->subtitle, Qt::ElideRight);
    fit(*addressLine_, shown_->address, Qt::ElideMiddle);
}

void VPNRowView::setHighlighted(bool highlighted) {
    // The list calls this for each bound row on every mouse move; stopping here spares the rows
    // whose state stays the same a repaint.
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

QSize VPNRowView::sizeHint() const {
    return {naturalWidth, shown_ ? shown_->rowHeight : RowAppearance::compactHeight};
}

void VPNRowView::switchFlipped() {
    // The button has already changed its state when clicked arrives, so isChecked() is the state
    // being asked for.
    manager_.setActive(service_, toggle_->isChecked());
}

void VPNRowView::paintEvent(QPaintEvent*) {
    if (!highlighted_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QtColours::resolve({SemanticColour::label, highlightOpacity}, palette()));
    // In a row 290 wide the highlight starts at 5 and is 280 wide. Children paint after their
    // parent, so it lies beneath the texts and the switch.
    painter.drawRoundedRect(QRectF(rect()).adjusted(highlightInsetX, highlightInsetY,
                                                    -highlightInsetX, -highlightInsetY),
                            highlightRadius, highlightRadius);
}

void VPNRowView::mousePressEvent(QMouseEvent* event) {
    // Taking the press keeps the release here rather than with the menu, which would close.
    event->accept();
    press_ = RowPress{pointerButton(event->button()), false};
}

void VPNRowView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Taking the press out clears it in the same step, so one press serves one release at most.
    const auto press = std::exchange(press_, std::nullopt);
    if (releaseSwitchesRow(press, pointerButton(event->button()),
                           rect().contains(event->position().toPoint()))) {
        manager_.setActive(service_, !service_->isActive());
    }
}

bool VPNRowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == addressLine_ && event->type() == QEvent::MouseButtonPress) {
        // Only noted, not consumed: the label still gets the press to start a selection. The true
        // marks it as begun on the address, unlike those from mousePressEvent().
        press_ = RowPress{pointerButton(static_cast<QMouseEvent*>(event)->button()), true};
    } else if (watched == stack_ && event->type() == QEvent::Resize) {
        elide();
    }
    return QWidget::eventFilter(watched, event);
}

void VPNRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutNow();
}

void VPNRowView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The semantic colours were turned into fixed values for the old palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The service's look is the same as before, so without this refresh() would find nothing
        // to do and keep the old colours. Applying it sets palettes on the labels only, not on the
        // row, so it does not lead back here.
        shown_.reset();
        refresh();
    }
}

}  // namespace keelbar
