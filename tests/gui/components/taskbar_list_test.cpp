// SPDX-License-Identifier: GPL-3.0-or-later
// Progress on the launcher entry: what is sent for each state, and nothing at
// all without a session bus.
#include "components/TaskbarList.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using State = TaskbarList::State;

// One update as the sink received it: the application address and the property map.
struct Sent {
    QString uri;
    QVariantMap properties;
};

// Records every update into a vector owned by the test and always reports success. The taskbar
// owns the sink, so the vector must outlive the taskbar.
class RecordingSink final : public LauncherEntrySink {
public:
    explicit RecordingSink(std::vector<Sent>& sent) : sent_(sent) {}
    bool update(const QString& appUri, const QVariantMap& properties) override {
        sent_.push_back({appUri, properties});
        return true;
    }

private:
    std::vector<Sent>& sent_;
};

// The map the taskbar should send. `urgent` defaults to false; only the Error state sets it.
QVariantMap shown(double progress, bool visible, bool urgent = false) {
    return {{"progress", progress}, {"progress-visible", visible}, {"urgent", urgent}};
}

TEST(TaskbarList, WithoutASessionBusNothingHappens) {
    // The test program points the session bus at a socket that does not exist.
    EXPECT_EQ(sessionBusLauncherSink(), nullptr);
    TaskbarList taskbar;
    EXPECT_FALSE(taskbar.available());
    // Without a sink the setters still store their values, so the getters read back 10, 5 and
    // Paused.
    taskbar.setMaximum(10);
    taskbar.setValue(5);
    taskbar.setState(State::Paused);
    EXPECT_EQ(taskbar.value(), 5);
    EXPECT_EQ(taskbar.maximum(), 10);
    EXPECT_EQ(taskbar.state(), State::Paused);
}

// properties() gives value/maximum kept within 0..1. For example, 15/10 gives 1.0, -3/10 gives
// 0.0, and a zero maximum gives 0.0 rather than dividing. NoProgress keeps the fraction but hides
// it, and Indeterminate shows 0.0.
TEST(TaskbarList, PropertiesPerState) {
    const struct {
        State state;
        std::int64_t value, maximum;
        QVariantMap properties;
    } cases[] = {
        {State::NoProgress, 5, 10, shown(0.5, false)},
        {State::Normal, 5, 10, shown(0.5, true)},
        {State::Normal, 0, 0, shown(0.0, true)},
        {State::Normal, 15, 10, shown(1.0, true)},
        {State::Normal, -3, 10, shown(0.0, true)},
        {State::Paused, 1, 4, shown(0.25, true)},
        {State::Indeterminate, 1, 4, shown(0.0, true)},
        {State::Error, 3, 4, shown(0.75, true, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(TaskbarList::properties(c.state, c.value, c.maximum), c.properties);
    }
}

TEST(TaskbarList, SendsChangesToTheLauncherEntry) {
    std::vector<Sent> sent;
    {
        // Five updates arrive. The maximum gives 0/4 as Normal, value 1 gives 0.25, and the repeat
        // sends nothing. Paused sends nothing because its map equals Normal's. NoProgress and
        // Normal then each send, and destruction hides the bar.
        TaskbarList taskbar(std::make_unique<RecordingSink>(sent));
        ASSERT_TRUE(taskbar.available());
        taskbar.setMaximum(4); // progress given without a state: Normal
        taskbar.setValue(1);
        taskbar.setValue(1); // unchanged: not sent again
        taskbar.setState(State::Paused);
        taskbar.setState(State::NoProgress);
        taskbar.setState(State::Normal);
    } // leaving takes the progress off the entry

    const std::vector<QVariantMap> expected = {
        shown(0.0, true),  shown(0.25, true),  shown(0.25, false),
        shown(0.25, true), shown(0.25, false),
    };
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].properties, expected[i]);
        EXPECT_EQ(sent[i].uri, TaskbarList::applicationUri());
    }
    EXPECT_TRUE(TaskbarList::applicationUri().startsWith("application://"));
    EXPECT_TRUE(TaskbarList::applicationUri().endsWith(".desktop"));
}

} // namespace
