/*
 * Reduces repeated measurements to median, low and high, and prints them as an aligned text table.
 * Rows are stored as finished strings: addRatio formats two samples, judges the ratio of their
 * medians and hands over to addRow. Printing comes last, because the column widths depend on all
 * the rows stored so far.
 */
#include "bench_table.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

Sample::Sample(QList<double> values) : count(int(values.size())) {
    // An empty series keeps the zero defaults; the code below needs at least one value.
    if (values.isEmpty())
        return;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An even count averages the two middle values: 270, 280, 282, 300 gives (280 + 282) / 2 =
    // 281.
    median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    low = values.first();
    high = values.last();
}

QString Sample::text(const QString& unit, int decimals) const {
    const QString figure = QString::number(median, 'f', decimals) + QLatin1Char(' ') + unit;
    if (count < 2)
        return figure;
    return figure +
           QStringLiteral(" (%1–%2)")
               .arg(QString::number(low, 'f', decimals), QString::number(high, 'f', decimals));
}

void BenchTable::addRatio(const QString& figure, const Sample& program, const Sample& reference,
                          const QString& unit, const QString& target, int decimals) {
    const double ratio = reference.median > 0 ? program.median / reference.median : 0;
    std::optional<bool> met;
    // Only a target of exactly this form is judged here: "≤ 1.10×" captures 1.10, while an empty
    // or worded target leaves met unset and the row without a verdict.
    static const QRegularExpression bound(QStringLiteral("^≤ ([0-9.]+)×$"));
    // The unrounded ratio is compared, so 1.1004 prints as 1.100× and still misses a bound of
    // 1.10.
    if (const auto match = bound.match(target); match.hasMatch())
        met = ratio <= match.captured(1).toDouble();
    addRow(figure, program.text(unit, decimals), reference.text(unit, decimals),
           QString::number(ratio, 'f', 3) + QStringLiteral("×"), target, met);
}

void BenchTable::addRow(const QString& figure, const QString& program, const QString& reference,
                        const QString& ratio, const QString& target, std::optional<bool> met) {
    Row row{{figure, program, reference, ratio, target}, {}};
    if (met)
        row.verdict = *met ? QStringLiteral("met") : QStringLiteral("MISSED");
    _rows.append(row);
}

void BenchTable::print(const QString& title) const {
    static const QString headers[5] = {QStringLiteral("figure"), QStringLiteral("program"),
                                       QStringLiteral("reference or floor"),
                                       QStringLiteral("ratio"), QStringLiteral("target")};
    int widths[5];
    for (int c = 0; c < 5; ++c) {
        // Widths count QString characters, not UTF-8 bytes, so "≤" and "×" take one place each.
        widths[c] = int(headers[c].size());
        for (const Row& row : _rows)
            widths[c] = std::max(widths[c], int(row.cells[c].size()));
    }
    const auto line = [&](const QString* cells, const QString& verdict) {
        QString text = QStringLiteral("  ");
        for (int c = 0; c < 5; ++c)
            text += cells[c].leftJustified(widths[c]) + (c < 4 ? QStringLiteral(" | ") : QString());
        if (!verdict.isEmpty())
            text += QStringLiteral("  ") + verdict;
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        std::printf("%s\n", qPrintable(text));
    };
    std::printf("\n%s\n", qPrintable(title));
    line(headers, {});
    for (const Row& row : _rows)
        line(row.cells, row.verdict);
    std::fflush(stdout);
}
