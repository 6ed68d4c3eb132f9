#include "menubar/qt/NativeMenuView.h"

#include <vector>

#include "menubar/qt/MenuOnScreen.h"

namespace keelbar {

namespace {

// Qt takes an ampersand as the mark of an access key; hosts show the label as it is.
QString actionText(const std::string& label) {
    return QString::fromStdString(label).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

NativeMenuView::NativeMenuView(std::function<void(std::int32_t)> chosen, QWidget* parent)
    : QMenu(parent), chosen_(std::move(chosen)) {}

void NativeMenuView::setMenu(const NativeMenu& menu) {
    std::vector<const NativeMenuItem*> shown;
    for (const NativeMenuItem& item : menu.items) {
        if (item.visible) shown.push_back(&item);
    }
    // The same items as before change in place, so that an open menu keeps the one under the
    // pointer; others make the menu anew.
    const QList<QAction*> present = actions();
    bool same = present.size() == static_cast<qsizetype>(shown.size());
    for (qsizetype i = 0; same && i < present.size(); ++i) {
        same = present[i]->data().toInt() == shown[static_cast<std::size_t>(i)]->id;
    }
    if (!same) {
        clear();
        for (const NativeMenuItem* item : shown) {
            QAction* action = item->type == NativeMenuItem::Type::separator ? addSeparator()
                                                                            : addAction(QString());
            action->setData(item->id);
            const std::int32_t id = item->id;
            QObject::connect(action, &QAction::triggered, this, [this, id] {
                if (chosen_) chosen_(id);
            });
        }
    }
    const QList<QAction*> current = actions();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const NativeMenuItem& item = *shown[i];
        if (item.type == NativeMenuItem::Type::separator) continue;
        QAction* action = current[static_cast<qsizetype>(i)];
        action->setText(actionText(item.label));
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
    }
}

void NativeMenuView::popupBeside(const QRect& anchor) {
    popup(menuBeside(*this, anchor, sizeHint()).topLeft());
}

}  // namespace keelbar
