#pragma once

#include <QByteArray>

// Status pages for the reader's benchmarks.
namespace StatusPages {

// What a zone's router typically serves at /status for a logged-in voucher (about 3 KB):
// the figures in elements with the usual ids, the user name beside its label.
QByteArray typical();

// 1 MiB pages (exactly 1 048 576 bytes, the reader's cap):
// the typical page after a long tariff table, so every search crosses the whole page.
QByteArray figuresAtTheEnd();
// the figures as loose text without the usual ids, after the same table: the fallback
// duration pattern runs over the whole page.
QByteArray withoutIds();
// the user label repeated on every row, each time with no usable name after it.
QByteArray repeatedLabel();
// 1 MiB made of one piece of text over and over: the worst cases of each search.
QByteArray repeated(const QByteArray& piece);

} // namespace StatusPages
