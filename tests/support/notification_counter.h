/*
 * Attaches a signal spy to each property that has a notify signal when it is built; the counts,
 * the list of changed names and the reset all work on those spies afterwards.
 */
#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <map>
#include <memory>

// Counts the change notifications of every property of an object, by property name.
class NotificationCounter {
public:
    explicit NotificationCounter(const QObject* object) {
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Properties that share one notify signal get a spy each, so a single emission counts
            // for all of them.
            if (property.hasNotifySignal())
                _spies.emplace(QString::fromLatin1(property.name()),
                               std::make_unique<QSignalSpy>(object, property.notifySignal()));
        }
    }

    // Gives -1 for a name without a spy (unknown, or no notify signal), which keeps a misspelt
    // name apart from a property that stayed quiet at 0.
    int count(const QString& property) const {
        const auto found = _spies.find(property);
        return found == _spies.end() ? -1 : int(found->second->count());
    }

    // The properties that told of a change, in name order.
    QStringList notified() const {
        QStringList names;
        for (const auto& [name, spy] : _spies)
            if (!spy->isEmpty())
                names.append(name);
        return names;
    }

    void clear() {
        for (auto& entry : _spies)
            entry.second->clear();
    }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> _spies;
};
