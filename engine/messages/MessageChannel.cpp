// SPDX-License-Identifier: GPL-3.0-or-later
// Transport: each message is a Qt event posted to one dispatcher object that
// lives on the main thread. A sent message carries a promise that the handler
// fulfils; an event that is deleted unhandled (coalesced, dropped, or the
// receiver went away) fulfils it with the no-receiver reply in its destructor,
// so no sender is ever left waiting.
#include "messages/MessageChannel.h"

#include "defines/Texts.h"
#include "defines/core_allocator.h"

#include <dorvane/core.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QObject>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

Q_LOGGING_CATEGORY(lcMessages, "dorvane.messages")

namespace {

constexpr QEvent::Type eventType(int message) {
    return static_cast<QEvent::Type>(message);
}
static_assert(msgLogLine >= QEvent::User && msgSkipped <= QEvent::MaxUser,
              "the message numbers double as Qt user event types");

// msgLogLine: the text travels in a block of the core library's heap, owned by
// the event from posting to deletion.
class LogLineEvent : public QEvent {
public:
    explicit LogLineEvent(const QString& text)
        : QEvent(eventType(msgLogLine)), length_(text.size()) {
        const std::size_t bytes = (static_cast<std::size_t>(length_) + 1) * sizeof(char16_t);
        block_ = static_cast<char16_t*>(coreAlloc(bytes));
        if (block_ == nullptr) {
            throw core_bad_alloc(SourcePosition::here());
        }
        std::memcpy(block_, text.utf16(), bytes - sizeof(char16_t));
        block_[length_] = u'\0';
    }
    ~LogLineEvent() override { coreFree(block_); }
    LogLineEvent(const LogLineEvent&) = delete;
    LogLineEvent& operator=(const LogLineEvent&) = delete;

    QString text() const { return QString(reinterpret_cast<const QChar*>(block_), length_); }

private:
    qsizetype length_;
    char16_t* block_ = nullptr;
};

class StepEvent : public QEvent {
public:
    StepEvent(std::int64_t amount, bool advance)
        : QEvent(eventType(msgProgressStep)), amount(amount), advance(advance) {}
    const std::int64_t amount;
    const bool advance;
};

class OpenFileEvent : public QEvent {
public:
    explicit OpenFileEvent(OpenFileRequest request)
        : QEvent(eventType(msgOpenFile)), request(std::move(request)) {}
    const OpenFileRequest request;
};

class SkippedEvent : public QEvent {
public:
    explicit SkippedEvent(SkippedItem item)
        : QEvent(eventType(msgSkipped)), item(std::move(item)) {}
    const SkippedItem item;
};

// A message whose sender waits for the reply.
class SentEvent : public QEvent {
public:
    SentEvent(int message, std::int32_t fallback)
        : QEvent(eventType(message)), fallback_(fallback) {}
    ~SentEvent() override {
        if (!answered_) {
            reply_.set_value(fallback_);
        }
    }
    SentEvent(const SentEvent&) = delete;
    SentEvent& operator=(const SentEvent&) = delete;

    std::future<std::int32_t> reply() { return reply_.get_future(); }
    void answer(std::int32_t value) {
        reply_.set_value(value);
        answered_ = true;
    }

    std::int64_t number = 0; // progress maximum
    QString text;            // status text, broken file, question
    QString caption;         // question
    std::shared_ptr<TPerformInfo> group;

private:
    std::promise<std::int32_t> reply_;
    const std::int32_t fallback_;
    bool answered_ = false;
};

class Dispatcher;

struct ChannelState {
    std::mutex mutex; // guards the fields below; taken before Qt's queue lock
    std::unique_ptr<Dispatcher> dispatcher;
    std::thread::id mainThread;
    QString newestStatus; // text of the status text sent last
    std::atomic<std::size_t> waitingSenders{0};
};

ChannelState& channel() {
    static ChannelState state;
    return state;
}

// Lives on the main thread and hands each event to the receiver.
class Dispatcher : public QObject {
public:
    explicit Dispatcher(MessageReceiver& receiver) : receiver_(receiver) {}

    bool event(QEvent* event) override {
        // Qt hands the event over under its own queue lock, which the thread
        // sanitizer cannot see (Qt is not built for it). Passing through the
        // lock the sender posted under states the same order visibly.
        { std::lock_guard handOver(channel().mutex); }
        const int type = event->type();
        if (type < msgLogLine || type > msgSkipped) {
            return QObject::event(event);
        }
        // A failure must not cross Qt's event loop; the receiver reports it.
        try {
            deliver(*event);
        } catch (const std::exception& failure) {
            receiver_.handlerFailed(QString::fromUtf8(failure.what()));
        } catch (...) {
            receiver_.handlerFailed(
                QStringLiteral("Unknown failure while handling message %1").arg(type));
        }
        return true;
    }

    void deliver(QEvent& event) {
        switch (static_cast<int>(event.type())) {
        case msgLogLine:
            receiver_.logLine(logTimeStamp() + static_cast<LogLineEvent&>(event).text());
            break;
        case msgProgressReset: {
            auto& sent = static_cast<SentEvent&>(event);
            {
                std::lock_guard lock(channel().mutex);
                QCoreApplication::removePostedEvents(this, eventType(msgProgressStep));
            }
            receiver_.progressReset(sent.number);
            sent.answer(0);
            break;
        }
        case msgProgressStep: {
            const auto& step = static_cast<StepEvent&>(event);
            receiver_.progressStep(step.amount, step.advance);
            break;
        }
        case msgQueryPriority: {
            auto& sent = static_cast<SentEvent&>(event);
            sent.answer(receiver_.queryPriority());
            break;
        }
        case msgShowGroup: {
            auto& sent = static_cast<SentEvent&>(event);
            sent.answer(receiver_.showGroup(std::move(sent.group)));
            break;
        }
        case msgStatusText: {
            auto& sent = static_cast<SentEvent&>(event);
            QString newest;
            {
                // Queued status texts are older than the newest one sent;
                // deleting them releases their senders.
                std::lock_guard lock(channel().mutex);
                newest = channel().newestStatus;
                QCoreApplication::removePostedEvents(this, eventType(msgStatusText));
            }
            receiver_.statusText(newest);
            sent.answer(0);
            break;
        }
        case msgBrokenFile: {
            auto& sent = static_cast<SentEvent&>(event);
            receiver_.brokenFile(sent.text);
            sent.answer(0);
            break;
        }
        case msgOpenFile:
            receiver_.openFile(static_cast<OpenFileEvent&>(event).request);
            break;
        case msgQuestion: {
            auto& sent = static_cast<SentEvent&>(event);
            sent.answer(receiver_.question(sent.caption, sent.text) ? 1 : 0);
            break;
        }
        case msgSkipped:
            receiver_.skipped(static_cast<SkippedEvent&>(event).item);
            break;
        default:
            break;
        }
    }

private:
    MessageReceiver& receiver_;
};

bool onMainThread(const ChannelState& state) {
    return std::this_thread::get_id() == state.mainThread;
}

template <class Event, class... Args>
void post(Args&&... args) {
    ChannelState& state = channel();
    std::lock_guard lock(state.mutex);
    if (!state.dispatcher) {
        return;
    }
    auto event = std::make_unique<Event>(std::forward<Args>(args)...);
    QCoreApplication::postEvent(state.dispatcher.get(), event.release());
}

// Queues the event ahead of posted messages and waits for its reply; on the
// main thread, handles it at once.
std::int32_t send(std::unique_ptr<SentEvent> event, std::int32_t fallback) {
    ChannelState& state = channel();
    std::future<std::int32_t> reply = event->reply();
    Dispatcher* direct = nullptr;
    {
        std::lock_guard lock(state.mutex);
        if (!state.dispatcher) {
            return fallback;
        }
        if (event->type() == eventType(msgStatusText)) {
            state.newestStatus = event->text;
        }
        if (onMainThread(state)) {
            direct = state.dispatcher.get();
        } else {
            ++state.waitingSenders;
            QCoreApplication::postEvent(state.dispatcher.get(), event.release(),
                                        Qt::HighEventPriority);
        }
    }
    if (direct != nullptr) {
        direct->deliver(*event);
        event.reset();
        return reply.get();
    }
    const std::int32_t answer = reply.get();
    --state.waitingSenders;
    return answer;
}

std::unique_ptr<SentEvent> sentEvent(int message, std::int32_t fallback) {
    return std::make_unique<SentEvent>(message, fallback);
}

} // namespace

void MessageReceiver::handlerFailed(const QString& message) {
    qCCritical(lcMessages, "%s", qUtf8Printable(message));
}

void MessageReceiver::skipped(const SkippedItem& item) {
    logLine(logTimeStamp() + skippedLine(item));
}

void postLogLine(const QString& text) {
    post<LogLineEvent>(text);
}

void sendProgressReset(std::int64_t maximum) {
    auto event = sentEvent(msgProgressReset, 0);
    event->number = maximum;
    send(std::move(event), 0);
}

void postProgressStep(std::int64_t amount, bool advance) {
    post<StepEvent>(amount, advance);
}

std::int32_t sendQueryPriority() {
    return send(sentEvent(msgQueryPriority, 0), 0);
}

std::int32_t sendShowGroup(std::shared_ptr<TPerformInfo> group) {
    auto event = sentEvent(msgShowGroup, 0);
    event->group = std::move(group);
    return send(std::move(event), 0);
}

void sendStatusText(const QString& text) {
    auto event = sentEvent(msgStatusText, 0);
    event->text = text;
    send(std::move(event), 0);
}

void sendBrokenFile(const QString& path) {
    auto event = sentEvent(msgBrokenFile, 0);
    event->text = path;
    send(std::move(event), 0);
}

void postSkipped(const SkippedItem& item) {
    post<SkippedEvent>(item);
}

void postOpenFile(const OpenFileRequest& request) {
    post<OpenFileEvent>(request);
}

bool sendQuestion(const QString& caption, const QString& text) {
    auto event = sentEvent(msgQuestion, 1);
    event->caption = caption;
    event->text = text;
    return send(std::move(event), 1) != 0;
}

namespace MessageChannel {

void install(MessageReceiver& receiver) {
    if (QCoreApplication::instance() == nullptr) {
        throw std::logic_error("MessageChannel::install needs a QCoreApplication");
    }
    ChannelState& state = channel();
    auto dispatcher = std::make_unique<Dispatcher>(receiver);
    std::lock_guard lock(state.mutex);
    if (state.dispatcher) {
        throw std::logic_error("A message receiver is already installed");
    }
    state.dispatcher = std::move(dispatcher);
    state.mainThread = std::this_thread::get_id();
    state.newestStatus.clear();
}

void uninstall() {
    ChannelState& state = channel();
    std::unique_ptr<Dispatcher> gone;
    {
        std::lock_guard lock(state.mutex);
        if (state.dispatcher && !onMainThread(state)) {
            throw std::logic_error("MessageChannel::uninstall on another thread than install");
        }
        gone = std::move(state.dispatcher);
        state.mainThread = {};
        state.newestStatus.clear();
    }
    // Deleting the object deletes its queued events: their destructors free
    // the log texts and release the senders.
    gone.reset();
}

bool isInstalled() {
    ChannelState& state = channel();
    std::lock_guard lock(state.mutex);
    return state.dispatcher != nullptr;
}

std::size_t waitingSenders() {
    return channel().waitingSenders.load();
}

} // namespace MessageChannel
