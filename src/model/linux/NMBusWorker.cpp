/*
 * Runs the thread that talks to NetworkManager over sd-bus and mirrors its profiles, active
 * connections and addresses in the shared cache. One turn of run() dispatches bus messages, takes
 * requests from the inbox, looks at the timers and sleeps in poll(). The way up is connect(),
 * busReady(), ownerAppeared(), beginLoad() and finishLoadIfDone(); from then on signals keep the
 * cache current. Replies come back through replied(), which drops those of an earlier generation.
 * A method that meets a bus error sets broken_, and run() closes the connection on its next turn.
 */
#include "model/linux/NMBusWorker.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#include "model/linux/NMConfigurations.h"
#include "model/linux/NMMessages.h"
#include "model/linux/NMNames.h"

namespace keelbar {

namespace {

using namespace NMNames;
constexpr const char* nmService = NMNames::service;
constexpr const char* peerInterface = "org.freedesktop.DBus.Peer";
constexpr const char* busService = "org.freedesktop.DBus";
constexpr const char* busPath = "/org/freedesktop/DBus";
// The bus daemon's ordinary answer while NetworkManager is not running; busReady() takes it as
// "absent", not as a broken bus.
constexpr const char* noOwnerError = "org.freedesktop.DBus.Error.NameHasNoOwner";
// The answer to stopping a connection that is already down; deactivate() counts it as a stop that
// worked.
constexpr const char* notActiveError = "org.freedesktop.NetworkManager.ConnectionNotActive";
// What NetworkManager answers when polkit did not authorize the caller.
constexpr const char* permissionDeniedError = "org.freedesktop.NetworkManager.PermissionDenied";
// Gives back the one reference that creating a message returned, so that call() can leave at any
// point without leaking it.
struct MessageRelease {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageRelease>;

// Cuts to whole microseconds: 1.5 s gives 1500000, while zero, a negative duration or a fraction
// of a microsecond gives 1.
std::uint64_t microseconds(Seconds duration) {
    const auto count = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
    // sd-bus reads zero as "its own default".
    return count > 0 ? static_cast<std::uint64_t>(count) : 1;
}

// "%g" leaves out trailing zeros: 1.5 gives "1.5" and 2.0 gives "2".
std::string secondsText(Seconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", duration.count());
    return text;
}

// With no error name given, sd-bus matches an error reply of whatever name.
bool isError(sd_bus_message* reply) {
    return sd_bus_message_is_method_error(reply, nullptr) > 0;
}

// Whether an error reply says the object asked is not there (any more).
bool isGone(sd_bus_message* reply) {
    return sd_bus_message_is_method_error(reply, SD_BUS_ERROR_UNKNOWN_OBJECT) > 0 ||
           sd_bus_message_is_method_error(reply, SD_BUS_ERROR_UNKNOWN_METHOD) > 0 ||
           sd_bus_message_is_method_error(reply, SD_BUS_ERROR_UNKNOWN_INTERFACE) > 0;
}

// The text belongs to the message, so a handler that needs it longer copies it into a string.
const char* pathOf(sd_bus_message* message) {
    const char* path = sd_bus_message_get_path(message);
    return path != nullptr ? path : "";
}

// Reads the interface of a PropertiesChanged signal and walks its changed properties, calling
// `value(key)` for each; true when the interface is `interface` and the message was well-formed.
template <typename Value>
bool readChangedProperties(sd_bus_message* message, const char* interface, Value&& value) {
    // The body starts with the interface name, which has to be read before the dictionary behind
    // it. For another interface the rest stays unread.
    const char* changedInterface = nullptr;
    if (sd_bus_message_read_basic(message, 's', &changedInterface) < 0 ||
        std::strcmp(changedInterface, interface) != 0) {
        return false;
    }
    // `value` must consume the variant behind its key, by reading it or by skipping "v"; otherwise
    // the next key would be read from the wrong place.
    return NMMessages::readDictionary(message, "sv", value) >= 0;
}

// Tells a waiting caller the outcome, once; a caller that does not wait left no answer.
void give(const std::shared_ptr<NMAnswer>& answer, std::optional<std::string> outcome) {
    // An outcome of nullopt means success or nothing to report, a text is the reason of a failure.
    // Callers may give twice: deactivate() can do so when the bus breaks between two of its calls.
    if (!answer) return;
    try {
        answer->set_value(std::move(outcome));
    } catch (const std::future_error&) {
        // Told already: the first outcome stands.
    }
}

}  // namespace

// One method call waiting for its answer; sd-bus frees it with its slot.
struct NMBusWorker::Call {
    NMBusWorker* worker;
    // The value of generation_ when the call went out; replied() ignores the reply if it has moved
    // on since.
    std::uint64_t generation;
    // Sent while loading, hence counted in outstanding_: the load is not finished before it is
    // answered.
    bool forLoad;
    // Counted in readsOut_, which holds back the answers to syncs.
    bool isRead;
    Reply reply;
};

NMBusWorker::NMBusWorker(Settings settings, NMSharedCache& cache, NMWorkerInbox& inbox,
                         const Translator& translator, DebugLog& log)
    : settings_(std::move(settings)),
      cache_(cache),
      inbox_(inbox),
      translator_(translator),
      log_(log) {
    if (!settings_.connectTimes.empty()) connectTimes_.emplace(settings_.connectTimes);
    // Without both a prompt and a way to post to it there is no agent, so each use of agent_ tests
    // it first.
    if (settings_.agent.prompt != nullptr && settings_.agent.post) {
        agent_ = std::make_unique<NMSecretAgent>(settings_.agent, inbox_, translator_, log_);
    }
    // Started last: run() uses connectTimes_ and agent_ straight away, and they must be in place
    // by then.
    thread_ = std::thread([this] { run(); });
}

std::string NMBusWorker::didNotAnswer(Seconds within) const {
    return translator_.translate(
        // TRANSLATORS: %1 is a number of seconds.
        "NetworkManager did not answer within %1 s", {secondsText(within)});
}

// Turns a reply that was no use into one line for the person. The order matters: a time-out and a
// missing permission get their own wording before the general error text is looked at. `timeout`
// must be the one the call was made with, since it is named in the text. A reply that is no error
// but could not be parsed carries no error and ends at the last line.
std::string NMBusWorker::callFailure(sd_bus_message* reply, Seconds timeout) const {
    if (sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NO_REPLY) > 0) {
        return didNotAnswer(timeout);
    }
    // NetworkManager's own text for this names its permission, not what the person may not do.
    if (sd_bus_message_is_method_error(reply, permissionDeniedError) > 0) {
        return translator_.translate("you are not authorised to control network connections");
    }
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (error != nullptr && error->message != nullptr && *error->message != '\0') {
        return NMConfigurations::singleLine(error->message);
    }
    if (error != nullptr && error->name != nullptr) return error->name;
    return translator_.translate("NetworkManager refused without saying why");
}

NMBusWorker::~NMBusWorker() {
    // The stop request has to come before the join, as run() leaves its loop on nothing else. The
    // join keeps the members alive until the thread has finished with them.
    inbox_.requestStop();
    thread_.join();
}

void NMBusWorker::run() {
    connect();
    while (!inbox_.stopping()) {
        if (bus_ != nullptr && !pump()) {
            // Both values are saved here because dropBus() resets broken_ to 0 and phase_ to
            // disconnected.
            const int error = broken_;
            const bool gotGoing = phase_ != Phase::connecting && phase_ != Phase::askingOwner;
            dropBus();
            busFailed(error);
            // A bus lost after it ran may have been restarted: try again at once. One that
            // closed before it answered who owns NetworkManager's name, as when it refused a
            // subscription, would close again at once: it is tried again after a wait that
            // grows each time.
            if (gotGoing) {
                reconnectWait_ = Seconds{};
                connect();
            } else {
                // Replaces the deadline busFailed() has just set. checkDeadlines() connects again
                // when it passes.
                reconnectWait_ = backoff(reconnectWait_);
                deadline_ = SteadyClock::now() +
                            std::chrono::duration_cast<SteadyClock::duration>(reconnectWait_);
            }
            continue;
        }
        // sd_bus_start() does not wait for the handshake; pump() moves it along, and this is where
        // its end is noticed. busReady() changes the phase at once, so it runs once for a
        // connection.
        if (phase_ == Phase::connecting && sd_bus_is_ready(bus_) > 0) busReady();
        handle(inbox_.take());
        if (agent_) agent_->answered(inbox_.takeSecretAnswers());
        // After taking: a stop asked for from here on leaves the eventfd readable.
        if (inbox_.stopping()) break;
        checkDeadlines();
        retryDueReads();
        probeIfDue();
        // After an error found in this turn there is nothing to sleep for: the next turn's pump()
        // reports it and the connection is dropped.
        if (broken_ == 0) waitForActivity();
    }
    // Comes before dropBus(), while the connection, if there is one, is still open.
    if (agent_) agent_->unregister();
    dropBus();
}

// Starts a connection without waiting for it. The first step that fails skips the others, so there
// is one place that cleans up. sd-bus returns negative errno values, while busFailed() takes them
// positive for strerror().
void NMBusWorker::connect() {
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, settings_.busAddress.c_str());
    // Makes sd-bus greet the bus daemon and get a unique name, without which the daemon would not
    // route calls.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_set_method_call_timeout(bus, microseconds(settings_.callTimeout));
    if (r >= 0) r = sd_bus_start(bus);
    if (r < 0) {
        if (bus != nullptr) sd_bus_close_unref(bus);
        busFailed(-r);
        return;
    }
    bus_ = bus;
    broken_ = 0;
    phase_ = Phase::connecting;
    // Bounds the handshake: if the bus is not ready by then, checkDeadlines() drops it and reports
    // a time-out.
    deadline_ = SteadyClock::now() +
                std::chrono::duration_cast<SteadyClock::duration>(settings_.callTimeout);
}

// Leaves the worker disconnected with a time for the next attempt, and puts the reason in the
// cache for readers to see. `error` is a positive errno value.
void NMBusWorker::busFailed(int error) {
    phase_ = Phase::disconnected;
    deadline_ = SteadyClock::now() +
                std::chrono::duration_cast<SteadyClock::duration>(settings_.retryInterval);
    const std::string why = translator_.translate(
        // TRANSLATORS: %1 is the bus's D-Bus address, %2 the system's reason.
        "cannot reach the system bus at %1 (%2)", {settings_.busAddress, std::strerror(error)});
    log_.note(DebugTopic::networkManager, [&] { return "bus lost or not reached: " + why; });
    cache_.change([&](NMCache& cache) { cache.setUnreachable(why); });
}

void NMBusWorker::dropBus() {
    if (bus_ == nullptr) return;
    // The agent hears of it while the connection still exists.
    if (agent_) agent_->busDropped();
    // Closing without flushing: a hung peer must not hold us here. The pending calls' slots
    // are freed with the bus.
    sd_bus_close_unref(bus_);
    bus_ = nullptr;
    broken_ = 0;
    owner_.clear();
    // The replies still out will not be delivered, so the counters and the callers that wait on
    // them are settled here.
    newGeneration();
    phase_ = Phase::disconnected;
}

bool NMBusWorker::pump() {
    int r = 0;
    // Handlers run inside sd_bus_process() and cannot close the bus under it, so they set broken_,
    // which is looked at before each further message. A stop request also ends the loop, so that a
    // steady stream of messages does not hold it up.
    while (broken_ == 0 && !inbox_.stopping() && (r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (broken_ == 0 && r < 0) broken_ = -r;
    // A connection the other side closed counts as broken even when processing reported no error.
    if (broken_ == 0 && sd_bus_is_open(bus_) <= 0) broken_ = ECONNRESET;
    return broken_ == 0;
}

// Sleeps until the inbox or the bus has something, or until the nearest timer. The timeout starts
// at -1, which lets poll() wait without limit, and each source below can only bring it nearer.
void NMBusWorker::waitForActivity() {
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    int timeout = -1;
    const auto lower = [&](int milliseconds) {
        if (timeout < 0 || milliseconds < timeout) timeout = std::max(milliseconds, 0);
    };
    const auto lowerTo = [&](SteadyClock::time_point wake) {
        // Rounds up, so that poll() does not wake just before the time and spin: 0.3 ms left gives
        // 1 ms. More than a minute is cut to 60 s, which costs one extra turn and keeps the value
        // within an int.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - SteadyClock::now());
        lower(static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000)));
    };
    if (inbox_.fd() >= 0) {
        fds[count++] = {inbox_.fd(), POLLIN, 0};
    } else {
        // With no descriptor to wake the thread, the inbox is looked at every 50 ms.
        lower(50);
    }
    if (bus_ != nullptr) {
        const int events = sd_bus_get_events(bus_);
        // Returns without sleeping, so that the next turn handles the error.
        if (events < 0) {
            broken_ = -events;
            return;
        }
        fds[count++] = {sd_bus_get_fd(bus_), static_cast<short>(events), 0};
        std::uint64_t wake = 0;
        // sd-bus gives a point in time on the monotonic clock in microseconds, not a duration, and
        // UINT64_MAX when it has none. Its call time-outs are raised from sd_bus_process(), so the
        // thread must wake for them.
        if (sd_bus_get_timeout(bus_, &wake) > 0 && wake != UINT64_MAX) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const std::uint64_t nowMicroseconds =
                static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
                static_cast<std::uint64_t>(now.tv_nsec) / 1000;
            // Adding 999 rounds up to whole milliseconds: 1500 microseconds left give 2 ms. A time
            // already reached gives 0, so poll() returns at once.
            lower(wake <= nowMicroseconds ? 0
                                          : static_cast<int>(std::min<std::uint64_t>(
                                                (wake - nowMicroseconds + 999) / 1000, 60'000)));
        }
    }
    // The phases in which checkDeadlines() acts on deadline_. In the others it may lie in the
    // past, and counting it would keep poll() from sleeping.
    if (phase_ == Phase::connecting || phase_ == Phase::loading || phase_ == Phase::disconnected ||
        phase_ == Phase::stalled) {
        lowerTo(deadline_);
    }
    if (const auto retry = nextRetry()) lowerTo(*retry);
    if (phase_ == Phase::loaded && nextProbe_) lowerTo(*nextProbe_);
    ::poll(fds.data(), count, timeout);
}

// Works in two steps over several turns: first it plans a Ping, later it sends it. The next one is
// planned after the answer, so with an interval of 5 s and an answer after 1 s, Pings go out 6 s
// apart, and two are not out together. An interval of zero or less turns probing off.
void NMBusWorker::probeIfDue() {
    if (settings_.probeInterval <= Seconds{} || phase_ != Phase::loaded || probeOut_) return;
    if (!nextProbe_) {
        // Only a VPN up or switching is at stake: an idle NetworkManager is left in peace.
        if (!cache_.read([](const NMCache& cache) { return cache.anyVPNUpOrSwitching(); })) {
            return;
        }
        nextProbe_ = SteadyClock::now() +
                     std::chrono::duration_cast<SteadyClock::duration>(settings_.probeInterval);
    }
    if (SteadyClock::now() < *nextProbe_) return;
    nextProbe_.reset();
    probeOut_ = true;
    call(
        owner_.c_str(), managerPath, peerInterface, "Ping", nullptr,
        [this](sd_bus_message* reply) {
            probeOut_ = false;
            noteAnswer(reply, settings_.probeTimeout);
        },
        settings_.probeTimeout);
    // A call that was not sent has no reply to clear the flag.
    if (broken_ != 0) probeOut_ = false;
}

// Acts on the one deadline the phases share: what it means depends on the phase, and each change
// to a phase that uses it sets it anew.
void NMBusWorker::checkDeadlines() {
    if (SteadyClock::now() < deadline_) return;
    switch (phase_) {
        case Phase::connecting:
            dropBus();
            busFailed(ETIMEDOUT);
            break;
        case Phase::disconnected:
            connect();
            break;
        case Phase::loading:
            failLoad(didNotAnswer(settings_.callTimeout));
            break;
        // The owner is still known, so the load is repeated on the same connection.
        case Phase::stalled:
            beginLoad();
            break;
        // These do not use deadline_: the question for the owner has its own call time-out, an
        // absent NetworkManager is announced by a signal, and a loaded worker has the probe and
        // retry timers.
        case Phase::askingOwner:
        case Phase::absent:
        case Phase::loaded:
            break;
    }
}

// Starts at a quarter of the retry interval and doubles up to eight times it. With an interval of
// 2 s the waits are 0.5, 1, 2, 4, 8 and 16 s, then 16 s again.
Seconds NMBusWorker::backoff(Seconds last) const {
    if (last <= Seconds{}) return settings_.retryInterval / 4;
    return std::min(last * 2, settings_.retryInterval * 8);
}

// Sets up a fresh connection in a fixed order: the agent, the subscriptions, then the question who
// owns NetworkManager's name. Nothing here waits; the answer to the question starts the load.
void NMBusWorker::busReady() {
    using Handler = void (NMBusWorker::*)(sd_bus_message*);
    struct Match {
        const char* rule;
        Handler handle;
    };
    // The bus daemon delivers only what NetworkManager's current owner sends; the handlers
    // check the sender once more against the owner they know.
    static constexpr std::array<Match, 7> matches{{
        {"type='signal',sender='org.freedesktop.NetworkManager',"
         "path='/org/freedesktop/NetworkManager/Settings',"
         "interface='org.freedesktop.NetworkManager.Settings'",
         &NMBusWorker::onSettingsSignal},
        {"type='signal',sender='org.freedesktop.NetworkManager',"
         "interface='org.freedesktop.NetworkManager.Settings.Connection'",
         &NMBusWorker::onProfileSignal},
        {"type='signal',sender='org.freedesktop.NetworkManager',"
         "interface='org.freedesktop.NetworkManager.Connection.Active',member='StateChanged'",
         &NMBusWorker::onActiveState},
        {"type='signal',sender='org.freedesktop.NetworkManager',"
         "path='/org/freedesktop/NetworkManager',interface='org.freedesktop.DBus.Properties',"
         "member='PropertiesChanged',arg0='org.freedesktop.NetworkManager'",
         &NMBusWorker::onManagerProperties},
        {"type='signal',sender='org.freedesktop.NetworkManager',"
         "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
         "arg0='org.freedesktop.NetworkManager.Connection.Active'",
         &NMBusWorker::onActiveProperties},
        {"type='signal',sender='org.freedesktop.NetworkManager',"
         "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
         "arg0='org.freedesktop.NetworkManager.IP4Config'",
         &NMBusWorker::onAddressProperties},
        {"type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
         "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
         "arg0='org.freedesktop.NetworkManager'",
         &NMBusWorker::onNameOwnerChanged},
    }};
    // Set before anything can fail, so that run() takes a failure here as a connection that did
    // not get going and waits longer before the next.
    phase_ = Phase::askingOwner;
    if (agent_) {
        if (const int r = agent_->serveOn(bus_); r < 0) {
            broken_ = -r;
            return;
        }
    }
    for (std::size_t index = 0; index < matches.size(); ++index) {
        // sd-bus keeps the address of this element as the callback's userdata, so subscriptions_
        // must not move or shrink while the connection lives.
        subscriptions_[index] = {this, matches[index].handle};
        // A floating slot: the subscription lives as long as this connection. A match the
        // daemon refuses closes the connection, which is then made anew.
        const int r = sd_bus_add_match_async(
            bus_, nullptr, matches[index].rule,
            [](sd_bus_message* message, void* userdata, sd_bus_error*) {
                const auto* subscription = static_cast<const Subscription*>(userdata);
                (subscription->worker->*subscription->handle)(message);
                // Zero lets sd-bus pass the message on to the other matches it fits.
                return 0;
            },
            nullptr, &subscriptions_[index]);
        if (r < 0) {
            broken_ = -r;
            return;
        }
    }
    // Asked after subscribing, the bus daemon answers with the owner as it is once every
    // later change of it reaches us as a signal.
    call(
        busService, busPath, busService, "GetNameOwner",
        [](sd_bus_message* message) { return sd_bus_message_append(message, "s", nmService); },
        [this](sd_bus_message* reply) {
            // Not a fault: the subscription to NameOwnerChanged will tell when NetworkManager
            // starts.
            if (sd_bus_message_is_method_error(reply, noOwnerError) > 0) {
                ownerGone();
                return;
            }
            const char* owner = nullptr;
            // The test for an error comes first because an error's body can be a string too, and
            // its text would be taken for an owner. Whatever went wrong, the connection is given
            // up and made again by run().
            if (isError(reply) || sd_bus_message_read_basic(reply, 's', &owner) < 0) {
                broken_ = ETIMEDOUT;
                return;
            }
            ownerAppeared(owner);
        },
        settings_.callTimeout);
}

// Also called when the name passes straight from one owner to another. Calls then go to the new
// unique name, signals from the old one no longer match, and the cache is loaded afresh.
void NMBusWorker::ownerAppeared(std::string owner) {
    log_.note(DebugTopic::networkManager,
              [&] { return "NetworkManager is on the bus as " + owner + ": loading"; });
    owner_ = std::move(owner);
    if (agent_) agent_->ownerAppeared(owner_);
    beginLoad();
}

// No deadline is set: the worker stays absent until a NameOwnerChanged signal names a new owner.
// Replies still out are made stale first, so that none of them changes the cache afterwards.
void NMBusWorker::ownerGone() {
    log_.note(DebugTopic::networkManager,
              [] { return std::string("NetworkManager left the bus"); });
    owner_.clear();
    if (agent_) agent_->ownerGone();
    newGeneration();
    phase_ = Phase::absent;
    cache_.change([this](NMCache& cache) {
        cache.setUnreachable(translator_.translate(
            "NetworkManager is not running (org.freedesktop.NetworkManager has no owner on the "
            "system bus)"));
    });
    // NetworkManager took every active connection with it.
    if (connectTimes_) connectTimes_->prune({});
}

// Asks for the profiles and the active connections side by side; their replies may come in either
// order. newGeneration() must go first because it zeroes the counters, and the phase must be
// `loading` before the calls go out because call() marks them by it.
void NMBusWorker::beginLoad() {
    newGeneration();
    phase_ = Phase::loading;
    deadline_ = SteadyClock::now() +
                std::chrono::duration_cast<SteadyClock::duration>(settings_.callTimeout);
    cache_.change([](NMCache& cache) { cache.beginLoad(); });
    callNM(settingsPath, settingsInterface, "ListConnections", nullptr,
           [this](sd_bus_message* reply) {
               std::vector<std::string> paths;
               if (isError(reply) || NMMessages::readPaths(reply, false, paths) < 0) {
                   failLoad(translator_.translate("NetworkManager did not list its profiles (%1)",
                                                  {callFailure(reply, settings_.callTimeout)}));
                   return;
               }
               const auto unread =
                   cache_.change([&](NMCache& cache) { return cache.profilesListed(paths); });
               // These reads go out from within the reply, still in the loading phase, and so
               // become part of the load.
               for (const std::string& path : unread) readProfile(path);
           });
    // The list is a property, so it arrives wrapped in a variant, which `true` tells readPaths();
    // ListConnections returns the bare array.
    callNM(
        managerPath, propertiesInterface, "Get",
        [](sd_bus_message* message) {
            return sd_bus_message_append(message, "ss", managerInterface, "ActiveConnections");
        },
        [this](sd_bus_message* reply) {
            std::vector<std::string> paths;
            if (isError(reply) || NMMessages::readPaths(reply, true, paths) < 0) {
                failLoad(
                    translator_.translate("NetworkManager did not list its active connections (%1)",
                                          {callFailure(reply, settings_.callTimeout)}));
                return;
            }
            listActives(paths);
        });
}

// Gives up the whole load and plans another. The new generation makes the replies still out stale,
// so one that comes late cannot add to a cache marked unreachable. `why` is logged first, as the
// last line moves it away.
void NMBusWorker::failLoad(std::string why) {
    log_.note(DebugTopic::networkManager, [&] {
        return "load failed, tried again in " + secondsText(settings_.retryInterval) + " s: " + why;
    });
    newGeneration();
    phase_ = Phase::stalled;
    deadline_ = SteadyClock::now() +
                std::chrono::duration_cast<SteadyClock::duration>(settings_.retryInterval);
    cache_.change([&](NMCache& cache) { cache.setUnreachable(std::move(why)); });
}

void NMBusWorker::finishLoadIfDone() {
    // Called after each load reply that was handled. A load that failed inside that reply is no
    // longer in the loading phase and stops here.
    if (phase_ != Phase::loading || outstanding_ > 0 || !profilesToRead_.empty()) return;
    phase_ = Phase::loaded;
    log_.note(DebugTopic::networkManager, [] { return std::string("loaded"); });
    const auto live = cache_.change([](NMCache& cache) {
        cache.loadFinished();
        // The mark is cleared without a look at it, because the full list of live paths is pruned
        // against just below.
        cache.takeLiveChange();
        return cache.livePaths();
    });
    if (connectTimes_) connectTimes_->prune(live);
    afterChange();
}

// Cuts the ties to what is under way: a stale reply is dropped in replied() before it touches a
// counter, so the counters can start again from zero here. Used when the bus or the owner goes,
// and at the start and the failure of a load.
void NMBusWorker::newGeneration() {
    ++generation_;
    nextProbe_.reset();
    probeOut_ = false;
    outstanding_ = 0;
    readsOut_ = 0;
    profilesToRead_.clear();
    profileReadsOut_ = 0;
    retries_.clear();
    // Their activations' answers will not come: the stops that waited for them are dropped.
    for (auto& [uuid, stop] : std::exchange(starting_, {})) {
        // An entry without a value is a start that no stop is waiting for.
        if (stop) give(*stop, std::nullopt);
    }
    // What they waited for will not come: they are answered with the cache as it is.
    for (const auto& answer : std::exchange(settling_, {})) give(answer, std::nullopt);
}

void NMBusWorker::answerSettledSyncs() {
    // While a read is out, the cache may still lack what a signal announced; replied() calls this
    // again after each current reply.
    if (readsOut_ > 0) return;
    for (const auto& answer : std::exchange(settling_, {})) give(answer, std::nullopt);
}

// Takes the requests in the order given. A sync is accepted in whatever phase, whereas a switch
// needs a loaded cache to find its profile or active connections; without one it fails at once,
// with the reason both stored in the cache and given to the caller.
void NMBusWorker::handle(const std::vector<NMSwitchRequest>& requests) {
    for (const NMSwitchRequest& request : requests) {
        if (request.kind == NMSwitchRequest::Kind::sync) {
            synchronise(request.answer);
            continue;
        }
        if (phase_ != Phase::loaded) {
            const auto why = cache_.change([&](NMCache& cache) {
                std::string reason = cache.unreachable().value_or(cache.notAnsweredYet());
                cache.switchFailed(request.uuid, reason);
                return reason;
            });
            give(request.answer, why);
            continue;
        }
        if (request.kind == NMSwitchRequest::Kind::start) {
            activate(request.uuid, request.answer);
        } else {
            deactivate(request.uuid, request.answer);
        }
    }
}

void NMBusWorker::synchronise(std::shared_ptr<NMAnswer> answer) {
    if (phase_ != Phase::loaded) {
        // There is nothing to catch up with before the load is done, so the caller goes on with
        // the cache as it is.
        give(answer, std::nullopt);
        return;
    }
    // NetworkManager's reply comes after every signal it sent before it, and their handlers
    // run first; what they asked for in turn is waited for too.
    call(
        owner_.c_str(), managerPath, peerInterface, "Ping", nullptr,
        [this, answer](sd_bus_message* reply) {
            noteAnswer(reply, settings_.callTimeout);
            // Joins the waiting syncs after its Ping was answered, not when it was asked: before
            // that, signals sent earlier could still be on their way and readsOut_ would say
            // nothing about them.
            settling_.push_back(answer);
            answerSettledSyncs();
        },
        settings_.callTimeout);
    // The reply handler does not run for a call that was not sent, so the caller is answered here.
    if (broken_ != 0) give(answer, std::nullopt);
}

void NMBusWorker::noteAnswer(sd_bus_message* reply, Seconds timeout) {
    // Any answer, even an error, is an answer.
    std::optional<std::string> why;
    if (sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NO_REPLY) > 0) {
        why = translator_.translate(
            // TRANSLATORS: %1 says what NetworkManager did not do, as "NetworkManager did not
            // answer within 1.5 s".
            "NetworkManager is not answering: %1", {didNotAnswer(timeout)});
    }
    // Compares reachability before and after within one change of the cache, so that the log gets
    // a line when it flips and not for each further Ping that is missed or answered.
    const bool news = cache_.change([&](NMCache& cache) {
        const bool before = cache.unreachable().has_value();
        cache.setNotAnswering(why);
        return before != cache.unreachable().has_value();
    });
    if (news) {
        log_.note(DebugTopic::networkManager,
                  [&] { return why ? *why : std::string("NetworkManager answers again"); });
    }
}

void NMBusWorker::activate(const std::string& uuid, std::shared_ptr<NMAnswer> answer) {
    const auto profile =
        cache_.read([&](const NMCache& cache) { return cache.listedProfile(uuid); });
    if (!profile) {
        const std::string unknown =
            translator_.translate("no VPN configuration with this identifier");
        cache_.change([&](NMCache& cache) { cache.switchFailed(uuid, unknown); });
        give(answer, unknown);
        return;
    }
    // Marks a start that NetworkManager has not answered yet; the empty value means no stop was
    // asked for meanwhile. deactivate() looks for this entry.
    starting_.insert_or_assign(uuid, std::nullopt);
    if (agent_) agent_->started(uuid);
    call(
        owner_.c_str(), managerPath, managerInterface, "ActivateConnection",
        [&](sd_bus_message* message) {
            // "/" for the device and for the specific object leaves the choice of both to
            // NetworkManager.
            return sd_bus_message_append(message, "ooo", profile->path.c_str(), "/", "/");
        },
        [this, uuid, answer](sd_bus_message* reply) {
            // Two levels: the optional says whether a stop was asked for, the pointer inside
            // whether somebody waits for its outcome. A stop nobody waits for is thus still
            // carried out.
            std::optional<std::shared_ptr<NMAnswer>> stopAnswer;
            if (const auto starting = starting_.find(uuid); starting != starting_.end()) {
                stopAnswer = std::move(starting->second);
                // Must be gone before the deactivate() below, which would otherwise find the entry
                // and wait for the reply being handled now.
                starting_.erase(starting);
            }
            const char* active = nullptr;
            if (isError(reply) || sd_bus_message_read_basic(reply, 'o', &active) < 0) {
                const std::string why = callFailure(reply, settings_.switchTimeout);
                log_.note(DebugTopic::networkManager,
                          [&] { return "activation of " + uuid + " failed: " + why; });
                cache_.change([&](NMCache& cache) { cache.switchFailed(uuid, why); });
                give(answer, why);
                // Nothing came up: the stop asked for meanwhile is done.
                if (stopAnswer) give(*stopAnswer, std::nullopt);
                return;
            }
            // Tells the cache which active connection belongs to this profile, so that
            // activePathsOf() can find it for a stop that follows at once.
            cache_.change([&](NMCache& cache) { cache.activationStarted(active, uuid); });
            afterChange();
            // Success means that NetworkManager took the start; the connection itself may still be
            // coming up, which later signals report.
            give(answer, std::nullopt);
            // Switched off while NetworkManager was still setting the start up (a polkit
            // prompt open, say): the activation it gave is taken down at once.
            if (stopAnswer) deactivate(uuid, *stopAnswer);
        },
        settings_.switchTimeout, true);
    // The entry in starting_ needs no care here: dropping the bus clears it through
    // newGeneration().
    if (broken_ != 0) give(answer, translator_.translate("the system bus connection broke"));
}

// A stop takes one of three ways: it waits for a start that is still unanswered, it finds nothing
// active and succeeds at once, or it asks for each active connection of the profile to go down.
void NMBusWorker::deactivate(const std::string& uuid, std::shared_ptr<NMAnswer> answer) {
    if (agent_) agent_->stopped(uuid);
    if (const auto starting = starting_.find(uuid); starting != starting_.end()) {
        // The activation does not exist yet: the stop waits for it. An earlier stop that
        // waited is answered by this one.
        log_.note(DebugTopic::networkManager, [&] {
            return "stop of " + uuid + " waits for NetworkManager to answer its start";
        });
        // The earlier caller hears no failure, since its stop is carried on by the one taking its
        // place.
        if (starting->second) give(*starting->second, std::nullopt);
        starting->second = std::move(answer);
        return;
    }
    const auto paths = cache_.read([&](const NMCache& cache) { return cache.activePathsOf(uuid); });
    // The caller hears once every active connection of the profile answered, of the first
    // refusal if any.
    struct Tally {
        std::size_t left;
        std::optional<std::string> refusal;
        std::shared_ptr<NMAnswer> answer;
    };
    // Shared by the reply handlers of this stop, which run after this method has returned. With
    // two paths, `left` goes from 2 to 1 at the first reply and to 0 at the second, which answers
    // the caller.
    const auto tally = std::make_shared<Tally>(Tally{paths.size(), std::nullopt, answer});
    const auto answered = [tally](std::optional<std::string> refusal) {
        if (refusal && !tally->refusal) tally->refusal = std::move(refusal);
        if (--tally->left == 0) give(tally->answer, tally->refusal);
    };
    // With no calls there would be no reply to bring the tally to zero.
    if (paths.empty()) give(answer, std::nullopt);
    for (const std::string& path : paths) {
        call(
            owner_.c_str(), managerPath, managerInterface, "DeactivateConnection",
            [&](sd_bus_message* message) {
                return sd_bus_message_append(message, "o", path.c_str());
            },
            [this, uuid, answered](sd_bus_message* reply) {
                // One that went down by itself meanwhile is no failure.
                if (!isError(reply) || sd_bus_message_is_method_error(reply, notActiveError) > 0) {
                    answered(std::nullopt);
                    return;
                }
                const std::string why = callFailure(reply, settings_.switchTimeout);
                log_.note(DebugTopic::networkManager,
                          [&] { return "deactivation of " + uuid + " failed: " + why; });
                cache_.change([&](NMCache& cache) { cache.switchFailed(uuid, why); });
                answered(why);
            },
            settings_.switchTimeout, true);
    }
    // The tally cannot reach zero if one of the calls was not sent. Should the caller have been
    // answered already, give() keeps that first outcome.
    if (broken_ != 0 && !paths.empty())
        give(answer, translator_.translate("the system bus connection broke"));
}

// Sends one method call without waiting. A failure is left in broken_ and `reply` is then not
// called, so a caller that owes somebody an answer has to look at broken_ afterwards. After the
// first failure, further calls do nothing until the connection is made anew.
void NMBusWorker::call(const char* destination, const char* path, const char* interface,
                       const char* member, const Append& append, Reply reply, Seconds timeout,
                       bool interactive, bool isRead) {
    if (bus_ == nullptr || broken_ != 0) return;
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &raw, destination, path, interface, member);
    if (r < 0) {
        broken_ = -r;
        return;
    }
    // Owns the message from here, so that each return below frees it; sd-bus holds a reference of
    // its own while the call is out.
    const Message message(raw);
    // Asking must never start NetworkManager.
    sd_bus_message_set_auto_start(raw, 0);
    // A polkit agent may ask the person to authorize the switch.
    if (interactive) sd_bus_message_set_allow_interactive_authorization(raw, 1);
    if (append && (r = append(raw)) < 0) {
        broken_ = -r;
        return;
    }
    // Fixed at the time of sending: a reply that comes after the phase has changed must still
    // lower the counter that this call raised.
    const bool forLoad = phase_ == Phase::loading;
    auto pending =
        std::make_unique<Call>(Call{this, generation_, forLoad, isRead, std::move(reply)});
    sd_bus_slot* slot = nullptr;
    // `pending` keeps the Call until sd-bus has accepted it, so a refused call frees it here.
    // Afterwards the slot's destroy callback does, also when the bus is closed before a reply
    // came.
    if ((r = sd_bus_call_async(bus_, &slot, raw, &NMBusWorker::onReply, pending.get(),
                               microseconds(timeout))) < 0) {
        broken_ = -r;
        return;
    }
    sd_bus_slot_set_destroy_callback(slot,
                                     [](void* userdata) { delete static_cast<Call*>(userdata); });
    pending.release();
    // A floating slot belongs to the bus, so the reference held here can go without cancelling the
    // call.
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    // Counted once the call is really out; one that failed above would leave the load waiting for
    // a reply that does not come.
    if (forLoad) ++outstanding_;
    if (isRead) ++readsOut_;
}

// For reads of NetworkManager's state. They go to the owner's unique name, so the reply comes from
// the same process whose signals are accepted, and they do not ask the person for authorization.
void NMBusWorker::callNM(const char* path, const char* interface, const char* member,
                         const Append& append, Reply reply) {
    call(owner_.c_str(), path, interface, member, append, std::move(reply), settings_.callTimeout,
         false, true);
}

int NMBusWorker::onReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* pending = static_cast<Call*>(userdata);
    pending->worker->replied(*pending, reply);
    return 0;
}

// Runs in a fixed order: drop stale replies, lower the counters, let the handler act, then see
// whether the load or a sync is complete. The counters go down first because the handler may start
// a new generation, which zeroes them; lowering them afterwards would take them below zero.
void NMBusWorker::replied(Call& call, sd_bus_message* reply) {
    if (call.generation != generation_) return;
    if (call.forLoad) {
        --outstanding_;
        // One call without an answer fails the whole load, and its handler is not called. Other
        // errors are left to the handler.
        if (sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NO_REPLY) > 0) {
            failLoad(didNotAnswer(settings_.callTimeout));
            return;
        }
    }
    if (call.isRead) --readsOut_;
    call.reply(reply);
    // Looked at after the handler, which may have sent more: if the last call out returns a list
    // of three unread connections, outstanding_ goes from 1 to 0 and up to 3, and the load goes
    // on.
    if (call.forLoad) finishLoadIfDone();
    answerSettledSyncs();
}

void NMBusWorker::readProfile(const std::string& path) {
    profilesToRead_.push_back(path);
    readQueuedProfiles();
}

void NMBusWorker::readQueuedProfiles() {
    // Keeps at most profileReadsAtOnce reads out. The rest wait in the queue, and each reply that
    // does not fail the load comes back here for the next.
    while (profileReadsOut_ < profileReadsAtOnce && !profilesToRead_.empty()) {
        std::string path = std::move(profilesToRead_.front());
        profilesToRead_.pop_front();
        ++profileReadsOut_;
        callNM(path.c_str(), profileInterface, "GetSettings", nullptr,
               [this, path](sd_bus_message* reply) {
                   // Stale replies do not get here, so this lowers a count made in the present
                   // generation.
                   --profileReadsOut_;
                   const ReadKey key{ReadKind::profile, path};
                   if (isError(reply)) {
                       // A profile removed meanwhile is no longer there; its removal is
                       // signalled. Any other refusal leaves the list incomplete, which a
                       // load must not pass off as whole; after the load it is asked again.
                       if (!isGone(reply) && phase_ == Phase::loading) {
                           failLoad(translator_.translate(
                               // TRANSLATORS: %1 is NetworkManager's reason.
                               "NetworkManager did not give the settings of a profile (%1)",
                               {callFailure(reply, settings_.callTimeout)}));
                           return;
                       }
                       // In a load this is reached for a profile that is gone, which is just
                       // forgotten; later on, other errors plan a retry.
                       readFailed(key, reply);
                   } else {
                       readAnswered(key);
                       // A reply that yields no profile leaves the cache as it is and is not asked
                       // for again.
                       if (const auto profile = NMMessages::readSettings(reply, path)) {
                           cache_.change([&](NMCache& cache) { cache.profileRead(*profile); });
                       }
                   }
                   readQueuedProfiles();
               });
    }
}

void NMBusWorker::readActive(const std::string& path) {
    callNM(
        path.c_str(), propertiesInterface, "GetAll",
        [](sd_bus_message* message) {
            return sd_bus_message_append(message, "s", activeInterface);
        },
        [this, path](sd_bus_message* reply) {
            const ReadKey key{ReadKind::active, path};
            // Unlike a profile, an active connection that could not be read does not fail the
            // load: it is asked for again once the load is done.
            if (isError(reply)) {
                readFailed(key, reply);
                return;
            }
            readAnswered(key);
            const auto active = NMMessages::readActive(reply, path);
            if (!active) return;
            // The cache says whether the addresses of a configuration are wanted now, and of
            // which; they take a read of their own because they live on another object.
            const auto wanted = cache_.change(
                [&](NMCache& cache) { return cache.activeRead(*active, settings_.now()); });
            if (wanted) readAddresses(*wanted);
            afterChange();
        });
}

void NMBusWorker::readAddresses(const std::string& configPath) {
    callNM(
        configPath.c_str(), propertiesInterface, "Get",
        [](sd_bus_message* message) {
            return sd_bus_message_append(message, "ss", ip4Interface, "AddressData");
        },
        [this, configPath](sd_bus_message* reply) {
            const ReadKey key{ReadKind::addresses, configPath};
            if (isError(reply)) {
                readFailed(key, reply);
                return;
            }
            readAnswered(key);
            std::vector<std::string> addresses;
            // The retry entry is gone by now, so a reply that cannot be parsed is not asked for
            // again.
            if (NMMessages::readAddresses(reply, addresses) < 0) return;
            cache_.change([&](NMCache& cache) { cache.addressesRead(configPath, addresses); });
        });
}

// Serves both the load and the signal that the list has changed. The cache compares the list with
// what it holds and names the paths still to be read.
void NMBusWorker::listActives(const std::vector<std::string>& paths) {
    const auto unread = cache_.change([&](NMCache& cache) { return cache.activesListed(paths); });
    for (const std::string& path : unread) readActive(path);
    afterChange();
}

void NMBusWorker::readAnswered(const ReadKey& key) {
    // Forgets the last wait too, so that a later failure of the same read starts again from the
    // shortest one.
    retries_.erase(key);
}

void NMBusWorker::readFailed(const ReadKey& key, sd_bus_message* reply) {
    if (isGone(reply)) {
        retries_.erase(key);
        return;
    }
    // Creates an entry with no wait at the first failure and finds the last wait at the following
    // ones: with a retry interval of 2 s the read is tried again after 0.5 s, then 1 s, then 2 s.
    ReadRetry& retry = retries_[key];
    retry.wait = backoff(retry.wait);
    retry.due = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(retry.wait);
    log_.note(DebugTopic::networkManager, [&] {
        return "read of " + key.second + " failed (" + callFailure(reply, settings_.callTimeout) +
               "), tried again in " + secondsText(retry.wait) + " s";
    });
}

void NMBusWorker::retryDueReads() {
    // One that failed in the load waits for the load to finish; a load that fails starts
    // afresh without it.
    if (phase_ != Phase::loaded || retries_.empty()) return;
    const auto now = SteadyClock::now();
    // Copied out first, because the loop below erases entries from retries_. Sorting puts the read
    // that has been due longest first.
    std::vector<std::pair<SteadyClock::time_point, ReadKey>> due;
    for (const auto& [key, retry] : retries_) {
        if (retry.due && *retry.due <= now) due.emplace_back(*retry.due, key);
    }
    std::sort(due.begin(), due.end());
    for (const auto& [when, key] : due) {
        const auto& [kind, path] = key;
        // The object may have gone, or been read on another occasion, since the failure; the cache
        // decides whether the read still has a point.
        const bool wanted = cache_.read([&](const NMCache& cache) {
            switch (kind) {
                case ReadKind::profile:
                    return cache.profileUpdated(path);
                case ReadKind::active:
                    return cache.activeUnread(path);
                case ReadKind::addresses:
                    return cache.addressesUnknown(path);
            }
            return false;
        });
        if (!wanted) {
            retries_.erase(key);
            continue;
        }
        // The entry stays, to remember its wait for another failure, but without a due time, so
        // that neither this method nor nextRetry() counts it while its read is out.
        retries_.at(key).due.reset();
        switch (kind) {
            case ReadKind::profile:
                readProfile(path);
                break;
            case ReadKind::active:
                readActive(path);
                break;
            case ReadKind::addresses:
                readAddresses(path);
                break;
        }
        if (broken_ != 0) return;
    }
}

std::optional<NMBusWorker::SteadyClock::time_point> NMBusWorker::nextRetry() const {
    // Matches retryDueReads(), which does nothing in other phases: a due time reported then would
    // wake poll() again and again for nothing.
    if (phase_ != Phase::loaded) return std::nullopt;
    std::optional<SteadyClock::time_point> next;
    for (const auto& [key, retry] : retries_) {
        if (retry.due && (!next || *retry.due < *next)) next = retry.due;
    }
    return next;
}

// Passes on to the kept connect times what the cache gathered. Activations and live paths are
// taken in one change, so that they fit together.
void NMBusWorker::afterChange() {
    auto [activations, live, liveChanged] = cache_.change([this](NMCache& cache) {
        // While loading, the live list may still be incomplete, and pruning by it would drop the
        // times of connections not yet listed. The phase is tested first, so the mark is then left
        // in place.
        const bool pruning = phase_ == Phase::loaded && cache.takeLiveChange();
        return std::make_tuple(cache.takeActivations(), cache.livePaths(), pruning);
    });
    // Placed after the taking, so that activations do not pile up in the cache when no times are
    // kept.
    if (!connectTimes_) return;
    for (const NMActivation& activation : activations) {
        connectTimes_->record(activation.activePath, activation.uuid, activation.at, live);
    }
    // With activations, record() was given the same live list, so pruning is left to the case
    // without them.
    if (liveChanged && activations.empty()) connectTimes_->prune(live);
}

// Signals count while loading and once loaded. In the other phases they can be ignored, because
// the load that follows reads everything again. The sender is a unique name, so a signal from an
// earlier NetworkManager process does not match owner_.
bool NMBusWorker::fromNetworkManager(sd_bus_message* message) const {
    if (phase_ != Phase::loading && phase_ != Phase::loaded) return false;
    const char* sender = sd_bus_message_get_sender(message);
    return sender != nullptr && !owner_.empty() && owner_ == sender;
}

void NMBusWorker::onSettingsSignal(sd_bus_message* message) {
    if (!fromNetworkManager(message)) return;
    const bool added = sd_bus_message_is_signal(message, settingsInterface, "NewConnection") > 0;
    const bool removed =
        sd_bus_message_is_signal(message, settingsInterface, "ConnectionRemoved") > 0;
    const char* path = nullptr;
    if ((!added && !removed) || sd_bus_message_read_basic(message, 'o', &path) < 0) return;
    // Copied because the text read from a message belongs to that message.
    const std::string profile = path;
    if (removed) {
        cache_.change([&](NMCache& cache) { cache.profileRemoved(profile); });
    } else if (cache_.change([&](NMCache& cache) { return cache.profileAppeared(profile); })) {
        readProfile(profile);
    }
}

void NMBusWorker::onProfileSignal(sd_bus_message* message) {
    if (!fromNetworkManager(message)) return;
    // These signals name their profile by the object they come from, not in their body.
    const std::string path = pathOf(message);
    if (sd_bus_message_is_signal(message, profileInterface, "Removed") > 0) {
        cache_.change([&](NMCache& cache) { cache.profileRemoved(path); });
    } else if (sd_bus_message_is_signal(message, profileInterface, "Updated") > 0 &&
               cache_.read([&](const NMCache& cache) { return cache.profileUpdated(path); })) {
        readProfile(path);
    }
}

void NMBusWorker::onManagerProperties(sd_bus_message* message) {
    if (!fromNetworkManager(message) || std::strcmp(pathOf(message), managerPath) != 0) return;
    // Tells a signal without this property from one with an empty list: the first changes nothing,
    // the second means that no connection is active.
    std::optional<std::vector<std::string>> paths;
    const bool read = readChangedProperties(message, managerInterface, [&](std::string_view key) {
        // The value has to be stepped over even when it is of no interest, or the next key could
        // not be read.
        if (key != "ActiveConnections") return sd_bus_message_skip(message, "v");
        paths.emplace();
        return NMMessages::readPaths(message, true, *paths);
    });
    if (read && paths) listActives(*paths);
}

void NMBusWorker::onActiveState(sd_bus_message* message) {
    if (!fromNetworkManager(message)) return;
    std::uint32_t state = 0;
    std::uint32_t reason = 0;
    if (sd_bus_message_read(message, "uu", &state, &reason) < 0) return;
    const std::string path = pathOf(message);
    // Applies the new state and looks for what is left of the profile in one change of the cache.
    // Yields the UUID when the last active connection of the profile has ended; a path the cache
    // cannot place yields nothing.
    const auto ended = cache_.change([&](NMCache& cache) -> std::optional<std::string> {
        cache.activeStateChanged(path, activeStateFrom(state), reason, settings_.now());
        const auto uuid = cache.profileOf(path);
        if (!uuid || !cache.activePathsOf(*uuid).empty()) return std::nullopt;
        return uuid;
    });
    // Once nothing of a profile this process started is left, a later automatic activation of
    // it is no longer this process's to answer.
    if (ended && agent_) agent_->stopped(*ended);
    // A state change can bring an activation to record or a path to prune.
    afterChange();
}

void NMBusWorker::onActiveProperties(sd_bus_message* message) {
    if (!fromNetworkManager(message)) return;
    std::optional<std::string> config;
    const bool read = readChangedProperties(message, activeInterface, [&](std::string_view key) {
        if (key != "Ip4Config") return sd_bus_message_skip(message, "v");
        config.emplace();
        return NMMessages::readText(message, *config);
    });
    if (!read || !config) return;
    const std::string path = pathOf(message);
    // The signal carries the path of the configuration and not its addresses, so the cache says
    // whether these have to be read.
    const auto wanted =
        cache_.change([&](NMCache& cache) { return cache.activeIp4Changed(path, *config); });
    if (wanted) readAddresses(*wanted);
}

void NMBusWorker::onAddressProperties(sd_bus_message* message) {
    if (!fromNetworkManager(message)) return;
    std::optional<std::vector<std::string>> addresses;
    const bool read = readChangedProperties(message, ip4Interface, [&](std::string_view key) {
        if (key != "AddressData") return sd_bus_message_skip(message, "v");
        addresses.emplace();
        return NMMessages::readAddresses(message, *addresses);
    });
    if (!read || !addresses) return;
    const std::string path = pathOf(message);
    // The signal brings the new addresses with it, so no read is needed.
    cache_.change([&](NMCache& cache) { cache.addressesRead(path, *addresses); });
}

void NMBusWorker::onNameOwnerChanged(sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    // Owner changes are believed from the bus daemon alone, as they decide whose signals and
    // replies are accepted.
    if (sender == nullptr || std::strcmp(sender, busService) != 0) return;
    if (phase_ == Phase::disconnected || phase_ == Phase::connecting) return;
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 ||
        std::strcmp(name, nmService) != 0) {
        return;
    }
    // An empty new owner means that the name was given up. The signal may arrive before
    // GetNameOwner is answered: ownerAppeared() or ownerGone() then starts a new generation, and
    // the older answer is dropped as stale. If the answer came first and names the same owner,
    // nothing is loaded twice.
    if (*after == '\0') {
        ownerGone();
    } else if (owner_ != after) {
        ownerAppeared(after);
    }
}

}  // namespace keelbar
