#pragma once

#include <functional>
#include <utility>
#include <vector>

// Sets bindable properties first and tells of their changes after, in the order they were
// set, so that whoever is told of one change reads the others already made. Qt's own
// property update groups cannot serve here: in Qt 6.4 items that a notification creates
// inside a group are never laid out. Never hold one across a co_await.
class ChangeBatch {
public:
    ChangeBatch() = default;
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;
    ~ChangeBatch() {
        for (const std::function<void()>& notify : _pending)
            notify();
    }

    // `property` is a Q_OBJECT_BINDABLE_PROPERTY; nothing is told when the value is the same.
    template <typename Property, typename Value> void set(Property& property, Value&& value) {
        if (property.value() == value)
            return;
        property.setValueBypassingBindings(std::forward<Value>(value));
        _pending.push_back([&property] { property.notify(); });
    }

private:
    std::vector<std::function<void()>> _pending;
};
