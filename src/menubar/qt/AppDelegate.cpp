#include "menubar/qt/AppDelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QWidgetAction>
#include <algorithm>

#include "menubar/core/LaunchDuties.h"
#include "menubar/core/MenuLayout.h"
#include "menubar/core/NetworkSettings.h"
#include "menubar/core/Preferences.h"
#include "menubar/core/StatusItemLook.h"
#include "menubar/core/WelcomeNotice.h"
#include "menubar/qt/ActivationToken.h"

namespace keelbar {

AppDelegate::AppDelegate(MenuBarContext context, TrayIcon& tray)
    : context_(context),
      tray_(tray),
      manager_(context.services, context.monitor),
      settings_(context.settings),
      nativeView_([this](std::int32_t id) { nativeMenuChosen(ownNativeMenu_, id); }),
      menuWindow_([this](std::int32_t id) { nativeMenuChosen(ownNativeMenu_, id); },
                  [this](bool shown) {
                      if (shown) {
                          menuWillOpen();
                      } else {
                          menuDidClose();
                      }
                  }),
      notices_(context.translator) {
    // Qt makes a pop-up's window anew at every opening and hands it the application's icon,
    // converted at each of its sizes, though no one shows a menu's icon: the menus carry the
    // smallest one.
    const QIcon small(QApplication::windowIcon().pixmap(16));
    menu_.setWindowIcon(small);
    nativeView_.setWindowIcon(small);
}

AppDelegate::~AppDelegate() {
    // The tray is held by reference and is not destroyed here, so it must not keep a pointer to
    // this object.
    tray_.setListener(nullptr);
}

void AppDelegate::applicationDidFinishLaunching() {
    // An opening beside an anchor builds the menu first, to measure it; one at a point
    // builds it as it is about to show.
    menu_.setBuilder([this] { menuNeedsUpdate(); });
    QObject::connect(&menu_, &QMenu::aboutToShow, this, [this] {
        if (!menu_.isBuiltForThisOpening()) {
            menuNeedsUpdate();
            // Opened at a point by Qt's own placement: at least as short as the screen.
            const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
            if (!screen) screen = QGuiApplication::primaryScreen();
            if (screen) menu_.fitHeight(screen->availableGeometry().height());
        }
        menuWillOpen();
    });
    QObject::connect(&menu_, &QMenu::aboutToHide, this, [this] {
        menuDidClose();
        // Closed, the rows hold no service and no refresh reaches them; the next opening
        // shows its reading in the same widgets.
        if (rowList_) rowList_->release();
    });
    QObject::connect(&nativeView_, &QMenu::aboutToShow, this, [this] { menuWillOpen(); });
    QObject::connect(&nativeView_, &QMenu::aboutToHide, this, [this] { menuDidClose(); });
    tray_.setListener(this);
    lookForSettings();

    // The handler must be in place before monitoring starts: the first refresh draws the
    // status item through it.
    manager_.onChange = [self = QPointer(this)] {
        if (!self) return;
        self->updateStatusItem();
        if (self->rowList_) self->rowList_->refresh();
        self->notifyChanges();
    };
    manager_.startMonitoring();

    Installer& installer = context_.installer;
    const LaunchDuties duties = launchDuties(
        installer.isInstalled(), Preferences::flag(settings_, Preferences::didSetUpLoginItemKey),
        Preferences::flag(settings_, Preferences::welcomedKey));
    if (duties.ejectDiskImage) installer.ejectDiskImageIfAsked();
    if (duties.registerLoginItem) {
        // Marked first, so that a failing registration is not retried at every launch.
        settings_.setBoolean(Preferences::didSetUpLoginItemKey, true);
        context_.loginItem.registerApp();
    }
    if (duties.scheduleWelcome) {
        settings_.setBoolean(Preferences::welcomedKey, true);
        context_.monitor.loop.after(Seconds(WelcomeNotice::delaySeconds), [self = QPointer(this)] {
            if (self) self->showWelcome();
        });
    }
    if (duties.offerMove) {
        context_.monitor.loop.post([self = QPointer(this)] {
            if (self) self->context_.installer.askToMove();
        });
    }
}

void AppDelegate::updateStatusItem() {
    // Reads the manager and the settings as they are now, so callers change the state first and
    // then call this.
    tray_.apply(statusItemLook(manager_.services, showsName(), context_.translator,
                               manager_.unreachable()));
    updateNativeMenu();
}

void AppDelegate::updateNativeMenu() {
    const bool toHost = tray_.kind() == TrayKind::statusNotifier;
    const bool toViews = nativeView_.isVisible() || menuWindow_.isVisible();
    if (!toHost && !toViews) return;
    NativeMenu menu = currentNativeMenu();
    if (toViews) {
        ownNativeMenu_ = menu;
        if (nativeView_.isVisible()) nativeView_.setMenu(ownNativeMenu_);
        menuWindow_.update(ownNativeMenu_);
    }
    if (toHost) tray_.setNativeMenu(std::move(menu));
}

NativeMenu AppDelegate::currentNativeMenu() {
    const bool opensAtLogin = context_.loginItem.status() == LoginItem::Status::enabled;
    const BackendState backend{manager_.unreachable(), context_.isDemo};
    return nativeMenu(menuLayout(manager_.services, showsName(), opensAtLogin, context_.translator,
                                 backend, context_.host, menuOptions()),
                      nativeIDs_, context_.translator);
}

MenuOptions AppDelegate::menuOptions() {
    return {.notifiesDrops = notifiesDrops(),
            .hostDrawsLabels = tray_.drawsLabels(),
            .settingsInstalled = settingsInstalled_};
}

void AppDelegate::notifyChanges() {
    for (const Notice& notice : notices_.observe(connectionState(manager_), notifiesDrops())) {
        context_.notifier.show(notice.summary, notice.body);
    }
}

bool AppDelegate::showsName() {
    return Preferences::showsName(settings_);
}

bool AppDelegate::notifiesDrops() {
    return Preferences::notifiesDrops(settings_);
}

bool AppDelegate::iconIsVisible() {
    return tray_.iconIsVisible();
}

std::vector<VPNRowView*> AppDelegate::rows() const {
    return rowList_ ? rowList_->rows() : std::vector<VPNRowView*>();
}

void AppDelegate::showMenu() {
    if (iconIsVisible() && tray_.openMenuAtIcon(menu_)) return;
    showMenuWindow();
}

void AppDelegate::showMenuWindow() {
    // Opened from the last reading; the states of this moment are read off the main thread and
    // reach the open window, so that starts asking again and again never hold the tray up.
    manager_.refreshInBackground();
    lookForSettings();
    ownNativeMenu_ = currentNativeMenu();
    menuWindow_.open(ownNativeMenu_);
}

void AppDelegate::openMenuFromIcon() {
    // A second click on the icon closes the menu.
    if (menu_.isVisible()) {
        menu_.close();
        return;
    }
    if (!tray_.openMenuAtIcon(menu_)) menu_.popupBeside(QRect(QCursor::pos(), QSize(1, 1)));
}

void AppDelegate::menuNeedsUpdate() {
    manager_.refresh();
    lookForSettings();
    const bool opensAtLogin = context_.loginItem.status() == LoginItem::Status::enabled;
    const BackendState backend{manager_.unreachable(), context_.isDemo};
    // The rows stand together in one list, which takes the services as they are: the menu's
    // entries have one row entry in their place.
    MenuOptions options = menuOptions();
    options.rowsAsOne = true;
    std::vector<MenuEntry> shape = menuLayout(manager_.services, showsName(), opensAtLogin,
                                              context_.translator, backend, context_.host, options);
    const bool hasRows = std::any_of(shape.begin(), shape.end(), [](const MenuEntry& entry) {
        return entry.kind == MenuEntry::Kind::row;
    });
    // A menu of the same shape is kept as it is, with its items laid out and its row widgets,
    // and only the list is given the services of this reading.
    if (!menu_.actions().isEmpty() && shape == builtShape_ && (!hasRows || rowList_)) {
        if (rowList_) rowList_->setServices(manager_.services);
        return;
    }
    builtShape_ = std::move(shape);
    menu_.clear();
    menu_.setRows(nullptr);
    for (const MenuEntry& entry : builtShape_) {
        switch (entry.kind) {
            case MenuEntry::Kind::separator:
                menu_.addSeparator();
                break;
            case MenuEntry::Kind::row: {
                // As tall as the screen at most; the opening fits it to the room it has.
                const QScreen* screen = QGuiApplication::primaryScreen();
                const int tallest = screen ? screen->availableGeometry().height() : QWIDGETSIZE_MAX;
                auto* list =
                    new VPNRowList(manager_.services, manager_, context_.translator, tallest);
                auto* action = new QWidgetAction(&menu_);
                action->setDefaultWidget(list);
                list->setMenuAction(action);
                menu_.addAction(action);
                menu_.setRows(list);
                rowList_ = list;
                break;
            }
            case MenuEntry::Kind::item: {
                QAction* action = menu_.addAction(QString::fromStdString(entry.title));
                action->setEnabled(entry.enabled);
                action->setCheckable(entry.checkable);
                action->setChecked(entry.checked);
                if (!entry.shortcut.empty()) {
                    action->setShortcut(
                        QKeySequence(QStringLiteral("Ctrl+") +
                                     QString::fromStdString(entry.shortcut).toUpper()));
                }
                const MenuCommand command = entry.command;
                QObject::connect(action, &QAction::triggered, this, [this, command] {
                    // A checkable item has checked or unchecked itself: the next opening
                    // builds the menu again from the settings.
                    builtShape_.clear();
                    perform(command);
                });
                break;
            }
        }
    }
}

void AppDelegate::perform(MenuCommand command) {
    switch (command) {
        case MenuCommand::toggleShowsName:
            toggleShowsName();
            break;
        case MenuCommand::toggleLoginItem:
            toggleLoginItem();
            break;
        case MenuCommand::toggleNotifiesDrops:
            toggleNotifiesDrops();
            break;
        case MenuCommand::openVPNSettings:
            openVPNSettings();
            break;
        case MenuCommand::showAbout:
            showAbout();
            break;
        case MenuCommand::quit:
            QCoreApplication::quit();
            break;
        case MenuCommand::none:
            break;
    }
}

void AppDelegate::menuWillOpen() {
    manager_.setMenuIsOpen(true);
}

void AppDelegate::menuDidClose() {
    manager_.setMenuIsOpen(false);
}

void AppDelegate::toggleShowsName() {
    // Stored before the redraw, which reads the setting back.
    settings_.setBoolean(Preferences::showsNameKey, !showsName());
    updateStatusItem();
}

void AppDelegate::toggleNotifiesDrops() {
    settings_.setBoolean(Preferences::notifiesDropsKey, !notifiesDrops());
    updateNativeMenu();
}

void AppDelegate::toggleLoginItem() {
    LoginItem& item = context_.loginItem;
    // The direction comes from the state at this moment, not from the check mark drawn when the
    // menu was built, as the login item may have changed since.
    const auto error =
        item.status() == LoginItem::Status::enabled ? item.unregisterApp() : item.registerApp();
    if (error) context_.dialogs.showError(*error);
    // The host's menu shows the login item's new state at once.
    updateNativeMenu();
}

void AppDelegate::showAbout() {
    context_.dialogs.showAbout();
}

std::optional<ProgramInvocation> AppDelegate::settingsProgram() {
    ProgramLauncher& programs = context_.programs;
    return NetworkSettings::choose(
        [&](const std::string& program) { return programs.isInstalled(program); });
}

bool AppDelegate::lookForSettings() {
    const bool installed = settingsProgram().has_value();
    const bool changed = installed != settingsInstalled_;
    settingsInstalled_ = installed;
    return changed;
}

void AppDelegate::openVPNSettings() {
    const auto settings = settingsProgram();
    if (!settings) {
        // Removed since the menu was built: the search just made found none.
        settingsInstalled_ = false;
        context_.dialogs.showError(settingsMissingText(context_.translator) + ".");
    } else if (!context_.programs.startDetached(*settings)) {
        context_.dialogs.showError(context_.translator.translate(
            // TRANSLATORS: %1 is the name of a program.
            "%1 could not be started.", {settings->program}));
    }
}

void AppDelegate::showWelcome() {
    const WelcomeNotice notice = welcomeNotice(
        context_.host, iconShown(tray_.kind(), iconIsVisible()), context_.hasMenuBarSettings,
        context_.loginItem.status() == LoginItem::Status::enabled, context_.translator,
        context_.trayDesktop);
    const std::size_t answer = context_.dialogs.runAlert(notice.alert);
    if (!iconIsVisible() && notice.showsMenuButton == answer) showMenu();
}

void AppDelegate::trayChanged() {
    // The tray's kind may have changed as well, so this also gives a newly found status notifier
    // host its menu.
    updateStatusItem();
}

void AppDelegate::trayClicked() {
    openMenuFromIcon();
}

void AppDelegate::nativeMenuRequestedAt(QPoint point) {
    // Wayland places no pop-up at a point of the program's choosing.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        showMenuWindow();
        return;
    }
    // Shown from the last reading, as a host's own menu is: the states of this moment are
    // read off the main thread and reach the open menu, so that a caller asking again and
    // again never holds the tray up while the network tool runs.
    manager_.refreshInBackground();
    lookForSettings();
    ownNativeMenu_ = currentNativeMenu();
    nativeView_.setMenu(ownNativeMenu_);
    // The point is the pointer on the icon: the menu opens beside it, away from the panel.
    nativeView_.popupBeside(QRect(point, QSize(1, 1)));
}

void AppDelegate::nativeMenuAboutToShow() {
    // The host is answered at once from the last reading. The states of this moment are read
    // off the main thread, so that a host asking again and again never holds the tray up
    // while the network tool runs; the change handler gives them to the host.
    manager_.refreshInBackground();
    // A settings program installed or removed since shows in the menu about to open.
    if (lookForSettings()) updateNativeMenu();
    nativePresence_.announced(context_.services.clock.uptime());
    updateNativeMenuPresence();
}

void AppDelegate::nativeMenuShown(bool shown) {
    if (shown) {
        nativePresence_.opened();
    } else {
        nativePresence_.closed();
    }
    updateNativeMenuPresence();
}

void AppDelegate::updateNativeMenuPresence() {
    const double now = context_.services.clock.uptime();
    const bool open = nativePresence_.isOpen(now);
    // Compared with what the manager already believes, so that it is told of changes only and
    // repeated reports from the host have no effect.
    if (open && !manager_.menuIsOpen()) menuWillOpen();
    if (!open && manager_.menuIsOpen()) menuDidClose();
    EventLoop& loop = context_.monitor.loop;
    // At most one timer waits: each call drops the earlier one and works out the time anew. With
    // now at 10.5 and closing due at 12, the new one fires after 1.5 seconds.
    if (presenceTimer_) loop.cancel(*presenceTimer_);
    presenceTimer_.reset();
    if (const auto closesAt = nativePresence_.closesAt(now)) {
        presenceTimer_ = loop.after(Seconds(*closesAt - now), [self = QPointer(this)] {
            if (!self) return;
            // This timer has fired, so its id is forgotten before the next call could try to
            // cancel it.
            self->presenceTimer_.reset();
            self->updateNativeMenuPresence();
        });
    }
}

void AppDelegate::nativeMenuChosen(const NativeMenu& menu, std::int32_t id) {
    const auto action = nativeMenuAction(menu, nativeIDs_, id);
    // Lines that only show something, and the items that open submenus, leave the menu open.
    if (!action || action->kind == NativeMenuAction::Kind::none) return;
    // Choosing an item closes the host's menu.
    nativePresence_.closed();
    updateNativeMenuPresence();
    // Only a window that the item opens comes forward with the host's token.
    const bool opensWindow = action->kind == NativeMenuAction::Kind::command &&
                             (action->command == MenuCommand::showAbout ||
                              action->command == MenuCommand::openVPNSettings);
    std::optional<std::string> token;
    if (opensWindow) {
        token = tray_.takeActivationToken();
    } else {
        tray_.declineActivationToken();
    }
    const ActivationTokenOffer offer(token);
    switch (action->kind) {
        case NativeMenuAction::Kind::toggleService:
            switchPaced(action->serviceID);
            break;
        case NativeMenuAction::Kind::copyAddress:
            if (const auto service = manager_.serviceWithID(action->serviceID);
                service && service->address) {
                if (const auto failure = context_.clipboard.copy(*service->address)) {
                    context_.dialogs.showError(*failure);
                }
            }
            break;
        case NativeMenuAction::Kind::command:
            perform(action->command);
            break;
        case NativeMenuAction::Kind::none:
            break;
    }
}

void AppDelegate::switchPaced(const std::string& serviceID) {
    const double now = context_.services.clock.uptime();
    SwitchPacing::Decision decision = switchPacing_.clicked(serviceID, now);
    if (decision.now) toggleService(*decision.now);
    if (decision.wakeAt) {
        context_.monitor.loop.after(Seconds(*decision.wakeAt - now), [self = QPointer(this)] {
            if (!self) return;
            if (const auto waiting =
                    self->switchPacing_.due(self->context_.services.clock.uptime()))
                self->toggleService(*waiting);
        });
    }
}

void AppDelegate::toggleService(const std::string& serviceID) {
    if (const auto service = manager_.serviceWithID(serviceID)) manager_.toggle(service);
}

}  // namespace keelbar
