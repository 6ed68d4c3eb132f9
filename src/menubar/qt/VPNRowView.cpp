#include "menubar/qt/VPNRowView.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "menubar/core/RowAppearance.h"
#include "menubar/core/RowLayout.h"
#include "menubar/qt/QtColours.h"

namespace keelbar {

namespace {

// Sizes are in points as the layout gives them; one point is one device-independent pixel.
QFont fontOf(const QFont& base, int pixels, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QLabel* makeLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

QRect toQRect(const Rect& r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

}  // namespace

VPNRowView::VPNRowView(std::shared_ptr<VPNService> service, VPNManager& manager,
                       const Translator& translator)
    : service_(std::move(service)),
      manager_(manager),
      translator_(translator),
      badge_(new BadgeView(RowLayout::badgeRadius, this)),
      glyph_(new SymbolView("lock.shield.fill", 13, 1.4, badge_)),
      title_(makeLabel(nullptr)),
      subtitle_(makeLabel(nullptr)),
      addressLine_(new QLabel),
      toggle_(new SwitchControl(this)),
      stack_(new QWidget(this)),
      rowHeight_(RowAppearance::compactHeight) {
    resize(static_cast<int>(RowLayout::width), RowAppearance::compactHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    badge_->resize(static_cast<int>(RowLayout::badgeSize), static_cast<int>(RowLayout::badgeSize));

    title_->setFont(fontOf(font(), 13, QFont::DemiBold));
    const QFont small = fontOf(font(), 11, QFont::Normal);
    subtitle_->setFont(small);
    addressLine_->setFont(small);
    addressLine_->setTextFormat(Qt::PlainText);
    addressLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QObject::connect(toggle_, &QAbstractButton::clicked, this, [this] { switchFlipped(); });
    toggle_->setAccessibleName(QString::fromStdString(service_->name));
    toggle_->resize(toggle_->sizeHint());

    auto* column = new QVBoxLayout(stack_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(RowLayout::stackSpacing));
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(title_, 0, Qt::AlignLeft);
    column->addWidget(subtitle_, 0, Qt::AlignLeft);
    column->addWidget(addressLine_, 0, Qt::AlignLeft);
    refresh();
}

void VPNRowView::refresh() {
    const RowAppearance look = rowAppearance(*service_, translator_);
    title_->setText(QString::fromStdString(look.title));
    subtitle_->setText(QString::fromStdString(look.subtitle));
    addressLine_->setText(QString::fromStdString(look.address));
    addressLine_->setHidden(look.addressHidden);
    if (rowHeight_ != look.rowHeight) {
        rowHeight_ = look.rowHeight;
        resize(width(), rowHeight_);
        updateGeometry();
        // The menu lays its items out again only when told that one changed.
        if (action_) action_->setStatusTip(action_->statusTip().isEmpty() ? " " : QString());
    }
    toggle_->setChecked(look.switchOn);
    toggle_->setEnabled(look.switchEnabled);
    // Why the last switch failed, where the back end said.
    setToolTip(service_->failure ? QString::fromStdString(*service_->failure) : QString());
    const QPalette& pal = palette();
    glyph_->setTint(QtColours::resolve(look.glyphTint, pal));
    badge_->setBackgroundColour(QtColours::resolve(look.badge, pal));
    setTextColour(*title_, QtColours::resolve({SemanticColour::label}, pal));
    setTextColour(*subtitle_, QtColours::resolve({SemanticColour::secondaryLabel}, pal));
    setTextColour(*addressLine_, QtColours::resolve({SemanticColour::secondaryLabel}, pal));
    layOut();
    update();
}

void VPNRowView::setMenuAction(QWidgetAction* action) {
    action_ = action;
}

bool VPNRowView::isHighlighted() const {
    const auto* menu = qobject_cast<const QMenu*>(parentWidget());
    return menu && action_ && menu->activeAction() == action_;
}

QSize VPNRowView::sizeHint() const {
    return {static_cast<int>(RowLayout::width), rowHeight_};
}

void VPNRowView::switchFlipped() {
    manager_.setActive(service_, toggle_->isChecked());
}

void VPNRowView::layOut() {
    stack_->adjustSize();
    const QSize stackSize = stack_->sizeHint();
    const QSize toggleSize = toggle_->sizeHint();
    const QSize glyphSize = glyph_->sizeHint();
    const RowLayout layout = rowLayout(
        {static_cast<double>(width()), static_cast<double>(height())},
        {static_cast<double>(stackSize.width()), static_cast<double>(stackSize.height())},
        {static_cast<double>(toggleSize.width()), static_cast<double>(toggleSize.height())},
        {static_cast<double>(glyphSize.width()), static_cast<double>(glyphSize.height())});
    badge_->setGeometry(toQRect(layout.badge));
    glyph_->setGeometry(toQRect(layout.glyph));
    stack_->move(toQRect(layout.stack).topLeft());
    toggle_->setGeometry(toQRect(layout.toggle));
}

void VPNRowView::paintEvent(QPaintEvent*) {
    if (!isHighlighted()) return;
    const Rect bounds{0, 0, static_cast<double>(width()), static_cast<double>(height())};
    const RowLayout layout = rowLayout({bounds.width, bounds.height}, {}, {}, {});
    const Rect& r = layout.highlight;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        QtColours::resolve({SemanticColour::label, RowLayout::highlightOpacity}, palette()));
    painter.drawRoundedRect(QRectF(r.x, r.y, r.width, r.height), RowLayout::highlightRadius,
                            RowLayout::highlightRadius);
}

void VPNRowView::mousePressEvent(QMouseEvent* event) {
    // Taking the press keeps the release here rather than with the menu, which would close.
    event->accept();
}

void VPNRowView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    manager_.setActive(service_, !service_->isActive());
}

void VPNRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (auto* menu = qobject_cast<QMenu*>(parentWidget()); menu && action_) {
        menu->setActiveAction(action_);
    }
    update();
}

void VPNRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (auto* menu = qobject_cast<QMenu*>(parentWidget());
        menu && action_ && menu->activeAction() == action_) {
        menu->setActiveAction(nullptr);
    }
    update();
}

void VPNRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void VPNRowView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The semantic colours were turned into fixed values for the old palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refresh();
}

}  // namespace keelbar
