/*
 * Shows a long column of services while keeping row widgets only for the part on screen. The
 * services' heights become running tops, the tops and the scroll bar's value pick a range of
 * indices, and each index in that range is bound to a widget, a spare one if any is left.
 * Scrolling, resizing, refreshing and taking new services all lead to that same lay-out. The tops
 * must be current before the view's height, the scroll range or the rows' places are derived from
 * them, and a released list stays unbound until it is given services again.
 */
#include "menubar/qt/VPNRowList.h"

#include <QActionEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace keelbar {

VPNRowList::VPNRowList(std::vector<std::shared_ptr<VPNService>> services, VPNManager& manager,
                       const Translator& translator, int maximumHeight, QWidget* parent)
    : QAbstractScrollArea(parent),
      services_(std::move(services)),
      manager_(manager),
      translator_(translator),
      maximumHeight_(std::max(RowAppearance::compactHeight, maximumHeight)),
      viewportHeight_(0) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    computeTops();
    // The tops must be computed by now, as the height comes from them. It is set directly because
    // there is no menu item yet for fitViewport() to report to.
    viewportHeight_ = std::min(contentHeight(), maximumHeight_);
    setFixedHeight(viewportHeight_);
    updateScrollRange();
    layOutRows();
}

std::vector<VPNRowView*> VPNRowList::rows() const {
    std::vector<VPNRowView*> result;
    result.reserve(bound_.size());
    for (const auto& [index, row] : bound_) result.push_back(row);
    return result;
}

void VPNRowList::refresh() {
    if (released_ || services_.empty()) return;
    const int before = contentHeight();
    computeTops();
    if (contentHeight() != before) {
        fitViewport();
        // fitViewport() returns early when the clamped height stays the same, yet the range may
        // still change: with a maximum of 400, contents growing from 500 to 540 move the end of
        // the range from 100 to 140.
        updateScrollRange();
    }
    for (const auto& [index, row] : bound_) {
        if (row->refresh()) ++rowUpdates_;
    }
    layOutRows();
}

void VPNRowList::setServices(const std::vector<std::shared_ptr<VPNService>>& services) {
    // Bound rows are keyed by their index in the old services, so they are let go before the
    // services are replaced.
    unbindRows();
    released_ = false;
    // Most openings find the services of the last one: kept, they are not copied again.
    if (services != services_) services_ = services;
    computeTops();
    fitViewport();
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    layOutRows();
}

void VPNRowList::release() {
    unbindRows();
    // Without this flag the next scroll or resize would bind the rows again through layOutRows().
    released_ = true;
}

void VPNRowList::setMaximumHeight(int height, bool layOut) {
    maximumHeight_ = std::max(RowAppearance::compactHeight, height);
    fitViewport();
    if (layOut) layOutRows();
}

void VPNRowList::scrollToRow(std::size_t index) {
    if (index >= services_.size()) return;
    verticalScrollBar()->setValue(tops_[index]);
}

void VPNRowList::setMenuAction(QWidgetAction* action) {
    action_ = action;
}

QSize VPNRowList::sizeHint() const {
    const bool scrolls = contentHeight() > viewportHeight_;
    const int bar = scrolls ? verticalScrollBar()->sizeHint().width() : 0;
    return {VPNRowView::naturalWidth + bar, viewportHeight_};
}

void VPNRowList::scrollContentsBy(int, int) {
    // The distances are not needed: rows are placed from the bar's current value, not moved from
    // where they were.
    layOutRows();
}

void VPNRowList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    viewportHeight_ = viewport()->height();
    updateScrollRange();
    layOutRows();
}

bool VPNRowList::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            highlightRowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            for (const auto& [index, row] : bound_) row->setHighlighted(false);
            break;
        default:
            break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void VPNRowList::computeTops() {
    tops_.resize(services_.size() + 1);
    int top = 0;
    for (std::size_t i = 0; i < services_.size(); ++i) {
        tops_[i] = top;
        top += rowHeight(*services_[i]);
    }
    // Heights of 40, 52 and 40 give the tops 0, 40 and 92 and the closing 132. With no services
    // the one entry is 0, so contentHeight() can read the back either way.
    tops_.back() = top;
}

void VPNRowList::fitViewport() {
    const int shown = std::min(contentHeight(), maximumHeight_);
    if (shown == viewportHeight_) return;
    // Stored before the menu is told, because the menu reads it back through sizeHint() when it
    // measures.
    viewportHeight_ = shown;
    setFixedHeight(shown);
    updateScrollRange();
    sizeChanged();
}

void VPNRowList::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, contentHeight() - viewportHeight_));
    bar->setPageStep(viewportHeight_);
    bar->setSingleStep(RowAppearance::compactHeight / 2);
}

void VPNRowList::layOutRows() {
    if (released_ || services_.empty()) return;
    const int offset = verticalScrollBar()->value();
    // The first row whose bottom lies below the top of the view, the last whose top lies
    // above its bottom.
    const auto first = static_cast<std::size_t>(
        std::upper_bound(tops_.begin() + 1, tops_.end(), offset) - (tops_.begin() + 1));
    // Both ends leave out rows that merely touch the view. With tops 0, 40, 92 and 132, an offset
    // of 40 and a view 52 tall, row 0 ends at 40 and row 2 starts at 92, so first is 1, end is 2
    // and only row 1 is shown.
    const auto end = static_cast<std::size_t>(
        std::lower_bound(tops_.begin(), tops_.end() - 1, offset + viewportHeight_) - tops_.begin());
    // Rows leaving the view are given up first, so that the loop below can reuse their widgets for
    // the rows coming in.
    for (auto it = bound_.begin(); it != bound_.end();) {
        if (it->first < first || it->first >= end) {
            it->second->hide();
            it->second->setHighlighted(false);
            spare_.push_back(it->second);
            it = bound_.erase(it);
        } else {
            ++it;
        }
    }
    const int width = viewport()->width() > 0 && testAttribute(Qt::WA_Resized)
                          ? viewport()->width()
                          : VPNRowView::naturalWidth;
    for (std::size_t i = first; i < end && i < services_.size(); ++i) {
        auto found = bound_.find(i);
        if (found == bound_.end()) {
            found = bound_.emplace(i, rowFor(i)).first;
            ++rowUpdates_;
        }
        VPNRowView* row = found->second;
        // Turns column coordinates into view coordinates: a top of 40 at an offset of 60 gives
        // -20, a row partly cut off by the upper edge.
        row->setGeometry(0, tops_[i] - offset, width, rowHeight(*services_[i]));
        row->show();
    }
    // Spares are hidden only once no row took them: a row given the same place again at the
    // next opening is neither hidden nor shown, which would lay it out anew.
    for (VPNRowView* row : spare_) {
        if (!row->isHidden()) row->hide();
    }
}

void VPNRowList::unbindRows() {
    for (const auto& [index, row] : bound_) {
        row->setHighlighted(false);
        spare_.push_back(row);
    }
    bound_.clear();
}

VPNRowView* VPNRowList::rowFor(std::size_t index) {
    if (spare_.empty()) return new VPNRowView(services_[index], manager_, translator_, viewport());
    const auto same = std::find_if(spare_.begin(), spare_.end(), [&](VPNRowView* row) {
        return row->service() == services_[index];
    });
    VPNRowView* row = same == spare_.end() ? spare_.back() : *same;
    spare_.erase(same == spare_.end() ? spare_.end() - 1 : same);
    // Needed even for the widget that last showed this service, which may have changed while the
    // row was unbound.
    row->setService(services_[index]);
    return row;
}

void VPNRowList::highlightRowAt(const QPoint& viewportPosition) {
    for (const auto& [index, row] : bound_) {
        row->setHighlighted(row->geometry().contains(viewportPosition));
    }
    if (auto* menu = qobject_cast<QMenu*>(parentWidget()); menu && action_) {
        if (menu->activeAction() != action_) menu->setActiveAction(action_);
    }
}

void VPNRowList::sizeChanged() {
    updateGeometry();
    // The menu measures its items again only when told that one changed.
    if (auto* menu = qobject_cast<QMenu*>(parentWidget()); menu && action_) {
        QActionEvent changed(QEvent::ActionChanged, action_);
        QCoreApplication::sendEvent(menu, &changed);
        if (menu->isVisible()) menu->adjustSize();
    }
}

}  // namespace keelbar
