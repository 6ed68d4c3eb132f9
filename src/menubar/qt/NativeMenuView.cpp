#include "menubar/qt/NativeMenuView.h"

#include "menubar/qt/MenuOnScreen.h"

namespace keelbar {

namespace {

// Qt takes an ampersand as the mark of an access key; hosts show the label as it is.
QString actionText(const std::string& label) {
    return QString::fromStdString(label).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// What the menu's shape depends on: each shown item's place in the tree and kind.
void addShape(const NativeMenu& menu, std::int32_t parent, std::vector<std::int64_t>& shape) {
    for (const NativeMenuItem& item : menu.children(parent)) {
        if (!item.visible) continue;
        shape.push_back(item.id);
        shape.push_back(static_cast<std::int64_t>(item.type) * 2 + (item.submenu ? 1 : 0));
        if (item.submenu) {
            addShape(menu, item.id, shape);
            shape.push_back(-1);
        }
    }
}

}  // namespace

NativeMenuView::NativeMenuView(std::function<void(std::int32_t)> chosen, QWidget* parent)
    : QMenu(parent), chosen_(std::move(chosen)) {}

void NativeMenuView::setMenu(const NativeMenu& menu) {
    // The same items as before change in place, so that an open menu keeps the one under the
    // pointer and its open submenu; others make the menu anew.
    std::vector<std::int64_t> shape;
    addShape(menu, NativeMenu::rootID, shape);
    if (shape != shape_) {
        shape_ = std::move(shape);
        clear();
        actions_.clear();
        fill(*this, menu, NativeMenu::rootID);
    }
    for (const NativeMenuItem& item : menu.items()) {
        const auto found = actions_.find(item.id);
        if (found == actions_.end()) continue;
        QAction* action = found->second;
        action->setText(actionText(item.label));
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
    }
}

void NativeMenuView::fill(QMenu& into, const NativeMenu& menu, std::int32_t parent) {
    for (const NativeMenuItem& item : menu.children(parent)) {
        if (!item.visible) continue;
        if (item.type == NativeMenuItem::Type::separator) {
            into.addSeparator();
            continue;
        }
        if (item.submenu) {
            QMenu* submenu = into.addMenu(QString());
            actions_[item.id] = submenu->menuAction();
            fill(*submenu, menu, item.id);
            continue;
        }
        QAction* action = into.addAction(QString());
        actions_[item.id] = action;
        const std::int32_t id = item.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (chosen_) chosen_(id);
        });
    }
}

void NativeMenuView::popupBeside(const QRect& anchor) {
    popup(menuBeside(*this, anchor, sizeHint()).topLeft());
}

}  // namespace keelbar
