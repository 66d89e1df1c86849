#pragma once

#include <QList>
#include <QString>

#include <optional>

// A series of figures from repeated runs: its median and its spread.
struct Sample {
    Sample() = default;
    explicit Sample(QList<double> values);
    static Sample single(double value) { return Sample(QList<double>{value}); }

    double median = 0;
    double low = 0;
    double high = 0;
    int count = 0;
    // "281 ms (270–300)"; one figure alone has no spread.
    QString text(const QString& unit, int decimals = 0) const;
};

// The table that the user-facing benchmarks print:
// figure | program | reference or floor | ratio | target, with a verdict when there is a target.
class BenchTable {
public:
    // A ratio target "≤ 1.10×" is checked against the medians' ratio.
    void addRatio(const QString& figure, const Sample& program, const Sample& reference,
                  const QString& unit, const QString& target, int decimals = 0);
    // A row whose target is not a ratio (an absolute bound, a difference): the caller judges.
    void addRow(const QString& figure, const QString& program, const QString& reference,
                const QString& ratio, const QString& target, std::optional<bool> met = {});
    void print(const QString& title) const;

private:
    struct Row {
        QString cells[5];
        QString verdict;
    };
    QList<Row> _rows;
};
