#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One reply row of the RouterOS API: property name to value, in the order received.
class RouterosRow {
public:
    RouterosRow() = default;
    RouterosRow(std::initializer_list<std::pair<QString, QString>> properties) {
        for (const auto& [name, value] : properties)
            set(name, value);
    }

    // A repeated name keeps its first place and takes the new value.
    void set(const QString& name, const QString& value) {
        for (auto& property : _properties) {
            if (property.first == name) {
                property.second = value;
                return;
            }
        }
        _properties.append({name, value});
    }

    std::optional<QString> value(const QString& name) const {
        for (const auto& property : _properties)
            if (property.first == name)
                return property.second;
        return std::nullopt;
    }

    bool contains(const QString& name) const { return value(name).has_value(); }
    bool isEmpty() const { return _properties.isEmpty(); }
    qsizetype size() const { return _properties.size(); }
    const QList<std::pair<QString, QString>>& properties() const { return _properties; }

    friend bool operator==(const RouterosRow& a, const RouterosRow& b) {
        return a._properties == b._properties;
    }

private:
    QList<std::pair<QString, QString>> _properties;
};
